#pragma once
#include <list>
#include <vector>

#include "app/core/zarnFavouriteModel.h"
#include "engine/core/simScriptFunction.h"

// The favourites of the aircraft selection screen: adding the current choice (at most 15 this
// way), removing a favourite, and the organiser dialog that moves entries, adds and renames
// folders and deletes entries. The list lives in the options; it is flat, a folder entry opening
// the group of the model entries after it.
namespace zarnAircraftFavourites {

constexpr int addedLimit = 15;

// A favourite of a selection (its display text, a new id) and a folder or entry of a text.
zarnFavouriteModel favouriteOf(const zarnModelSelection& selection);
zarnFavouriteModel favouriteOf(const std::string& text, bool folder, const zarnModelSelection& selection);

// List operations the handlers use. add: false when the selection is already there; drops the
// first entry beyond the limit (dropped set). move: exchanges entries p and p + step when both
// exist.
bool add(std::list<zarnFavouriteModel>& list, const zarnModelSelection& selection, bool* dropped);
void move(std::list<zarnFavouriteModel>& list, int position, int step);

// Rebuilds "tree_favourites" of the organiser from the list.
void fillFavouritesTree();

std::vector<simScriptFunction> functions();

}  // namespace zarnAircraftFavourites
