#pragma once

// A small deterministic value noise, so that drawn puffs and streaks are not perfect shapes.
namespace valueNoise {

// A hash of a lattice point to 0..1.
float hashNoise(int x, int y, int seed);
// The lattice values blended smoothly between the points.
float smoothNoise(float x, float y, int seed);
// Four octaves of smooth noise; about 0..0.94.
float fractalNoise(float x, float y, int seed);
// 0 below e0, 1 above e1, a smooth step between.
float smoothstep(float e0, float e1, float x);

}  // namespace valueNoise
