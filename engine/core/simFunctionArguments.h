#pragma once
#include <cstdint>
#include <string>

// The ten argument slots of a callback, stored as four arrays of ten.
struct simFunctionArguments {
    int number[10] = {};
    std::string text[10];
    uint32_t extra1[10] = {};
    uint32_t extra2[10] = {};
};
