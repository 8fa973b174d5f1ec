#pragma once

// A position, velocity or direction as the sound system receives it: centimetres (or cm per
// second) in the engine's left-handed world, x to the right, y up, z forward.
struct simSoundVector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    simSoundVector() = default;
    simSoundVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    bool operator==(const simSoundVector& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const simSoundVector& o) const { return !(*this == o); }
};
