#pragma once
#include <string>

// What a pilot flies: the model's name, its variant (".vxv" file) and its colour scheme, in this
// order wherever the three are stored or sent.
struct zarnModelSelection {
    zarnModelSelection() = default;
    zarnModelSelection(const std::string& model, const std::string& variantName, const std::string& scheme)
        : modelName(model), variant(variantName), colourScheme(scheme) {}
    bool operator==(const zarnModelSelection& o) const {
        return modelName == o.modelName && variant == o.variant && colourScheme == o.colourScheme;
    }
    std::string modelName = "pittsSpecial";
    std::string variant = "Default";
    std::string colourScheme = "Default";
};
