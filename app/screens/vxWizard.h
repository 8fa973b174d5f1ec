#pragma once
#include <set>
#include <string>
#include <vector>

#include "app/screens/vxWizardStage.h"
#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simUpdateObject.h"

class simGuiDialogBox;
class simGuiElement;
class simTexture;

// One open wizard: a modal dialog that leads the pilot through numbered stages. It owns the
// frame (title, corner picture, stage title, Back, Next and Cancel) and the stage list, and
// calls the wizard script's functions, by name, with (wizard name, stage, stage count) when a
// stage is shown, on every fixed step, on finish and on cancel. What a stage shows is built by
// the script into the stage's collection, which goes at the next stage change.
class vxWizard : public simSafeDeleteObject, public simUpdateObject {
public:
    vxWizard(const std::string& name, int width, int height, simTexture* icon);
    ~vxWizard() override;
    std::string getTypeName() const override { return "vxWizard"; }
    void update() override;

    // Stores the script's name and runs it from "GUI/scripts/wizards" now.
    void setScript(const std::string& fileName);
    void setStageChangedFunction(const std::string& function) { stageChangedFunction = function; }
    void setUpdateFunction(const std::string& function) { updateFunction = function; }
    void setCancelFunction(const std::string& function) { cancelFunction = function; }
    void setFinishFunction(const std::string& function) { finishFunction = function; }

    // Builds the frame and shows stage 0; nothing when the current stage is not 0.
    void start();
    void setStage(int index);
    void nextStage();
    void previousStage();
    void finish();
    void cancel();
    std::string getName() const { return name; }
    int getCurrentStage() const { return currentStage; }
    int getStageCount() const { return static_cast<int>(stages.size()); }

    // The wizard's dialog and its elements by name (its own frame or the stage's controls),
    // none when they are gone.
    simGuiDialogBox* getDialog() const;
    simGuiElement* getElement(const std::string& elementName) const;
    simGuiElement* getBackButton() const { return liveElement(backButton); }
    simGuiElement* getNextButton() const { return liveElement(nextButton); }
    simGuiElement* getCancelButton() const { return liveElement(cancelButton); }
    // Enables or disables the Back button (when it exists).
    void setBackEnabled(bool enabled);
    // Raises the dialog with everything in it above every other element; it becomes the modal one.
    void bringToFront();

    // Derived names.
    std::string collectionName() const { return name + "_collection"; }
    std::string stageCollectionName() const { return name + "_stage_collection"; }
    std::string dialogName() const { return name + "_dialog"; }

    std::vector<vxWizardStage> stages;

private:
    void _showStage();
    // Calls the script function with (name, stage, count) through the Lua API; a name that is
    // not a function is logged once and skipped.
    void _call(const std::string& function, int stage);
    simGuiElement* liveElement(simGuiElement* e) const;

    std::string name;
    std::string scriptFileName;
    std::string stageChangedFunction, updateFunction, finishFunction, cancelFunction;
    simGuiElement* backButton = nullptr;
    simGuiElement* nextButton = nullptr;
    simGuiElement* cancelButton = nullptr;
    simTexture* icon = nullptr;
    simGuiDialogBox* dialog = nullptr;
    int currentStage = 0;
    int width = 0, height = 0;
    std::set<std::string> reportedMissing;
};
