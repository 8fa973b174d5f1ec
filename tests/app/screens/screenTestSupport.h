#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/screens/vxWizard.h"
#include "app/screens/vxWizardList.h"
#include "app/screens/zarnScreens.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simScriptManager.h"
#include "engine/render/simDrawTrace.h"
#include "platform/hid/platformHidScriptedBus.h"
#include "tests/app/core/headlessSimulator.h"
#include "tests/app/core/loadingScreenTrace.h"

// The screens installed before the application is constructed, as the program does.
struct screensInstalled {
    screensInstalled() { installScreenSystems(); }
};

// The real simulator headless on a manual clock, with the screens and wizards.
class screenSimulator : private screensInstalled, public headlessSimulator {
public:
    using headlessSimulator::headlessSimulator;
    // The frames of 10 ms a pilot waits at least before opening a screen from the menu: once the
    // program has loaded, its loading screen fades out over 500 ms.
    static constexpr int framesUntilSettled = 60;
    // n frames of 10 ms, every drawEvery-th one drawn: the screens' logic does not wait for
    // drawing.
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(10);
            app->update();
            if (++stepsRun % drawEvery == 0) app->redraw();
        }
    }
    // Every fifth frame is drawn; a test whose checks read only what the program's update decides
    // may have fewer drawn (drawing is most of a frame's time without a graphics card).
    int drawEvery = 5;

private:
    long stepsRun = 0;
};

// A pilot's mouse on any running program: moves and clicks are input events, and the program
// runs the given number of frames after each.
class screenMouse {
public:
    explicit screenMouse(std::function<void(int)> frames) : frames(std::move(frames)) {}

    void moveTo(int x, int y) {
        postMouseMoveTo(x, y);
        frames(1);
    }
    void click() { clickMouseButton(frames); }
    // Clicks the middle of the element; false when it does not exist. A pilot's hand takes a
    // moment: buttons ignore clicks in their first 250 ms.
    bool clickOn(simGuiElement* e) {
        if (!e) return false;
        frames(26);
        if (!g_guiManager->isElement(e)) return false;
        moveTo(e->getX() + e->getWidth() / 2, e->getY() + e->getHeight() / 2);
        click();
        return true;
    }
    bool clickOn(const std::string& name) { return clickOn(g_guiManager ? g_guiManager->getElement(name) : nullptr); }
    // Clicks one of the open wizard's buttons ("next", "back", "cancel").
    bool clickWizard(const std::string& wizard, const std::string& button) {
        vxWizard* w = g_wizardList ? g_wizardList->findOpen(wizard) : nullptr;
        return w && clickOn(w->getElement(wizard + "_button_" + button));
    }

private:
    std::function<void(int)> frames;
};

// How many live elements have this name.
inline int liveElementsNamed(const std::string& name) {
    int n = 0;
    for (simGuiElement* e : g_guiManager->getDrawList())
        if (e->getName() == name && !e->isQueued()) ++n;
    return n;
}

// The texts the program's next frame draws for this element.
inline std::vector<std::string> textsDrawnBy(simApplication& app, const std::string& owner) {
    simDrawTrace trace;
    {
        simDrawTraceScope scope(trace);
        app.redraw();
    }
    std::vector<std::string> texts;
    for (const simDrawTrace::item& i : trace.items)
        if (i.what == simDrawTrace::text && i.owner == owner) texts.push_back(i.content);
    return texts;
}

// The control-profile folders as the program's first start lays them out in a fresh settings
// folder (the shipped "Stock" profiles), read again by a new profile manager. The headless
// simulator starts on a returning pilot's folder that holds only the options.
inline void layOutShippedProfiles() {
    std::filesystem::copy(std::string(CORVANE_PROGRAM_DIR) + "/resources/defaultSettings/Settings/mappingProfiles",
                          vxControlProfile::getProfilesFolder(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    delete g_controlProfileManager;
    new vxControlProfileManager();
}

// The aircraft editor opened from the menu on "pittsSpecial" once the program has settled, the
// pointer resting clear of the attribute rows (wherever an earlier test left it: the help box
// shows the row under it).
inline void openPittsEditorSettled(screenSimulator& sim, screenMouse& mouse) {
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    mouse.moveTo(5, 5);
    sim.steps(screenSimulator::framesUntilSettled);
    g_scriptManager->runString("func_menu_editAircraft('mainMenuBar', 'gui_menu_model_edit')");
    sim.steps(3);
}

// The first colour of the open aircraft editor that a pilot can click, its pages turned with
// their header tabs until one shows a colour; none when no page has one.
inline simGuiElement* editorColourSwatch(screenMouse& mouse) {
    auto findSwatch = [] {
        for (simGuiElement* e : g_guiManager->getDrawList())
            if (!e->isQueued() && e->isVisible() && e->getName().rfind("attributeColour_", 0) == 0) return e;
        return static_cast<simGuiElement*>(nullptr);
    };
    simGuiElement* swatch = findSwatch();
    for (int tab = 0; !swatch && tab < 12; ++tab)
        if (mouse.clickOn("headerCheckbox_" + std::to_string(tab))) swatch = findSwatch();
    return swatch;
}

inline vxWizard* openWizardNamed(const std::string& name) {
    return g_wizardList ? g_wizardList->findOpen(name) : nullptr;
}

// A transmitter on a scripted interface cable: made before the program starts (the program
// then finds the scripted bus), plugged in once it runs; its raw channels go out every frame
// while it sends, and its interface gets a calibration over 28..228.
struct scriptedTransmitter {
    platformHidScriptedBus bus;
    std::shared_ptr<platformHidScriptedDevice> cable;
    uint8_t raw[8] = {128, 128, 128, 128, 128, 128, 128, 128};
    bool sending = true;
    screenSimulator* sim = nullptr;

    // Plugs the cable into the running program and calibrates the interface; false without one.
    bool plugInto(screenSimulator& running) {
        sim = &running;
        cable = bus.plug(0x1781, 0x0898, "hidraw0");
        sim->app->onDeviceChange();
        frames(2);
        vxUsbInterface* usb = g_usbInterfaceManager->getInterface(0);
        if (!usb) return false;
        usb->lock();
        for (auto& r : usb->calibration.active) r = {28, 228, 128};
        usb->unlock();
        return true;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (sending && cable) {
                cable->pushChannels(raw, i % 2 == 1);
                cable->waitUntilIdle();
            }
            sim->steps(1);
        }
    }
};
