/*
 * Turns clicks and value changes from the recorder's GUI into calls on the one recorder that
 * g_flightRecorder points to. Each handler looks that pointer up when it runs and does nothing
 * without it, and each returns 0, so a script gets no result back. Where a handler needs more, it
 * reads GUI elements by name or changes g_zarnOptions. The functions array ties script names to
 * handlers, and registerRecorderScriptFunctions has to run before scripts can call them.
 */
#include "app/recorder/vxRecorderScriptFunctions.h"

#include <cmath>

#include "app/core/zarnOptions.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxRecordingsDialogs.h"
#include "app/recorder/vxTuitionVideoBrowser.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/sound/simSoundeffectInstance.h"

bool g_savedShowController = false;

namespace {

// A value from a script: a fraction or percentage that is not a finite number reads as none.
bool finite(double v) { return std::isfinite(v); }

// The same button starts and ends a recording: the recorder's own state decides, so the script
// need not track it.
int record(lua_State*) {
    if (vxFlightRecorder* r = g_flightRecorder) {
        if (r->recordingState == vxFlightRecorder::recordingState_) r->stop();
        else r->record();
    }
    return 0;
}

// Pauses only while playing; in any other state it asks for play().
int play(lua_State*) {
    if (vxFlightRecorder* r = g_flightRecorder) {
        if (r->recordingState == vxFlightRecorder::playing) r->pause();
        else r->play();
    }
    return 0;
}

int stop(lua_State*) {
    vxFlightRecorder* r = g_flightRecorder;
    if (!r) return 0;
    // Outside tuition mode, stopping ends here. In tuition mode the recorder is also closed, the
    // show option is put back and the video browser's menu is called up.
    if (!r->tuitionMode) {
        r->stop();
        return 0;
    }
    r->stop();
    r->close();
    if (g_zarnOptions) g_zarnOptions->default_showController = g_savedShowController;
    if (g_scriptManager) g_scriptManager->callGlobalFunction("func_menu_tuitionVideoBrowser", {});
    return 0;
}

int onScrub(lua_State* L) {
    simScriptArguments args(L);
    double value = args.getNumber(1);
    if (vxFlightRecorder* r = g_flightRecorder) {
        // Tested before pause(), so a value that is not a finite number leaves the recorder
        // untouched.
        if (!finite(value)) return 0;
        r->pause();
        r->seek(float(value));
    }
    return 0;
}

// Shared by load and save. A recorder in any state but idle is stopped before the dialog's script
// runs.
void runDialog(const char* script) {
    vxFlightRecorder* r = g_flightRecorder;
    if (!r) return;
    if (r->recordingState != vxFlightRecorder::idle) r->stop();
    if (g_scriptManager) g_scriptManager->executeFile("GUI/scripts/menus", script, 0);
}
int load(lua_State*) {
    runDialog("flightRecorder_load.sim");
    return 0;
}
int save(lua_State*) {
    runDialog("flightRecorder_save.sim");
    return 0;
}

// Argument 0, a name, picks the mode: the fly name gives 1, the spectate name 2, and any other
// name, an unknown one included, falls to 0.
int changeMode(lua_State* L) {
    simScriptArguments args(L);
    std::string name = args.getString(0);
    if (vxFlightRecorder* r = g_flightRecorder) {
        if (name == "flightRecorder_fly") r->setViewMode(1);
        else if (name == "flightRecorder_spectate") r->setViewMode(2);
        else r->setViewMode(0);
    }
    return 0;
}

int loop(lua_State* L) {
    simScriptArguments args(L);
    std::string name = args.getString(0);
    if (vxFlightRecorder* r = g_flightRecorder) {
        simGuiElement* e = guiElement(name);
        // The element's own value decides; if no element has that name, looping is turned off.
        r->setLoop(e && e->getValue() != 0);
    }
    return 0;
}

int setIn(lua_State*) {
    if (vxFlightRecorder* r = g_flightRecorder) r->setIn(r->currentTime);
    return 0;
}
int setOut(lua_State*) {
    if (vxFlightRecorder* r = g_flightRecorder) r->setOut(r->currentTime);
    return 0;
}
int clearIn(lua_State*) {
    if (vxFlightRecorder* r = g_flightRecorder) r->clearIn();
    return 0;
}
int clearOut(lua_State*) {
    if (vxFlightRecorder* r = g_flightRecorder) r->clearOut();
    return 0;
}
int speed(lua_State*) {
    if (vxFlightRecorder* r = g_flightRecorder) r->toggleSpeedPanel();
    return 0;
}

int speedChanged(lua_State* L) {
    simScriptArguments args(L);
    double value = args.getNumber(1);
    vxFlightRecorder* r = g_flightRecorder;
    // Zero, negative and non-finite percentages are dropped here, so the present speed stays. A
    // value of 150 becomes a factor of 1.5 below.
    if (!r || !finite(value) || value <= 0) return 0;
    // The speed box shows the new speed (setSpeed sets it).
    r->setSpeed(float(value / 100));
    return 0;
}

int colour(lua_State*) {
    if (vxFlightRecorder* r = g_flightRecorder) r->toggleColourPanel();
    return 0;
}

// Rereads all four sliders on each change instead of using the script's arguments, so the recorder
// gets one complete colour. A slider that is missing counts as 0 for red, green and blue, but as
// 255 for alpha.
int colourChanged(lua_State*) {
    vxFlightRecorder* r = g_flightRecorder;
    if (!r) return 0;
    auto slider = [](const char* name, int missing) {
        simGuiElement* e = guiElement(name);
        if (!e) return missing;
        float v = e->getValue();
        // Has to come before the clamp: fmax would turn NaN into 0, and an alpha slider would then
        // give 0 instead of its fallback of 255.
        if (!std::isfinite(v)) return missing;
        v = std::fmin(std::fmax(v, 0.0f), 100.0f);
        // Maps 0 to 100 onto 0 to 255 and cuts off the fraction: 50 gives 127.5 and so 127.
        return int(v / 100 * 255);
    };
    simColour c;
    c.red = slider("flightRecorder_colour_R", 0);
    c.green = slider("flightRecorder_colour_G", 0);
    c.blue = slider("flightRecorder_colour_B", 0);
    c.alpha = slider("flightRecorder_colour_A", 255);
    r->setColour(c);
    return 0;
}

int openPanel(lua_State*) {
    if (vxFlightRecorder* r = g_flightRecorder) r->open(false, "");
    return 0;
}
int closePanel(lua_State*) {
    if (vxFlightRecorder* r = g_flightRecorder) r->close();
    return 0;
}
// Switches between open and minimised; in any other panel state nothing happens.
int minimisePanel(lua_State*) {
    vxFlightRecorder* r = g_flightRecorder;
    if (!r) return 0;
    if (r->panelState == vxFlightRecorder::minimised) r->restore();
    else if (r->panelState == vxFlightRecorder::open_) r->minimise();
    return 0;
}

int newMessage(lua_State*) {
    vxFlightRecorder* r = g_flightRecorder;
    if (!r) return 0;
    // Stays empty when the text box is missing; newMessage is still called then, with the empty
    // text.
    std::string text;
    if (simGuiElement* e = guiElement("flightRecorder_dev_messageText")) {
        text = e->getText();
        e->setText("");
    }
    r->newMessage(text);
    return 0;
}
int endMessage(lua_State*) {
    if (vxFlightRecorder* r = g_flightRecorder) r->endMessage();
    return 0;
}
int clearMessage(lua_State*) {
    if (vxFlightRecorder* r = g_flightRecorder) r->clearMessage();
    return 0;
}
int attachCommentary(lua_State*) {
    vxFlightRecorder* r = g_flightRecorder;
    simGuiElement* e = guiElement("flightRecorder_dev_commentary");
    if (!r || !e) return 0;
    std::string path = e->getText();
    r->attachCommentary(utils::getFolder(path), utils::getFileName(path));
    return 0;
}

// Changes the option in g_zarnOptions, not a setting of the recorder, and then sets the element to
// match. In tuition mode stop overwrites the option with g_savedShowController.
int toggleTransmitter(lua_State*) {
    if (!g_flightRecorder || !g_zarnOptions) return 0;
    g_zarnOptions->default_showController = !g_zarnOptions->default_showController;
    if (simGuiElement* e = guiElement("flightRecorder_tuitionMode_showTransmitter"))
        e->setValue(g_zarnOptions->default_showController ? 1 : 0);
    return 0;
}

int toggleCommentary(lua_State*) {
    vxFlightRecorder* r = g_flightRecorder;
    if (!r) return 0;
    r->commentaryOn = !r->commentaryOn;
    // Muting sets the volume to 0 and keeps the sound instance. Without an instance only the flag
    // and the element change.
    if (r->commentaryInstance) r->commentaryInstance->setVolume(r->commentaryOn ? 100 : 0);
    if (simGuiElement* e = guiElement("flightRecorder_tuitionMode_playCommentary")) e->setValue(r->commentaryOn ? 1 : 0);
    return 0;
}

// Handlers that read argument 1 are listed with 2 and those that read argument 0 with 1, so keep
// the number in step when a handler reads further arguments.
const simScriptFunction functions[] = {
    {"flightRecorder_record", &record, 0},
    {"flightRecorder_play", &play, 0},
    {"flightRecorder_stop", &stop, 0},
    {"flightRecorder_status_onScrub", &onScrub, 2},
    {"flightRecorder_load", &load, 0},
    {"flightRecorder_save", &save, 0},
    {"flightRecorder_changeMode", &changeMode, 1},
    {"flightRecorder_loop", &loop, 1},
    {"flightRecorder_setIn", &setIn, 0},
    {"flightRecorder_setOut", &setOut, 0},
    {"flightRecorder_clearIn", &clearIn, 0},
    {"flightRecorder_clearOut", &clearOut, 0},
    {"flightRecorder_speed", &speed, 0},
    {"flightRecorder_speedChanged", &speedChanged, 2},
    {"flightRecorder_colour", &colour, 0},
    {"flightRecorder_colourChanged", &colourChanged, 2},
    {"flightRecorder_open", &openPanel, 0},
    {"flightRecorder_close", &closePanel, 0},
    {"flightRecorder_minimise", &minimisePanel, 0},
    {"flightRecorder_newMessage", &newMessage, 0},
    {"flightRecorder_endMessage", &endMessage, 0},
    {"flightRecorder_clearMessage", &clearMessage, 0},
    {"flightRecorder_attachCommentary", &attachCommentary, 0},
    {"flightRecorder_toggleTransmitter", &toggleTransmitter, 0},
    {"flightRecorder_toggleCommentary", &toggleCommentary, 0},
};

}  // namespace

// The array has static storage, so the table stays usable even if it only refers to the entries.
simScriptFunctionTable recorderScriptFunctions() { return simScriptFunctionTable(functions); }

void registerRecorderScriptFunctions() {
    simRegisterScriptFunctions(functions);
    simRegisterScriptFunctions(vxRecordingsDialogs::dialogFunctions());
    vxTuitionVideoBrowser::registerBrowserFunctions();
}
