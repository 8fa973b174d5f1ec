#pragma once
#include <string>
#include <vector>

#include "engine/core/simScriptFunction.h"

class manipulator;

// The aircraft editing screen ("editAircraft.sim", built by func_editAircraft_init): the set-up
// pilot's model in a preview with a centre-of-gravity marker, its variants (pick, copy, rename,
// delete), its colour scheme and the attribute pages; "Finished" writes the variant and makes
// the pilot fly it.
namespace zarnAircraftEditor {

// The centre-of-gravity marker while the screen is open, or null.
manipulator* marker();
// Whether "combo_variantList" shows a locked variant ("Default" or a shipped one).
bool lockedVariantSelected();
// A user copy of the shown variant ("Copy" of "Default", "<name> Copy" of another, numbered on
// when that name is taken) made from the controls, and selected.
void newVariant();
// The name a new copy of the variant gets among the names already taken.
std::string copyName(const std::string& variant, const std::vector<std::string>& taken);

std::vector<simScriptFunction> functions();
// The editor still open when the application ends: its marker goes with it.
void closeAtShutdown();

}  // namespace zarnAircraftEditor
