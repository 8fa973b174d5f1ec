#pragma once
#include <list>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/simEngineServices.h"
#include "engine/core/simInputObject.h"
#include "engine/core/simStopwatch.h"
#include "engine/core/simUpdateObject.h"

class simFont;
class simGuiDialogBox;
class simGuiElement;
class simSoundeffect;
class simTexture;

// The one object that knows every GUI element: keeps them in draw order (back to front) and
// input order (front to back), finds them by name, passes input with the modal-dialog rule,
// updates and draws them, shows the floating tooltip and holds the GUI's shared state: modal
// dialog, element under the mouse, focused edit box, OK and Cancel elements, current dialog
// form, the theme's ten fonts and skin texture, and the message-box sounds. Owns no element.
class simGuiElementManager : public simInputObject, public simUpdateObject, public simGuiService {
public:
    static constexpr int fontSlotCount = 10;

    simGuiElementManager();
    ~simGuiElementManager() override;

    // simInputObject / simUpdateObject
    void handleInputEvent(const simInputEvent& event) override;
    void update() override;
    std::string getTypeName() const override { return "simGuiElementManager"; }

    // simGuiService
    bool setElementValue(const std::string& elementName, float newValue) override;
    void fadeOutElements(const std::vector<simGuiElement*>& elements, float ms) override;
    void render() override;
    void drawElement(simGuiElement* e) override;
    void drawDebugLine(const std::string& label, int x, int y, int width, int height) override;
    bool hasModalDialog() override { return modalDialog != nullptr; }
    bool isTextInputFocused() const override { return focusedEditBox != nullptr; }

    void registerElement(simGuiElement* element);
    // Called by the element's destructor: forgets every reference to it.
    void unregisterElement(simGuiElement* element);
    void bringToFront(simGuiElement* element);
    // Brings a dialog with everything inside it to the front, keeping their order among
    // themselves; a modal dialog becomes the modal one.
    void bringDialogToFront(simGuiElement* dialog);
    // The newest live element of that exact name, or none.
    simGuiElement* getElement(const std::string& elementName) const;
    // The newest live element of that exact name inside the dialog (its child, or a child's
    // child), or none: screens and wizards that use the same element names each find their own.
    simGuiElement* getElementIn(const simGuiElement* dialog, const std::string& elementName) const;
    // Whether the pointer names an element that still exists (for opaque element handles).
    bool isElement(const void* element) const;
    void updateModalDialog();
    void showTooltip(float px, float py, const std::string& text);
    void renderTooltip();

    void addDialog(simGuiDialogBox* dialog);
    void removeDialog(simGuiDialogBox* dialog);

    // Themes, fonts and alignments.
    static int getFontSlot(const std::string& fontName);
    static int getAlignment(const std::string& alignmentName);
    simFont* getFont(const std::string& fontName) const { return fonts[getFontSlot(fontName)]; }
    simFont* getFontInSlot(int slot) const { return slot >= 0 && slot < fontSlotCount ? fonts[slot] : nullptr; }
    // Runs the theme file from "GUI/themes" and takes its skin and fonts; false when no skin was
    // taken. A failing file, a missing skin or missing fonts keep what was there.
    bool loadTheme(const std::string& themeName);
    // Takes the skin and fonts that the script global `theme` names.
    bool applyTheme();
    simTexture* getSkin() const { return skin; }

    const std::list<simGuiElement*>& getDrawList() const { return drawList; }
    const std::list<simGuiElement*>& getInputList() const { return inputList; }

    simGuiDialogBox* modalDialog = nullptr;
    simGuiElement* mouseElement = nullptr;
    simGuiElement* focusedEditBox = nullptr;
    // The list the user last clicked: the one the arrow keys move.
    simGuiElement* keyFocusList = nullptr;
    simStopwatch editFocusClock;
    int liveElementCount = 0;
    simGuiElement* currentDialogForm = nullptr;
    simGuiElement* okElement = nullptr;
    simGuiElement* cancelElement = nullptr;
    simFont* fonts[fontSlotCount] = {};
    simTexture* skin = nullptr;
    simSoundeffect* warningSound = nullptr;
    simSoundeffect* errorSound = nullptr;
    simSoundeffect* messageSound = nullptr;
    std::string tooltipText;
    float tooltipX = 0, tooltipY = 0;
    simStopwatch tooltipClock, tooltipFadeInClock, mouseStillClock;
    float tooltipRequestTime = -1e9f;
    bool tooltipRequested = false;
    float lastTooltipAlpha = 0;  // the opacity of the last tooltip drawn (0..1), 0 when none

    // Clears the focused edit box and restarts the edit-focus clock.
    void clearFocusedEditBox();

private:
    std::list<simGuiElement*> drawList;
    std::list<simGuiElement*> inputList;
    std::unordered_set<const void*> liveElements;  // the same elements, for constant-time checks
    std::vector<simGuiElement*> frontQueue;
    std::vector<simGuiDialogBox*> dialogs;
    std::vector<simFont*> unnamedFonts;
};

extern simGuiElementManager* g_guiManager;

// The element of that name in the program's element manager; null when there is none, or no
// manager.
inline simGuiElement* guiElement(const std::string& name) {
    return g_guiManager ? g_guiManager->getElement(name) : nullptr;
}

// Restarts a stopwatch from zero.
void simRestartStopwatch(simStopwatch& clock);

// Sets the engine's factory to create the GUI system: the element manager, its script
// functions and its place in the graphics system's frame.
// Creates the GUI system now (what the factory does); nothing when one exists.
void simCreateGuiSystem();
