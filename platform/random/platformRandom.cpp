/*
 * One shared state word drives each draw, so a seed fixes the sequence: seed 1 gives 41 first.
 */
#include "platform/random/platformRandom.h"

namespace {
uint32_t state = 1;
}

namespace platformRandom {
void seed(uint32_t value) { state = value; }
int next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}
}  // namespace platformRandom
