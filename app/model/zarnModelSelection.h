#pragma once
#include <string>

// What a pilot chose to fly: the model's name, its variant and its colour scheme, in this order
// wherever the three are stored or sent. Variant and scheme are "Default" unless chosen.
struct zarnModelSelection {
    std::string modelName;
    std::string variantName = "Default";
    std::string schemeName = "Default";
};
