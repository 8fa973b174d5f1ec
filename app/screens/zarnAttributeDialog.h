#pragma once
#include <string>
#include <vector>

#include "app/screens/zarnVariantFiles.h"
#include "engine/core/simScriptFunction.h"

#include "platform/gfx/math/simVector.h"

class manipulator;
class simGeometry;
class simGuiElement;

// The editable part of the aircraft editor: one page of controls per header of the model's
// attribute list, chosen with header tabs; each control shows one attribute of the set-up
// pilot's model in the user's units. The variant writer reads these controls by name.
namespace zarnAttributeDialog {

// The model's value of a row's field before the variant: numbers (one, or a table's) and a text.
struct valueRecord {
    std::vector<double> numbers;
    std::string text;
};

// Puts the model's type table back to its defaults and the pilot's variant, reads the rows and
// their values, and (build) makes the controls; then shows the selected header's page.
void setupValues(bool build);

// The rows and value records the last setupValues read.
const std::vector<zarnVariantFiles::attributeRow>& rows();
const std::vector<valueRecord>& values();

// The first value control whose data text 0 is the name, or null.
simGuiElement* findAttributeElement(const std::string& name);

// The centre-of-gravity marker's position from the canopy node and the two values.
struct centreOfGravity {
    float direction = 1.0f, sizeReference = 1.0f, vertical = 0, frontal = 0;
};
centreOfGravity& cog();
// The position of the geometry's "__helper_canopy" node ((0, 0, 0) without it).
simVector3 canopyPosition(simGeometry& geometry, bool* found);
// The marker's drag callback.
void onCentreOfGravityMoved(manipulator* marker, int mode, void* user);

// The dialog's handlers and the four combo fill functions, in registration order.
std::vector<simScriptFunction> functions();
std::vector<simScriptFunction> choiceFunctions();

}  // namespace zarnAttributeDialog
