#pragma once
#include <string>
#include <vector>

#include "app/core/zarnModelSelection.h"
#include "engine/core/simScriptFunction.h"

// The aircraft selection screen ("selectAircraft.sim"): the aircraft tree, the chosen model's
// name, class, measurements, picture, colour schemes and turning preview; OK stores the choice
// for the set-up pilot, Cancel keeps the stored one; user variants can be deleted.
namespace zarnAircraftSelection {

// What the aircraft screens show and would store.
zarnModelSelection& current();
// The page of the aircraft editor shown first after a new choice.
std::string& selectedHeader();

// Runs the model's script and its applyDefaults, then the variant (system, then the user's) and
// its applyVariant, all as protected calls that call the scripts through the Lua API; false
// (logged) when the model is not installed or its type table is missing.
bool runModelScripts(const zarnModelSelection& selection);
// Runs the variant file (the user's "variants", then the program's models) and its
// applyVariant with newObjectType naming the model's type table; false when it did not run.
bool runVariant(const std::string& model, const std::string& variant);
// The colour schemes of a model among the bitmaps of the program's models and the user's
// "Schemes": texts after "<model>#", without the extension.
std::vector<std::string> schemesOf(const std::string& model);

// The box that asks before a user variant is deleted (Yes runs deleteFunction), or that says a
// shipped variant cannot be deleted; in its own collection.
void askToDeleteVariant(bool shipped, const std::string& collection, const std::string& deleteFunction);

// The aircraft screens' handlers (selection, favourites and preview), in registration order.
std::vector<simScriptFunction> screenFunctions();

}  // namespace zarnAircraftSelection
