/*
 * Builds a small modal prompt from GUI elements and ties an input listener to it through a shared
 * resource collection. A caller runs show, then listen with the same collection, and its callback
 * asks isOpen before it handles an event. The dialog's element name is the same for all callers,
 * so isOpen cannot tell whose prompt is on screen; listeners are told apart by their callback.
 */
#include "app/screens/vxKeyDialog.h"

#include "app/screens/vxScreenParts.h"
#include "engine/core/simApplication.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiTextBox.h"

namespace {

const char* const dialogName = "dialog_requestKey";

simColour black() {
    simColour c;
    c.set(255, 0, 0, 0);
    return c;
}

// Needs g_guiManager; show and setBoldLine both make sure of it before they call.
void fillPrompt(simGuiTextBox& box, const std::string& boldLine) {
    box.clear();
    simFont* main = g_guiManager->getFont("simGuiFontId_main");
    box.addLine(simGuiTextLine(vxScreenParts::text("gui_editControlProfile_pressKey"), main, black()));
    box.addLine(simGuiTextLine("", main, black()));
    box.addLine(simGuiTextLine(boldLine, g_guiManager->getFont("simGuiFontId_bold"), black()));
}

}  // namespace

namespace vxKeyDialog {

const std::string& bullet() {
    static const std::string b(1, static_cast<char>(0x95));
    return b;
}

void show(const std::string& collection, const std::string& boldLine, const std::string& cancelSource) {
    if (!g_resources || !g_guiManager) return;
    // An earlier dialog of this collection goes first, together with a listener registered in it.
    // That is why listen has to follow show and not precede it.
    g_resources->destroyCollection(collection);
    g_resources->setCurrentCollection(collection);
    g_resources->loadResource(nullptr, "GUI/graphics", "keyboard.bmp", "noMipmaps | noCompression", true, true, 0);
    auto* dialog = new simGuiDialogBox(dialogName, 0, 0, 350, 250, vxScreenParts::text("gui_editControlProfile_mapKey"),
                                       "centre", nullptr);
    simGuiElement* previousForm = g_guiManager->currentDialogForm;
    // The dialog stands in as the current form while its picture, text and button are created, so
    // that they become its children; the former form is put back below.
    g_guiManager->currentDialogForm = dialog;
    new simGuiImage("image_keyboard", 5, 40, 128, 128, vxScreenParts::texture("keyboard.bmp"));
    auto* text = new simGuiTextBox("text_pressKey", 138, 60, 210, 100, "simGuiFontId_main", "", "left");
    text->noFrame = true;
    fillPrompt(*text, boldLine);
    new simGuiButton("button_cancel", 125, 200, 100, 26, vxScreenParts::text("common_cancel"), cancelSource);
    dialog->setModal(true);
    g_guiManager->currentDialogForm = previousForm;
    g_resources->setCurrentCollection("general");
}

void setBoldLine(const std::string& boldLine) {
    simGuiElement* e = g_guiManager ? g_guiManager->getElement("text_pressKey") : nullptr;
    if (e && e->getTypeName() == "simGuiTextBox") fillPrompt(*static_cast<simGuiTextBox*>(e), boldLine);
}

void listen(simInputEventFunction::callbackType callback, const simFunctionArguments& arguments,
            const std::string& collection) {
    if (!g_application || !g_resources) return;
    stopListening(callback);
    const std::string previous = g_resources->getCurrentCollection();
    g_resources->setCurrentCollection(collection);
    g_application->addInputEventFunction(new simInputEventFunction(callback, &arguments));
    g_resources->setCurrentCollection(previous);
}

void stopListening(simInputEventFunction::callbackType callback) {
    if (!g_application) return;
    // Out of the list at once (a later search finds none), deleted at the frame's end.
    while (simInputEventFunction* f = g_application->findInputEventFunction(callback)) {
        // The listener removed here may be the one now running, as when its callback calls isOpen,
        // so the object must outlive this call.
        g_application->removeInputEventFunction(f);
        f->safeDelete();
    }
}

bool isOpen(simInputEventFunction::callbackType callback) {
    simGuiElement* dialog = g_guiManager ? g_guiManager->getElement(dialogName) : nullptr;
    // A queued dialog can still be found by its name but counts as gone.
    if (dialog && !dialog->isQueued()) return true;
    stopListening(callback);
    return false;
}

}  // namespace vxKeyDialog
