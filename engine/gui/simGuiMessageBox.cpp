/*
 * Builds message, warning and error dialogs sized from the measured text, picture and captions,
 * plus a plainer box of caller-given size. The warning and error variants first define a global
 * script function that closes the box, then give the same source to the button they request from
 * showMessageBox. showMessageBox changes two shared settings while it works, the current
 * collection and the manager's currentDialogForm, and has to reset both before it returns so that
 * elements made later are not affected.
 */
#include "engine/gui/simGuiMessageBox.h"

#include <algorithm>

#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/render/simFont.h"
#include "engine/scene/simTexture.h"
#include "engine/sound/simSoundeffect.h"

namespace {

void playOnce(simSoundeffect* sound) {
    if (sound) sound->play(false, 100, 200, simVector3(0, 0, 0), simVector3(0, 0, 0), nullptr);
}

// Gives null without a resource manager or when the resource is not a texture; as a picture, null
// selects the layout with text only.
simTexture* messageBoxTexture(const std::string& textureName) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(textureName, false)) : nullptr;
}

}  // namespace

std::string simGuiMessageBox::closeSource(const std::string& collection, bool closeProgram) {
    // The collection name goes into the source as a quoted string literal.
    std::string source = "destroyCollection(" + simScriptManager::quoteText(collection) + ")";
    // The leading space separates two Lua statements, which need no semicolon; the collection is
    // destroyed first.
    if (closeProgram) source += " close()";
    return source;
}

// W and H describe the content alone. The dialog adds 50 to the width, which leaves 25 on each
// side, and 150 to the height. An empty caption leaves its button out.
simGuiDialogBox* simGuiMessageBox::showMessageBox(simTexture* icon, const std::string& title, const std::string& text,
                                                  simTexture* picture, const std::string& textA,
                                                  const std::string& functionA, const std::string& textB,
                                                  const std::string& functionB, const std::string& textC,
                                                  const std::string& functionC, const std::string& collection) {
    if (g_console) g_console->print("Message:\n  " + title + "\n  " + text + "\n");
    // Remembered so that a box opened in the middle of other work does not leave its own
    // collection current, where later elements would share the fate of the box.
    std::string previousCollection = g_resources ? g_resources->getCurrentCollection() : std::string();
    if (g_resources) g_resources->setCurrentCollection(collection);

    simFont* font = g_guiManager ? g_guiManager->getFontInSlot(0) : nullptr;
    float tw, th, w, h;
    measureGuiText(font, text, tw, th);
    // All buttons share one width, the widest caption plus 10 but at least 100: captions 40 and
    // 130 wide both get 140.
    float bw = 100;
    for (const std::string* t : {&textA, &textB, &textC}) {
        if (t->empty()) continue;
        measureGuiText(font, *t, w, h);
        bw = std::max(bw, w + 10);
    }
    // Three buttons of 100 need 100 + 110 + 110 = 320. The title plus 30, or the text with its
    // picture, can only widen this.
    float W = 0;
    if (!textA.empty()) W += bw;
    if (!textB.empty()) W += bw + 10;
    if (!textC.empty()) W += bw + 10;
    measureGuiText(font, title, w, h);
    if (w + 30 > W) W = w + 30;
    const float pw = picture ? static_cast<float>(picture->width) : 0;
    const float ph = picture ? static_cast<float>(picture->height) : 0;
    float block = tw + (picture ? pw + 10 : 0);
    if (block > W) W = block;
    // A picture counts with 20 extra pixels: one 64 high beside text 16 high makes H 84 and the
    // dialog 234 high.
    float H = std::max(0.0f, std::max(th, picture ? ph + 20 : 0.0f));

    auto* dialog = new simGuiDialogBox("messageBox_dialog", 0, 0, static_cast<int>(W + 50), static_cast<int>(H + 150),
                                       title, "centre", nullptr);
    // Set before the parts are made and cleared after them. Their positions are measured from the
    // dialog's corner, and addChild is not called for them here.
    if (g_guiManager) g_guiManager->currentDialogForm = dialog;
    dialog->dialogStyle = simGuiDialogBox::divider;
    dialog->icon = icon;
    dialog->setModal(true);

    const float by = H + 150 - 45;
    // Buttons are placed from right to left, C first, so that A ends up leftmost. With W = 320 and
    // bw = 100 they start at 245, 135 and 25. A missing button leaves no gap, because bx moves
    // only after one is made.
    float bx = W + 25 - bw;
    const struct {
        const char* name;
        const std::string& text;
        const std::string& function;
    } buttons[] = {{"messageBox_buttonC", textC, functionC},
                   {"messageBox_buttonB", textB, functionB},
                   {"messageBox_buttonA", textA, functionA}};
    for (const auto& b : buttons) {
        if (b.text.empty()) continue;
        new simGuiButton(b.name, static_cast<int>(bx), static_cast<int>(by), static_cast<int>(bw), 26, b.text,
                         b.function);
        bx -= bw + 10;
    }
    const float dw = W + 50, dh = H + 150;
    if (picture) {
        // Picture, a gap of 10 and text are centred as one block across the dialog.
        float left = dw / 2 - (pw + tw + 10) / 2;
        new simGuiImage("messageBox_image", static_cast<int>(left), static_cast<int>((dh - 64) / 2 - ph / 2),
                        static_cast<int>(pw), static_cast<int>(ph), picture);
        new simGuiLabel("messageBox_label", static_cast<int>(left + pw + 10), static_cast<int>((dh - 64) / 2 - th / 2),
                        static_cast<int>(tw), static_cast<int>(th), "", text, "centre");
    } else {
        // Centres the text between 25 pixels from the top and 64 from the bottom: dh = 166 and th
        // = 16 give 38.5 + 25 - 8 = 55.5, cut to 55.
        new simGuiLabel("messageBox_label", static_cast<int>(dw / 2 - tw / 2),
                        static_cast<int>((dh - 89) / 2 + 25 - th / 2), static_cast<int>(tw), static_cast<int>(th), "",
                        text, "centre");
    }
    if (g_guiManager) g_guiManager->currentDialogForm = nullptr;
    if (g_resources) g_resources->setCurrentCollection(previousCollection);
    if (g_guiManager) playOnce(g_guiManager->messageSound);
    return dialog;
}

simGuiDialogBox* simGuiMessageBox::showWarningBox(const std::string& text, const std::string& collection) {
    // The global closes the newest warning box, for scripts that call it; the box's own button
    // closes its own collection, so two boxes each close with their own button.
    if (g_scriptManager)
        g_scriptManager->runString("function currentWarningMessageBoxFunction()\n" + closeSource(collection, false) +
                                   "\nend");
    simGuiDialogBox* dialog =
        showMessageBox(messageBoxTexture("icon_warning.bmp"), "Warning", text, messageBoxTexture("icon_warning_large.bmp"), "Ok",
                       closeSource(collection, false), "", "", "", "", collection);
    // Follows messageSound, which showMessageBox has already started.
    if (g_guiManager) playOnce(g_guiManager->warningSound);
    return dialog;
}

// The global is redefined on each call, while a button keeps the source made for its own
// collection. Without a script manager the global is skipped and the box is still built.
simGuiDialogBox* simGuiMessageBox::showErrorBox(const std::string& text, bool closeProgram,
                                                const std::string& collection) {
    if (g_scriptManager)
        g_scriptManager->runString("function currentErrorMessageBoxFunction() " + closeSource(collection, closeProgram) +
                                   " end");
    simGuiDialogBox* dialog =
        showMessageBox(messageBoxTexture("icon_warning.bmp"), "Error", text, messageBoxTexture("icon_warning_large.bmp"), "Ok",
                       closeSource(collection, closeProgram), "", "", "", "", collection);
    if (g_guiManager) playOnce(g_guiManager->errorSound);
    return dialog;
}

// Keeps the caller's size, does not switch the collection or make the dialog modal, and attaches
// the parts itself with addChild. Their positions include x and y, unlike those in showMessageBox.
void simGuiMessageBox::createScriptMessageBox(const std::string& name, int x, int y, int width, int height,
                                              const std::string& title, const std::string& text,
                                              const std::string& buttonText, const std::string& buttonFunction) {
    auto* dialog = new simGuiDialogBox(name, x, y, width, height, title, "centre", nullptr);
    // 100 is the least button width and also the width used when consoleFont is not found.
    float bw = 100, bh = 0;
    if (auto* font = g_resources ? dynamic_cast<simFont*>(g_resources->getResource("consoleFont", false)) : nullptr) {
        float tw;
        measureGuiText(font, buttonText, tw, bh);
        bw = std::max(bw, tw + 20);
    }
    // The text fills the band under the title bar; the button sits centred at the bottom.
    auto* label = new simGuiLabel(name + "_label", x, y + 35, width, std::max(0, height - 80), "consoleFont", text,
                                  "centre");
    auto* button = new simGuiButton(name + "_button", static_cast<int>(x + width / 2.0f - bw / 2), y + height - 40,
                                    static_cast<int>(bw), 26, buttonText, buttonFunction);
    dialog->addChild(label);
    dialog->addChild(button);
}
