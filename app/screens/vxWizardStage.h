#pragma once
#include <string>

// One stage of a wizard: the title shown while it is current and, when set, the script
// function called in place of the wizard's own when the stage is shown.
struct vxWizardStage {
    explicit vxWizardStage(const std::string& title) : title(title) {}
    std::string title;
    std::string stageChangedFunction;
};
