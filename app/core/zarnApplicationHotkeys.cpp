// The 22 hotkey actions of the application and its screenshots.
#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "platform/files/platformFiles.h"

namespace {

// The position in this table is the action number that executeHotkeyAction switches on: entry 4,
// "Take screenshot", belongs to case 4. Moving or inserting a name therefore means renumbering the
// cases too. If zarnHotkey::count grows without a new name here, the last entries are null, and
// getHotkeyActionName cannot build a string from those.
const char* const actionNames[zarnHotkey::count] = {
    "Pause",           "Throw glider",         "Spectate/fly",         "Enter chat text",
    "Take screenshot", "Reset your model",     "Reset model #1",       "Reset model #2",
    "Reset model #3",  "Reset model #4",       "Cycle model position", "Cycle model orientation",
    "Program setup",   "Quit",                 "Your transmitter",     "Your controls",
    "Your keys",       "Setup new transmitter", "Change model",        "Edit model",
    "Change flying site", "Change weather",
};

// The services are hooks that may be unset. Without this one the application counts as outside a
// session, and the hotkeys act on the local models.
bool inSession() { return g_zarnServices.isSessionClient && g_zarnServices.isSessionClient(); }

// -1 means no slot. hasModel turns it down, so callers pass the result on unchecked.
int localSlot() { return g_zarnServices.localUserSlot ? g_zarnServices.localUserSlot() : -1; }

// The range test stands first so that the hook is asked only about slots 0 to 7.
bool hasModel(int slot) {
    return slot >= 0 && slot < 8 && g_zarnServices.hasModel && g_zarnServices.hasModel(slot);
}

// Destroys the model; the player-slot update builds it again at its start position.
void resetModel(int slot) {
    if (hasModel(slot) && g_zarnServices.destroyModel) g_zarnServices.destroyModel(slot);
}

// Menu handlers are called as the menu calls them: with the bar's name and the key of the
// entry that names them. False when the handler is not a script function.
bool callMenu(const char* handler, const char* entryKey) {
    // A missing script manager gives false as well, which is what lets the quit key fall back to
    // quit().
    return g_scriptManager && g_scriptManager->callGlobalFunction(handler, {"mainMenuBar", entryKey});
}

}  // namespace

std::string zarnApplication::getHotkeyActionName(int index) {
    if (index < 0 || index >= zarnHotkey::count) return "Unknown";
    return actionNames[index];
}

// Keys typed into a text field must not trigger actions, hence the early return. A modal dialog
// blocks only the menu actions, 12 to 21; pausing, resets and screenshots still work beneath it.
// In a session, actions that would touch other models or the site do nothing or keep to the
// pilot's own slot.
void zarnApplication::executeHotkeyAction(int index) {
    if (g_services.gui && g_services.gui->isTextInputFocused()) return;
    zarnOptions* o = g_zarnOptions;
    bool modal = g_services.gui && g_services.gui->hasModalDialog();
    bool session = inSession();
    switch (index) {
        case 0:
            // A held simulation counts as paused, so the key releases it instead of pausing it
            // once more.
            if (isPausedOrHeld()) unpause();
            else pause();
            break;
        case 1: {
            // Outside a session the pilot's model is the one in slot 0; in a session the slot may
            // be any, or -1, which hasModel filters out.
            int slot = session ? localSlot() : 0;
            if (hasModel(slot) && g_zarnServices.placeForLaunch) g_zarnServices.placeForLaunch(slot, 2500);
            break;
        }
        case 2:
            if (session && g_zarnServices.toggleSpectate) g_zarnServices.toggleSpectate();
            break;
        case 3:
            // The bar sets its own show flag as it opens for one line: set here first, it would
            // find itself shown already and never open.
            if (o && !o->default_showMessageBar && g_zarnServices.messageBarExists && g_zarnServices.messageBarExists() &&
                g_zarnServices.openMessageBarForTyping)
                g_zarnServices.openMessageBarForTyping();
            break;
        case 4:
            takeScreenshot();
            break;
        case 5:
            // In a session the other slots belong to other users, so only the own model is reset.
            // Outside, the four local slots 0 to 3 are.
            if (session) resetModel(localSlot());
            else
                for (int slot = 0; slot < 4; ++slot) resetModel(slot);
            break;
        case 6:
            resetModel(session ? localSlot() : 0);
            break;
        case 7:
        case 8:
        case 9:
            // Actions 7, 8 and 9 stand for slots 1, 2 and 3, so 7 - 6 gives slot 1. Slot 0 has its
            // own case above because that one also works in a session.
            if (!session) resetModel(index - 6);
            break;
        case 10:
            if (!session && o && g_zarnServices.hasFlyingSite && g_zarnServices.hasFlyingSite() &&
                g_zarnServices.nextStartPosition) {
                zarnStartPosition next;
                // A position of all zeros counts as none found; the stored start and the model are
                // then left as they are.
                if (g_zarnServices.nextStartPosition(0, o->modelCategory[0], next) &&
                    (next.x != 0 || next.y != 0 || next.z != 0)) {
                    // Stored before the reset, because the model is built again at its start
                    // position and would otherwise return to the old one.
                    o->default_modelStart[0] = next;
                    resetModel(0);
                }
            }
            break;
        case 11:
            if (!session && o) {
                // The turn is added to the stored start, so it builds up: three presses add 60.
                // The model shows it once it has been rebuilt.
                o->default_modelStart[0].angle1 += 20;
                resetModel(0);
            }
            break;
        case 12:
            if (!modal && !session) callMenu("func_menu_systemSettings", "gui_menu_system_programSetup");
            break;
        case 13:
            if (!modal) {
                // The quit handler belongs to the menus; without it the application quits itself.
                if (!callMenu("func_menu_quit", "gui_menu_system_quit")) quit();
            }
            break;
        case 14: if (!modal) callMenu("func_menu_yourTransmitter", "gui_menu_system_yourTransmitter"); break;
        case 15: if (!modal) callMenu("func_menu_yourControls", "gui_menu_system_yourControls"); break;
        case 16: if (!modal) callMenu("func_menu_yourKeys", "gui_menu_system_yourKeys"); break;
        case 17: if (!modal) callMenu("func_menu_setupNewController", "gui_menu_system_setupNewTransmitter"); break;
        case 18: if (!modal) callMenu("func_menu_selectAircraft", "gui_menu_model_change"); break;
        case 19: if (!modal) callMenu("func_menu_editAircraft", "gui_menu_model_edit"); break;
        case 20: if (!modal && !session) callMenu("func_menu_selectScenery", "gui_menu_flyingsite_change"); break;
        case 21: if (!modal) callMenu("func_menu_setupWeather", "gui_menu_flyingsite_weather_change"); break;
        default:
            break;
    }
}

// A slash would be read as a folder separator, and a colon is not allowed in Windows file names,
// so both become dashes: date a/b/c and time d:e give a-b-c_d-e.bmp.
std::string zarnApplication::screenshotName(const std::string& date, const std::string& time) {
    std::string name = date + "_" + time + ".bmp";
    name = utils::replaceCharacter(name, '/', '-');
    return utils::replaceCharacter(name, ':', '-');
}

// The folder must end with its separator, since the name is simply appended to it.
std::string zarnApplication::newScreenshotPath(const std::string& folder, const std::string& date,
                                               const std::string& time) {
    std::string name = screenshotName(date, time);
    std::string path = folder + name;
    // Two pictures within one second: the later one gets a number rather than replacing the first.
    std::string stem = name.substr(0, name.size() - 4);
    // The number goes between the stem and the extension, so the tries run x.bmp, x_2.bmp,
    // x_3.bmp. The upper limit keeps the search from running on without end.
    for (int n = 2; platformFiles::fileExists(path) && n < 100000; ++n)
        path = folder + stem + utils::format("_%d", n) + ".bmp";
    return path;
}

bool zarnApplication::takeScreenshot() {
    std::string folder = settingsFolder + "Screenshots/";
    if (!platformFiles::folderExists(folder)) platformFiles::createFolder(folder);
    std::string path = newScreenshotPath(folder, utils::getDate(), utils::getTime());
    if (g_graphics && g_graphics->renderer) g_graphics->renderer->captureScreenshot(path);
    // The file on disk decides, which also covers a missing renderer. The test means something
    // only because newScreenshotPath looked for a name not yet in use: an older picture there
    // would pass for the new one.
    if (platformFiles::fileExists(path)) return true;
    // The pilot pressed a key and must learn that nothing was saved.
    simLog("ERROR: screenshot not saved: " + path + "\n");
    addMessage(simMessageLogEntry("Screenshot could not be saved to: '" + path + "'", 0));
    return false;
}
