#pragma once
#include <cstdint>

// The engine's pseudo-random generator: the classic linear congruential form
// (state = state * 214013 + 2531011, result = (state >> 16) & 0x7FFF), so every draw lies in
// 0..32767 as the program's random rules expect. Seeded once at start-up; tests seed it.
namespace platformRandom {
constexpr int maxValue = 32767;
void seed(uint32_t value);
int next();
}
