#pragma once
#include <string>

class simGuiDialogBox;
class simGuiElement;
class simGuiTreeViewBox;
class simTexture;
class vxUsbInterface;
class vxWizard;

// Helpers that the controls screens and wizards share.
namespace vxScreenParts {

// A language text of the active language (English when it has none).
std::string text(const std::string& key);
// A loaded texture by file name, none when it is not loaded.
simTexture* texture(const std::string& name);
// The USB interface of the pilot being set up, none without one.
vxUsbInterface* setupInterface();
// The eight bars "progress_1".."progress_8" inside the dialog show the interface's smoothed
// (mixed) channel values: 0 at -1, 0.5 centred, 1 at +1 and beyond. Missing bars are skipped.
void showChannelBars(vxUsbInterface& usb, const simGuiElement* dialog);
// The wizard of that name that is open (not queued for deletion), or none.
vxWizard* openWizard(const std::string& name);
// The first wizard of that name in the wizard list (queued or not), or none.
vxWizard* findWizard(const std::string& name);
// The profile tree "list_profiles" of the open screen or wizard, none when missing.
simGuiTreeViewBox* profileTree();
// Appends one row per profile folder that holds profiles and under it one row per profile
// (its icon, the profile in the row's data), then expands every row.
void addProfileRows(simGuiTreeViewBox& tree);
// Runs a screen script of "GUI/scripts/system"; when its dialog is open already it is raised
// instead.
void openScreen(const std::string& dialogName, const std::string& scriptFile);
// Closes the connection boxes of the calibration wizards.
void removeConnectionBoxes();
// A message box that tells the pilot the calibration could not be saved (it stays in use).
void showCalibrationSaveFailed();

// The calibration a calibration wizard found when it opened, put back when the pilot cancels
// it while the new one is not saved: a cancelled run must leave no capture running (every
// channel would read from an empty capture) nor the mixing table that the range capture
// cleared. rememberCalibration takes the interface's end points and mixing; calibrationSaved
// takes them again once the wizard has saved the new calibration, so that a cancel after the
// save (on the page that says it is saved) keeps it, as the file holds it; restoreCalibration
// ends both captures and puts the remembered calibration back. The file is never written
// there: it still holds what was remembered. A wizard shown without an interface forgets what
// an earlier run remembered (forgetCalibration), and takes the calibration the interface brings
// when it is plugged in later, before its first change (rememberCalibrationOnce): a cancel
// never puts back another run's calibration.
void rememberCalibration(vxUsbInterface& usb);
void rememberCalibrationOnce(vxUsbInterface& usb);
void forgetCalibration();
void calibrationSaved(vxUsbInterface& usb);
void restoreCalibration(vxUsbInterface& usb);

}  // namespace vxScreenParts
