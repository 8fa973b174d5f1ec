#pragma once
#include <string>

#include "app/controls/vxControlProfileMapping.h"
#include "engine/core/simScriptFunction.h"

class simGuiTable;

// The profile editor ("editControlProfile.sim"): one table row per control of the selected
// profile, in a detailed and a simple table, with the row's input, end points, reverse, curve
// and a live bar. The rows are the editing state; saving reads them back into the profile.
namespace vxProfileEditor {

// The mapping a row of the table describes (the default mapping of that control when the
// table or the row is missing).
vxControlProfileMapping readRow(simGuiTable* table, const std::string& control);
// Runs the change handling of a row's element, as the row's own widgets do.
void rowChanged(const std::string& elementName);
// Every Curve button of both tables shows the look of its own curve.
void refreshCurveButtons();
// The table the row element belongs to, by its number slot 0.
simGuiTable* tableOf(int number);
simScriptFunctionTable functions();

// The key assignment of a row: the key dialog for the row's Input list (one key, or a pair:
// first the key that lowers the value, then the one that raises it), checked against the
// program's hotkeys.
void requestKey(const std::string& inputList, const std::string& displayName, bool singleKey);
simScriptFunctionTable keyFunctions();

}  // namespace vxProfileEditor

// The response-curve editor's handlers (a row's Curve button opens it).
simScriptFunctionTable vxCurveEditorFunctions();

namespace vxProfileEditor {

}  // namespace vxProfileEditor
