#pragma once
#include <string>
#include <vector>

#include "engine/gui/simGuiElement.h"

class simGuiRadioButton;

// Keeps a set of mutually exclusive radio buttons and the function called when one of them is
// chosen. A zero-size element that is never drawn, hovered or clicked.
class simGuiRadioButtonGroup : public simGuiElement {
public:
    simGuiRadioButtonGroup(const std::string& name, const std::string& function);
    ~simGuiRadioButtonGroup() override;

    std::string getTypeName() const override { return "simGuiRadioButtonGroup"; }
    void draw() override {}
    void setText(const std::string&) override {}
    std::string getText() override { return std::string(); }

    // The group's part of a choice: every other member goes to 0 (without activating it), then
    // the group's function is called with the group's and the chosen button's names.
    void select(simGuiRadioButton* button);
    void addMember(simGuiRadioButton* button) { members.push_back(button); }
    void removeMember(simGuiRadioButton* button);

    std::string function;
    std::vector<simGuiRadioButton*> members;
};
