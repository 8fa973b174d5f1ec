#pragma once

// One sound of a model as sent between pilots (16 bytes on the wire: an 8-byte time slot, the
// volume 0..100 and the pitch). The receiver keeps the snapshot time in the time slot.
struct vxModelSoundState {
    static constexpr int wireSize = 16;
    double time = 0;
    float volume = 0;
    float pitch = 0;
};
