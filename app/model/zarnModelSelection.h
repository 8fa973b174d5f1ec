#pragma once
#include <string>

// What a pilot chose to fly: the model's name, its variant (".vxv" file) and its colour scheme,
// in this order wherever the three are stored or sent. Variant and scheme are "Default" unless
// chosen. The application core and the model share this one record.
struct zarnModelSelection {
    zarnModelSelection() = default;
    zarnModelSelection(const std::string& model, const std::string& variant, const std::string& scheme)
        : modelName(model), variantName(variant), schemeName(scheme) {}
    bool operator==(const zarnModelSelection& o) const {
        return modelName == o.modelName && variantName == o.variantName && schemeName == o.schemeName;
    }
    bool operator!=(const zarnModelSelection& o) const { return !(*this == o); }
    std::string modelName;
    std::string variantName = "Default";
    std::string schemeName = "Default";
};
