#pragma once
#include <list>
#include <string>

#include "app/core/zarnFavouriteModel.h"

// The aircraft quick-select bar: with Ctrl held, Tab steps through the favourite models (folders
// skipped, wrapping round); releasing Ctrl makes the highlighted one pilot 1's model. The steps
// here are pure functions of the favourites list; the application keeps the open flag and the
// highlighted selection, and the graphics call draw() in the 2-D overlay.
class zarnQuickSelect {
public:
    static constexpr const char* collectionName = "aircraftQuickSelectCollection";

    // The position of the first favourite whose selection equals the given one; the number of
    // favourites when none does.
    static int indexOf(const std::list<zarnFavouriteModel>& favourites, const zarnModelSelection& selection);
    // The position after p that is not a folder, wrapping round, giving up after ten steps.
    static int stepFrom(const std::list<zarnFavouriteModel>& favourites, int p);
    // The favourite at a position, or none.
    static const zarnFavouriteModel* at(const std::list<zarnFavouriteModel>& favourites, int position);
    // The left edge of slot i of n on a window w pixels wide.
    static int slotLeft(float windowWidth, int count, int i);
    // The name shown under the highlighted slot, cut to a width the screen can hold.
    static std::string shownName(const std::string& text);

    // Draws the bar over the middle of the render window while it is open; nothing otherwise.
    // Leaves linear texture filtering on and the mipmap filter off.
    static void draw();
};

// The favourite at a position of the options' list, or none.
const zarnFavouriteModel* getFavouriteAt(int position);
