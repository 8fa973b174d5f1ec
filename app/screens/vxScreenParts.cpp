/*
 * Gives the controls screens and wizards shared access to texts, textures, dialogs and the USB
 * interface, and keeps one copy of a calibration for undoing. Most functions look an object up
 * through a global manager and give null or do nothing when that manager is absent. The
 * calibration functions work on a single file-wide copy: it is taken first, replaced after a save,
 * and then either restored or forgotten. Because there is just one copy, two calibration runs
 * cannot overlap.
 */
#include "app/screens/vxScreenParts.h"

#include <algorithm>
#include <iterator>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileFolder.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnApplication.h"
#include "app/screens/vxWizard.h"
#include "app/screens/vxWizardList.h"
#include "app/screens/zarnScreens.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/scene/simTexture.h"
#include "engine/core/utils.h"

namespace vxScreenParts {

std::string text(const std::string& key) { return zarnApplication::getText(key); }

simTexture* texture(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

vxUsbInterface* setupInterface() {
    return g_usbInterfaceManager ? g_usbInterfaceManager->getInterface(setupPilot) : nullptr;
}

void showChannelBars(vxUsbInterface& usb, const simGuiElement* dialog) {
    if (!g_guiManager || !dialog) return;
    for (int c = 1; c <= 8; ++c) {
        // The bars are numbered from 1 and the channels from 0, so "progress_1" shows channel 0.
        simGuiElement* bar = g_guiManager->getElementIn(dialog, utils::format("progress_%d", c));
        if (!bar) continue;
        const float v = std::clamp(usb.getSmoothedValue(c - 1, true), -1.0f, 1.0f);
        // Maps the range -1 to 1 onto 0 to 1: a value of 0.5 gives 0.75.
        bar->setValue((v + 1.0f) * 0.5f);
    }
}

vxWizard* openWizard(const std::string& name) { return g_wizardList ? g_wizardList->findOpen(name) : nullptr; }

vxWizard* findWizard(const std::string& name) { return g_wizardList ? g_wizardList->find(name) : nullptr; }

simGuiTreeViewBox* profileTree() {
    simGuiElement* e = g_guiManager ? g_guiManager->getElement("list_profiles") : nullptr;
    // The type name is checked first because static_cast itself does not test what the element
    // really is.
    return e && e->getTypeName() == "simGuiTreeViewBox" ? static_cast<simGuiTreeViewBox*>(e) : nullptr;
}

namespace {
void expandAll(simGuiTreeViewBoxItem* item) {
    item->collapsed = false;
    for (simGuiTreeViewBoxItem* child : item->children) expandAll(child);
}
}  // namespace

void addProfileRows(simGuiTreeViewBox& tree) {
    simTexture* icon = texture("icon_controls_controlProfile.bmp");
    for (int f = 0; g_controlProfileManager && f < g_controlProfileManager->getFolderCount(); ++f) {
        vxControlProfileFolder* folder = g_controlProfileManager->getFolder(f);
        // Empty folders are passed over, so no folder row appears without profiles to choose.
        if (!folder || folder->getProfileCount() == 0) continue;
        auto* folderItem = tree.root->addChild(new simGuiTreeViewBoxItem(folder->getName(), nullptr, false, &tree));
        for (int p = 0; p < folder->getProfileCount(); ++p) {
            vxControlProfile* profile = folder->getProfile(p);
            if (!profile) continue;
            auto* item = folderItem->addChild(new simGuiTreeViewBoxItem(profile->getName(), icon, false, &tree));
            // The row stores a plain pointer and does not own the profile, so the rows must be
            // rebuilt before a profile they show is deleted.
            item->data[0] = simGuiItemData(static_cast<void*>(profile));
        }
    }
    // Runs last, because it reaches only the rows that exist at that moment.
    expandAll(tree.root);
}

void openScreen(const std::string& dialogName, const std::string& scriptFile) {
    if (g_guiManager)
        if (simGuiElement* dialog = g_guiManager->getElement(dialogName)) {
            g_guiManager->bringDialogToFront(dialog);
            return;
        }
    if (g_scriptManager) g_scriptManager->executeFile("GUI/scripts/system", scriptFile, 0);
}

void removeConnectionBoxes() {
    if (!g_resources) return;
    g_resources->destroyCollection("currentMessageBoxCollection_TX");
    g_resources->destroyCollection("currentMessageBoxCollection_USB");
}

void showCalibrationSaveFailed() {
    const std::string collection = "currentMessageBoxCollection_calibrationSave";
    // Clears the collection left by an earlier failure before the new box is created under the
    // same name.
    if (g_resources) g_resources->destroyCollection(collection);
    simGuiMessageBox::showMessageBox(texture("icon_warning.bmp"), text("menu_calibrationSaveError"),
                                     text("menu_calibrationSaveError_text"), texture("icon_warning_large.bmp"),
                                     text("common_ok"), simGuiMessageBox::closeSource(collection, false), "", "", "",
                                     "", collection);
}

namespace {

// taken tells whether the two tables hold a usable copy; while it is false their contents must not
// be written to an interface.
struct calibrationBeforeWizard {
    bool taken = false;
    vxUsbCalibration::range active[8];
    float mixing[8][8] = {};
} calibrationBefore;

}  // namespace

void rememberCalibration(vxUsbInterface& usb) {
    // The lock covers both tables, so end points and mixing are copied as a matching pair.
    usb.lock();
    std::copy(std::begin(usb.calibration.active), std::end(usb.calibration.active), calibrationBefore.active);
    // The 8 by 8 table is copied as one run of 64 floats.
    std::copy(&usb.calibration.mixing[0][0], &usb.calibration.mixing[0][0] + 64, &calibrationBefore.mixing[0][0]);
    usb.unlock();
    calibrationBefore.taken = true;
}

// Keeps the first copy, so calling it before each change cannot replace the original calibration
// with a half-changed one.
void rememberCalibrationOnce(vxUsbInterface& usb) {
    if (!calibrationBefore.taken) rememberCalibration(usb);
}

void forgetCalibration() { calibrationBefore.taken = false; }

// Replaces the copy with the values just saved, so a later restore brings back the new
// calibration.
void calibrationSaved(vxUsbInterface& usb) { rememberCalibration(usb); }

void restoreCalibration(vxUsbInterface& usb) {
    vxUsbCalibration& c = usb.calibration;
    // Both captures end before taken is checked, so a cancel stops them even when nothing was
    // remembered.
    c.cancelCapture();
    c.endCcpmCapture();
    if (!calibrationBefore.taken) return;
    usb.lock();
    std::copy(std::begin(calibrationBefore.active), std::end(calibrationBefore.active), c.active);
    std::copy(&calibrationBefore.mixing[0][0], &calibrationBefore.mixing[0][0] + 64, &c.mixing[0][0]);
    usb.unlock();
    // The copy is used up here: a second restore ends the captures but leaves the calibration
    // tables alone.
    calibrationBefore.taken = false;
}

}  // namespace vxScreenParts
