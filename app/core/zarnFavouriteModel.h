#pragma once
#include <string>

#include "app/core/zarnModelSelection.h"

// One entry of the favourites: the text shown (a folder's name or a model's shown name), whether
// it is a folder, the model selection and a number drawn when the loader made the entry (never
// saved).
struct zarnFavouriteModel {
    std::string text;
    bool folder = false;
    zarnModelSelection selection;
    int randomNumber = 0;
};
