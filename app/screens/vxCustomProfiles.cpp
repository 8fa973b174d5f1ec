/*
 * Looks names up against the profiles listed in the Custom folder and against the files on disk,
 * and reports a failed save in a message box. isTaken tests a single name, and freeName repeats
 * that test over copy names until one passes. Nothing is reserved between calls, so a name found
 * free stays free only until another profile is listed or written under it.
 */
#include "app/screens/vxCustomProfiles.h"

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileFolder.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/screens/vxScreenParts.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiMessageBox.h"
#include "platform/files/platformFiles.h"

namespace {

const char* const customFolder = "Custom";

// Null without a manager or without the folder; names() then returns an empty list, while isTaken
// goes on to test the file alone.
vxControlProfileFolder* folder() {
    return g_controlProfileManager ? g_controlProfileManager->findFolder(customFolder) : nullptr;
}

}  // namespace

namespace vxCustomProfiles {

std::vector<std::string> names() {
    std::vector<std::string> all;
    if (vxControlProfileFolder* f = folder())
        for (int i = 0; i < f->getProfileCount(); ++i) all.push_back(f->getProfile(i)->getName());
    return all;
}

bool isTaken(const std::string& name, const vxControlProfile* except) {
    // The probe is not saved; it only turns the name into the file name that a profile so named
    // would use.
    vxControlProfile probe;
    probe.setName(name);
    if (vxControlProfileFolder* f = folder())
        for (int i = 0; i < f->getProfileCount(); ++i) {
            const vxControlProfile* p = f->getProfile(i);
            if (p == except) continue;
            if (p->getName() == name || p->getFileName() == probe.getFileName()) return true;
        }
    // A file no listed profile owns (one that did not load) is not overwritten either; the
    // excepted profile's own file is its to write.
    if (except && except->isCustom() && except->getFileName() == probe.getFileName()) return false;
    return platformFiles::fileExists(vxControlProfile::getProfilesFolder() + "/" + customFolder + "/" +
                                     probe.getFileName());
}

std::string freeName(const std::string& name, const vxControlProfile* except, const std::vector<std::string>& alsoTaken) {
    std::vector<std::string> tried = alsoTaken;
    std::string candidate = utils::makeCopyName(name, tried);
    // Each taken candidate joins the tried list, so makeCopyName moves on to another name. After
    // 120 refusals the result is empty, which callers have to test for.
    for (int i = 0; i < 120; ++i) {
        if (!isTaken(candidate, except)) return candidate;
        tried.push_back(candidate);
        candidate = utils::makeCopyName(name, tried);
    }
    return std::string();
}

void showSaveFailed(const std::string& profileName) {
    const std::string collection = "currentErrorCollection";
    // The box of an earlier failure goes first, so repeated failures do not pile up.
    if (g_resources) g_resources->destroyCollection(collection);
    simGuiMessageBox::showMessageBox(
        vxScreenParts::texture("icon_warning.bmp"), vxScreenParts::text("menu_profileSaveError"),
        vxScreenParts::text("menu_profileSaveError_text") + "\n\"" + profileName + "\"",
        vxScreenParts::texture("icon_warning_large.bmp"), vxScreenParts::text("common_ok"),
        simGuiMessageBox::closeSource(collection, false), "", "", "", "", collection);
}

}  // namespace vxCustomProfiles
