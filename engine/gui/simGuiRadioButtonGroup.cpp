/*
 * Makes one radio button's choice exclusive: the other members are set to 0, then the group's
 * function string is called with the chosen name pushed by a callback. Members are plain pointers
 * that the group never deletes.
 */
#include "engine/gui/simGuiRadioButtonGroup.h"

#include <lua.hpp>

#include <algorithm>

#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiRadioButton.h"

simGuiRadioButtonGroup::simGuiRadioButtonGroup(const std::string& elementName, const std::string& functionString)
    : simGuiElement(elementName, 0, 0, 0, 0), function(functionString) {}

simGuiRadioButtonGroup::~simGuiRadioButtonGroup() {
    // A button may outlive its group, so its back pointer is cleared before it can dangle.
    for (simGuiRadioButton* member : members) member->group = nullptr;
    members.clear();
}

void simGuiRadioButtonGroup::removeMember(simGuiRadioButton* button) {
    // A button that is not listed changes nothing, and the button's own group pointer is left as
    // it was.
    members.erase(std::remove(members.begin(), members.end(), button), members.end());
}

namespace {
void pushName(void* context) {
    const std::string& text = *static_cast<const std::string*>(context);
    lua_pushlstring(g_scriptManager->getState(), text.data(), text.size());
}
}  // namespace

void simGuiRadioButtonGroup::select(simGuiRadioButton* button) {
    // A copy: a handler may not run here, but setValue of a member is virtual.
    std::vector<simGuiRadioButton*> others = members;
    for (simGuiRadioButton* member : others)
        if (member != button) member->setValue(0);
    // A null button has cleared every member above and passes an empty name.
    std::string chosen = button ? button->getName() : std::string();
    callFunctionString(function, true, &pushName, &chosen);
}
