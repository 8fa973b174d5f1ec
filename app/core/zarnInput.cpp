#include "app/core/zarnInput.h"

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnGraphics.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simMouse.h"
#include "engine/core/simResources.h"

zarnInput* g_zarnInput = nullptr;

zarnInput::zarnInput() { g_zarnInput = this; }

zarnInput::~zarnInput() {
    if (g_zarnInput == this) g_zarnInput = nullptr;
}

void zarnInput::postEvent(simInputEvent& event) {
    if (!enabled) return;
    simInput::postEvent(event);
    zarnApplication* app = g_zarnApplication;

    if (event.type == simInputEvent::mouseButton && event.button == 2 && event.buttonState == 2 && mouse &&
        !mouse->dragging[2] && !mouse->dragEnded[2]) {
        if (g_zarnServices.isSessionClient && g_zarnServices.isSessionClient() && g_zarnServices.cycleSpectatedUser)
            g_zarnServices.cycleSpectatedUser();
    }
    // A left click on a picture of the failure panel acts on the followed model.
    if (event.type == simInputEvent::mouseButton && event.button == 0 && event.buttonState == 2 && g_zarnGraphics)
        g_zarnGraphics->clickFailurePanel(event.x, event.y);
    if (event.type != simInputEvent::key) return;

    // Ctrl+Tab opens the aircraft quick-select bar or moves to the next favourite; releasing
    // Ctrl closes it and applies the highlighted one.
    bool ctrlHeld = keyboard && keyboard->down[17];
    if (event.code == 9 && event.keyState == 1 && ctrlHeld && app) {
        if (!app->quickSelectOpen) {
            app->quickSelectOpen = true;
            if (g_zarnServices.openQuickSelect) g_zarnServices.openQuickSelect();
        } else if (g_zarnServices.quickSelectNext) {
            g_zarnServices.quickSelectNext();
        }
    }
    if (event.code == 17 && (event.keyState == 0 || event.keyState == 2) && app && app->quickSelectOpen) {
        app->quickSelectOpen = false;
        if (g_zarnServices.closeQuickSelect) g_zarnServices.closeQuickSelect();
    }
    if (event.keyState != 2) return;
    if (event.code == 82 && event.shift && event.control && g_resources) g_resources->printResources();

    bool modal = g_services.gui && g_services.gui->hasModalDialog();
    if (app && app->isTextEntryActive() && !modal) {
        if (event.code == 13) app->toggleTextEntry(true);
        else if (event.code == 27) app->toggleTextEntry(false);
        else app->enterTextKey(event.code);
        return;
    }
    if (!g_zarnOptions) return;
    // Every binding sees the event: two bound to the same key both act.
    for (int i = 0; i < zarnHotkey::count; ++i) g_zarnOptions->hotkeys[i].handleKeyEvent(event, i);
}
