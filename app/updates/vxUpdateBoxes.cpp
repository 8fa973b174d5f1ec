/*
 * Keeps the failure reasons of the current step in one list and builds the updates' message boxes.
 * A step calls noteProblem while it runs and logProblems after its own log line, which also
 * empties the list, so that a reason is not repeated by the next step. Boxes need g_resources:
 * without it show returns null, which callers must expect.
 */
#include "app/updates/vxUpdateBoxes.h"

#include <vector>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/scene/simTexture.h"

namespace {
std::vector<std::string>& problems() {
    static std::vector<std::string> list;
    return list;
}

// Null when there is no resource manager, and also when the name belongs to a resource that is not
// a texture.
simTexture* texture(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}
}  // namespace

simGuiDialogBox* vxUpdateBoxes::show(const std::string& title, const std::string& text, const std::string& textA,
                                     const std::string& actionA, const std::string& textB, const std::string& actionB) {
    if (!g_resources) return nullptr;
    g_resources->setCurrentCollection("currentMessageBoxCollection");
    g_resources->loadResource(g_application, "GUI/icons", "icon_updates_large.bmp", "noMipmaps | noCompression", false,
                              true, 0);
    // The title icon goes into "general", so destroying the box's collection leaves it alone.
    g_resources->setCurrentCollection("general");
    g_resources->loadResource(g_application, "GUI/icons", "icon_updates.bmp", "noMipmaps", false, true, 0);
    return simGuiMessageBox::showMessageBox(texture("icon_updates.bmp"), title, text, texture("icon_updates_large.bmp"),
                                            textA, actionA, textB, actionB, "", "", "currentMessageBoxCollection");
}

void vxUpdateBoxes::noteProblem(const std::string& reason) { problems().push_back(reason); }

void vxUpdateBoxes::logProblems() {
    for (const std::string& p : problems()) simLog("  " + p + "\n");
    problems().clear();
}
