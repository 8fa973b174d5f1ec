#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/competition/zarnCompetition.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnModelHost.h"
#include "app/model/zarnObject.h"
#include "app/multiplayer/zarnNetworkMasterClient.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/screens/vxWizard.h"
#include "app/screens/zarnAircraftPreview.h"
#include "app/updates/vxGui_updates.h"
#include "app/screens/vxWizardDefinitions.h"
#include "app/screens/vxWizardList.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/widgets/vxBinoculars.h"
#include "app/widgets/vxFlightInformation.h"
#include "app/widgets/vxMessageBar.h"
#include "app/widgets/vxSimulationSpeedWidget.h"
#include "app/widgets/vxTransmitterDisplay.h"
#include "app/widgets/vxVariometer.h"
#include "app/widgets/vxWidgetServices.h"
#include "app/widgets/vxWindCompass.h"
#include "engine/core/simApplication.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiListBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/render/simDrawTrace.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simTexture.h"
#include "tests/app/layout/layoutCheck.h"
#include "tests/app/layout/layoutProgram.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/engine/gui/guiChoiceInput.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "platform/window/platformEvents.h"

// The layout check over every screen family of the running program, at 1024 x 768 and at the
// smallest window the program offers (800 x 600): one program start per family and size, a few
// frames per screen.
using namespace layoutTest;

namespace {

// The screens the main menu opens, by the handler its entry calls.
struct menuScreen {
    const char* name;
    const char* call;
};
const menuScreen menuScreens[] = {
    {"Your transmitter", "func_menu_yourTransmitter('mainMenuBar', 'gui_menu_system_yourTransmitter')"},
    {"Your controls", "func_menu_yourControls('mainMenuBar', 'gui_menu_system_yourControls')"},
    {"Your keys", "func_menu_yourKeys('mainMenuBar', 'gui_menu_system_yourKeys')"},
    {"Program setup", "func_menu_systemSettings('mainMenuBar', 'gui_menu_system_programSetup')"},
    {"Select model", "func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')"},
    {"Edit model", "func_menu_editAircraft('mainMenuBar', 'gui_menu_model_edit')"},
    {"Failures", "func_menu_setupFailures('mainMenuBar', 'gui_menu_model_malfunctions')"},
    {"Select flying site", "func_menu_selectScenery('mainMenuBar', 'gui_menu_flyingsite_change')"},
    {"Weather", "func_menu_setupWeather('mainMenuBar', 'gui_menu_flyingsite_weather_setup')"},
    {"Tuition videos", "func_menu_tuitionVideoBrowser('mainMenuBar', 'gui_menu_training_tuitionVideos')"},
    {"About", "func_menu_about('mainMenuBar', 'gui_menu_help_about')"},
    {"Create a multiplayer session", "func_multiplayer_createSession('mainMenuBar', 'gui_menu_multiplayer_createSession')"},
    {"Join a multiplayer session", "func_multiplayer_joinSession('mainMenuBar', 'gui_menu_multiplayer_joinSession')"},
};

}  // namespace

TEST(LayoutCheck, MainMenuScreens) {
    for (const windowSize& size : sizes) {
        layoutProgram p(size);
        ASSERT_TRUE(p.started());
        p.check(sizeName(size) + " flight view");
        for (const menuScreen& s : menuScreens) {
            const std::set<simGuiElement*> before = liveElements();
            EXPECT_TRUE(p.call(s.call)) << s.name;
            p.frames(30);
            std::vector<std::string> found = layoutCheck::check(sizeName(size) + " " + s.name);
            p.failures.insert(p.failures.end(), found.begin(), found.end());
            closeElementsSince(before);
            p.frames(10);
        }
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// The dialogs that the screens' buttons open, one program start per size: each reached from the
// main menu's entry as the pilot reaches it (the entry's handler, then clicks on the screen's own
// buttons), checked with the screen under it, and closed again.
TEST(LayoutCheck, DialogsTheScreensOpen) {
    struct flow {
        const char* name;
        std::function<void(layoutProgram&, screenMouse&)> open;
        const char* shown;  // the dialog that must be open then
        std::function<void(layoutProgram&, screenMouse&)> close;  // besides closing what was made
    };
    auto menu = [](const char* call) {
        return [call](layoutProgram& p, screenMouse&) { EXPECT_TRUE(p.call(call)) << call; };
    };
    auto then = [](std::function<void(layoutProgram&, screenMouse&)> first, std::vector<const char*> clicks) {
        return [first, clicks](layoutProgram& p, screenMouse& mouse) {
            first(p, mouse);
            p.frames(10);
            for (const char* name : clicks) EXPECT_TRUE(mouse.clickOn(name)) << name;
        };
    };
    const auto yourControls = menu("func_menu_yourControls('mainMenuBar', 'gui_menu_system_yourControls')");
    const auto yourKeys = menu("func_menu_yourKeys('mainMenuBar', 'gui_menu_system_yourKeys')");
    const auto selectModel = menu("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')");
    const auto weather = menu("func_menu_setupWeather('mainMenuBar', 'gui_menu_flyingsite_weather_setup')");
    const auto signIn = menu("func_multiplayer_joinSession('mainMenuBar', 'gui_menu_multiplayer_joinSession')");
    // Your transmitter's Calibrate, on to the stage that reads the sticks.
    auto calibrate = [](layoutProgram& p, screenMouse& mouse) {
        EXPECT_TRUE(p.call("func_menu_yourTransmitter('mainMenuBar', 'gui_menu_system_yourTransmitter')"));
        p.frames(10);
        EXPECT_TRUE(mouse.clickOn("buttonCalibrate"));
        EXPECT_TRUE(mouse.clickWizard("Calibrate Transmitter", "next"));
        EXPECT_TRUE(mouse.clickWizard("Calibrate Transmitter", "next"));
    };
    // Program setup's pages, each chosen in the list on its left as the pilot clicks its row.
    auto settingsPage = [](int row, const char* heading) {
        return [row, heading](layoutProgram& p, screenMouse& mouse) {
            EXPECT_TRUE(p.call("func_menu_systemSettings('mainMenuBar', 'gui_menu_system_programSetup')"));
            p.frames(30);
            auto* list = dynamic_cast<simGuiListBox*>(g_guiManager->getElement("list_settingsGroups"));
            ASSERT_NE(list, nullptr);
            mouse.moveTo(list->getX() + 40, list->getY() + list->rowHeight() * row + list->rowHeight() / 2);
            mouse.click();
            p.frames(10);
            EXPECT_NE(g_guiManager->getElement(heading), nullptr) << heading;
        };
    };
    const flow flows[] = {
        {"Program setup, General", settingsPage(0, "label_settingsGeneral"), "dialog_systemSettings", {}},
        {"Program setup, Display", settingsPage(1, "label_settingsDisplay"), "dialog_systemSettings", {}},
        {"Program setup, Sound", settingsPage(2, "label_settingsSound"), "dialog_systemSettings", {}},
        {"Program setup, Units", settingsPage(3, "label_settingsUnits"), "dialog_systemSettings", {}},
        {"Program setup, Language", settingsPage(4, "label_settingsLanguage"), "dialog_systemSettings", {}},
        {"Your controls, Edit: the profile editor", then(yourControls, {"button_editProfile"}), "dialog_editControlProfile", {}},
        {"Your controls, Edit, Detailed controls: the profile editor's long list",
         then(yourControls, {"button_editProfile", "check_detailedControls"}), "dialog_editControlProfile", {}},
        {"Your controls, Edit, a control's Curve: the curve editor", then(yourControls, {"button_editProfile", "simple_button_curve_2"}),
         "curve_dialog", {}},
        {"Your controls, Copy", then(yourControls, {"button_copyProfile"}), "messageBox_dialog", {}},
        {"Your controls, Delete", then(yourControls, {"button_deleteProfile"}), "messageBox_dialog", {}},
        {"Your keys, Assign: the key dialog",
         [yourKeys](layoutProgram& p, screenMouse& mouse) {
             yourKeys(p, mouse);
             p.frames(30);
             // The first function's row, under the table's 25-pixel title row.
             simGuiElement* table = g_guiManager->getElement("table_keyMappings");
             ASSERT_NE(table, nullptr);
             mouse.moveTo(table->getX() + 60, table->getY() + 25 + 10);
             mouse.click();
             EXPECT_TRUE(mouse.clickOn("button_assign"));
         },
         "dialog_requestKey",
         [](layoutProgram& p, screenMouse&) { p.call("func_yourKeys_assignKey_onCancel()"); }},
        {"Select model, Organise favourites", then(selectModel, {"button_organiseFavourites"}), "dialog_organiseFavourites", {}},
        {"Weather, Save", then(weather, {"button_setupWeather_save"}), nullptr, {}},
        {"Multiplayer sign-in, Sign in: the session list", then(signIn, {"button_accept"}), "menu_joinMultiplayerSession", {}},
        {"Edit model, a colour: the colour picker",
         [](layoutProgram& p, screenMouse& mouse) {
             EXPECT_TRUE(p.call("func_menu_editAircraft('mainMenuBar', 'gui_menu_model_edit')"));
             p.frames(30);
             simGuiElement* swatch = editorColourSwatch(mouse);
             ASSERT_NE(swatch, nullptr) << "no colour on any page of the editor";
             EXPECT_TRUE(mouse.clickOn(swatch));
         },
         "vxColourPickerDialog", [](layoutProgram&, screenMouse& mouse) { EXPECT_TRUE(mouse.clickOn("vxColourPicker_onCancel")); }},
        {"Join a session, a session with a password: the password box",
         [signIn](layoutProgram& p, screenMouse& mouse) {
             signIn(p, mouse);
             p.frames(10);
             EXPECT_TRUE(mouse.clickOn("button_accept"));
             p.frames(10);
             // The session list's Join on a session that asks for a password opens this box.
             EXPECT_TRUE(g_scriptManager->executeFile("GUI/scripts/menus", "multiplayerPassword.sim", 0));
         },
         "menu_multiplayerPassword", {}},
        {"Session users", menu("func_multiplayer_viewUserInfo('mainMenuBar', 'gui_menu_multiplayer_viewUserInfo')"),
         "dialog_networkUsers", {}},
        {"Edit model, Delete: the question", [](layoutProgram& p, screenMouse& mouse) {
             EXPECT_TRUE(p.call("func_menu_editAircraft('mainMenuBar', 'gui_menu_model_edit')"));
             p.frames(30);
             EXPECT_TRUE(mouse.clickOn("buttonDeleteVariant"));
         },
         "messageBox_dialog", {}},
        {"Calibrate, Advanced: the swashplate wizard",
         [](layoutProgram& p, screenMouse& mouse) {
             EXPECT_TRUE(p.call("func_menu_yourTransmitter('mainMenuBar', 'gui_menu_system_yourTransmitter')"));
             p.frames(10);
             EXPECT_TRUE(mouse.clickOn("buttonCalibrate"));
             EXPECT_TRUE(mouse.clickOn("calibrate_advanced"));
         },
         nullptr,
         [](layoutProgram&, screenMouse&) {
             EXPECT_NE(g_wizardList->findOpen("Advanced Transmitter Calibration"), nullptr);
             if (vxWizard* w = g_wizardList->findOpen("Advanced Transmitter Calibration")) w->cancel();
         }},
        {"Quit with the transmitter on: the transmitter check",
         [](layoutProgram& p, screenMouse&) {
             // A pilot's helper boxes as a new pilot has them (the runner's folder turns them off).
             g_zarnOptions->default_showHelperDialogs[0] = g_zarnOptions->default_showHelperDialogs[2] = true;
             EXPECT_TRUE(p.call("func_menu_quit('mainMenuBar', 'gui_menu_system_quit')"));
         },
         "dialog_transmitterCheck",
         [](layoutProgram&, screenMouse& mouse) {
             // Ignore leads on to the quit confirmation, whose No closes it.
             EXPECT_TRUE(mouse.clickOn("button_ignore"));
             EXPECT_TRUE(mouse.clickOn("messageBox_buttonB"));
         }},
        {"Quit with the transmitter on, Ignore: the quit confirmation",
         [](layoutProgram& p, screenMouse& mouse) {
             EXPECT_TRUE(p.call("func_menu_quit('mainMenuBar', 'gui_menu_system_quit')"));
             EXPECT_TRUE(mouse.clickOn("button_ignore"));
         },
         "messageBox_dialog",
         [](layoutProgram&, screenMouse& mouse) {
             EXPECT_TRUE(mouse.clickOn("messageBox_buttonB"));
             g_zarnOptions->default_showHelperDialogs[0] = g_zarnOptions->default_showHelperDialogs[2] = false;
         }},
        {"Calibrate, the interface unplugged: the connection box",
         [calibrate](layoutProgram& p, screenMouse& mouse) {
             calibrate(p, mouse);
             p.session->unplugInterface();
         },
         "messageBox_dialog_Usb",
         [](layoutProgram& p, screenMouse&) {
             p.session->plugInterface();
             p.frames(30);
             EXPECT_EQ(g_guiManager->getElement("messageBox_dialog_Usb"), nullptr);
             if (vxWizard* w = g_wizardList->findOpen("Calibrate Transmitter")) w->cancel();
         }},
        {"Calibrate, the transmitter silent: the switch-on box",
         [calibrate](layoutProgram& p, screenMouse& mouse) {
             calibrate(p, mouse);
             p.session->stopTransmitter();
         },
         "messageBox_dialog_Tx",
         [](layoutProgram& p, screenMouse&) {
             p.session->startTransmitter();
             p.frames(30);
             EXPECT_EQ(g_guiManager->getElement("messageBox_dialog_Tx"), nullptr);
             if (vxWizard* w = g_wizardList->findOpen("Calibrate Transmitter")) w->cancel();
         }},
        {"Paused: the notice", [](layoutProgram& p, screenMouse&) { p.session->app->pause(); }, "unpauseDialog",
         [](layoutProgram& p, screenMouse&) { p.session->app->unpause(); }},
        {"Model position", menu("func_menu_positionModel('mainMenuBar', 'gui_menu_model_position')"), "dialog_setModelPosition",
         [](layoutProgram& p, screenMouse&) { p.call("func_menu_positionModel('mainMenuBar', 'gui_menu_model_position')"); }},
        {"Check for updates", menu("func_menu_checkForUpdates('mainMenuBar', 'gui_menu_system_checkForUpdates')"), "updates", {}},
        {"User manual, no viewer: the box that tells where it is",
         [](layoutProgram& p, screenMouse&) {
             // No desktop viewer is found (the search path holds an empty folder only).
             const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
             setenv("PATH", p.folder.path().c_str(), 1);
             EXPECT_TRUE(p.call("func_menu_userManual('mainMenuBar', 'gui_menu_help_userManual')"));
             setenv("PATH", path.c_str(), 1);
         },
         "messageBox_dialog", {}},
        {"Flight information settings",
         [](layoutProgram&, screenMouse&) {
             ASSERT_NE(g_flightInformation, nullptr);
             g_flightInformation->showOptions();
         },
         "flightInfoOptions", {}},
    };
    for (const windowSize& size : sizes) {
        // The update check and the session list ask servers on this computer only.
        layoutProgram p(size, "options.updates_serverAddress = 'http://127.0.0.1:9'\n"
                              "options.multiplayer_masterServerIp = '127.0.0.1'\n");
        ASSERT_TRUE(p.started());
        screenMouse mouse([&p](int n) { p.frames(n); });
        for (const flow& f : flows) {
            const std::set<simGuiElement*> before = liveElements();
            const std::string screen = sizeName(size) + " " + f.name;
            f.open(p, mouse);
            p.frames(30);
            if (f.shown) { EXPECT_NE(g_guiManager->getElement(f.shown), nullptr) << screen << ": " << f.shown << " not shown"; }
            p.check(screen);
            if (f.close) f.close(p, mouse);
            closeElementsSince(before);
            p.frames(10);
        }
        // Every page of the model editor, chosen by its tab.
        {
            const std::set<simGuiElement*> before = liveElements();
            EXPECT_TRUE(p.call("func_menu_editAircraft('mainMenuBar', 'gui_menu_model_edit')"));
            p.frames(30);
            int pages = 0;
            for (int tab = 0; tab < 20; ++tab) {
                simGuiElement* e = g_guiManager->getElement("headerCheckbox_" + std::to_string(tab));
                if (!e) break;
                const std::string title = e->getText();
                EXPECT_TRUE(mouse.clickOn(e));
                p.frames(10);
                p.check(sizeName(size) + " Edit model, page \"" + title + "\"");
                ++pages;
            }
            EXPECT_GE(pages, 2);
            closeElementsSince(before);
            p.frames(10);
        }
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// With two interfaces plugged in, the menu's Your controls opens the split-screen setup; its
// pilots' rows open the profile and model choices for that pilot.
TEST(LayoutCheck, SplitScreenSetup) {
    for (const windowSize& size : sizes) {
        layoutProgram p(size, std::string(), true);
        ASSERT_TRUE(p.started());
        screenMouse mouse([&p](int n) { p.frames(n); });
        ASSERT_TRUE(p.call("func_menu_yourControls('mainMenuBar', 'gui_menu_system_yourControls')"));
        p.frames(30);
        ASSERT_NE(g_guiManager->getElement("dialog_splitScreenSetup"), nullptr);
        p.check(sizeName(size) + " split-screen setup");
        // The second pilot's model and control profile: each choice comes back to the setup.
        const char* const choices[][2] = {{"button_pilot2_selectAircraft", "dialogSelectAircraft"},
                                          {"button_pilot2_selectControlProfile", "dialog_yourControls"}};
        for (const auto& c : choices) {
            ASSERT_TRUE(mouse.clickOn(c[0])) << c[0];
            p.frames(30);
            ASSERT_NE(g_guiManager->getElement(c[1]), nullptr) << c[1];
            p.check(sizeName(size) + " split-screen setup, " + c[1] + " for pilot 2");
            simGuiElement* cancel = g_guiManager->getElement(std::string(c[1]) == "dialogSelectAircraft" ? "button_aircraftCancel"
                                                                                                         : "button_cancel");
            ASSERT_TRUE(mouse.clickOn(cancel)) << c[1];
            p.frames(30);
            ASSERT_NE(g_guiManager->getElement("dialog_splitScreenSetup"), nullptr) << "back from " << c[1];
        }
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

TEST(LayoutCheck, WizardStages) {
    // (Setup Controls, which Setup New Transmitter opens over its stage, is opened alone.)
    const char* const wizards[][2] = {{"Initial Setup", "func_menu_initialSetup()"},
                                      {"Setup New Transmitter", "func_menu_setupNewController()"},
                                      {"Setup Controls", nullptr},
                                      {"Create new profile", "func_menu_createNewProfile()"}};
    for (const windowSize& size : sizes) {
        layoutProgram p(size);
        ASSERT_TRUE(p.started());
        for (const auto& w : wizards) {
            if (w[1]) EXPECT_TRUE(p.call(w[1])) << w[0];
            else vxWizardDefinitions::open(w[0]);
            p.frames(30);
            vxWizard* wizard = g_wizardList ? g_wizardList->findOpen(w[0]) : nullptr;
            ASSERT_NE(wizard, nullptr) << w[0];
            // Every stage the Next button reaches, as the pilot walks through them.
            for (int guard = 0; guard < 20; ++guard) {
                wizard = g_wizardList->findOpen(w[0]);
                if (!wizard) break;
                const int stage = wizard->getCurrentStage();
                p.check(sizeName(size) + " " + w[0] + " stage " + std::to_string(stage + 1));
                simGuiElement* next = wizard->getNextButton();
                if (!next || !next->isEnabled() || stage + 1 >= wizard->getStageCount()) break;
                wizard->nextStage();
                p.frames(20);
                if (g_wizardList->findOpen(w[0]) && g_wizardList->findOpen(w[0])->getCurrentStage() == stage) break;
            }
            if (vxWizard* open = g_wizardList->findOpen(w[0])) open->cancel();
            p.frames(20);
        }
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

TEST(LayoutCheck, FlightInstruments) {
    struct shown {
        const char* name;
        bool zarnOptions::*flag;
    };
    const shown instruments[] = {{"simulation speed", &zarnOptions::default_showSimulationSpeed},
                                 {"binoculars", &zarnOptions::default_showBinoculars},
                                 {"variometer", &zarnOptions::default_showVariometer},
                                 {"wind compass", &zarnOptions::default_showWindCompass},
                                 {"transmitter display", &zarnOptions::default_showController},
                                 {"flight information", &zarnOptions::default_showFlightInfo},
                                 {"message bar", &zarnOptions::default_showMessageBar}};
    for (const windowSize& size : sizes) {
        layoutProgram p(size, allInstruments);
        ASSERT_TRUE(p.started());
        // All at once: each keeps inside the window with its texts inside it, beside the others
        // (the message bar between the instruments of the bottom row's corners, above the
        // binoculars).
        p.frames(20);
        p.check(sizeName(size) + " every instrument");
        // Each alone, with its frame, move arrows and caption shown as the mouse rests on it.
        for (const shown& only : instruments) {
            for (const shown& i : instruments) g_zarnOptions->*(i.flag) = &i == &only;
            p.frames(5);
            vxWidget* w = nullptr;
            for (vxWidget* c : {static_cast<vxWidget*>(g_simulationSpeedWidget), static_cast<vxWidget*>(g_binoculars),
                                static_cast<vxWidget*>(g_variometer), static_cast<vxWidget*>(g_windCompass),
                                static_cast<vxWidget*>(g_transmitterDisplay), static_cast<vxWidget*>(g_flightInformation),
                                static_cast<vxWidget*>(g_messageBar)})
                if (c && c->isVisible()) w = c;
            ASSERT_NE(w, nullptr) << only.name;
            moveMouseTo(int(w->position.x + w->size.x / 2), int(w->position.y + w->size.y / 2));
            p.frames(60);  // the frame fades in
            p.check(sizeName(size) + " " + only.name);
            moveMouseTo(2, size.height / 2);
            p.frames(60);
        }
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// No interface cable plugged in: the prompt that asks for it keeps off every instrument.
TEST(LayoutCheck, ConnectPromptBesideTheInstruments) {
    for (const windowSize& size : sizes) {
        layoutProgram p(size, sixInstruments, false, true);
        ASSERT_TRUE(p.started());
        p.frames(30);
        simDrawTrace trace = tracedFrame();
        bool prompt = false;
        for (const auto& i : trace.items) prompt = prompt || i.content == "Connect your interface cable to fly.";
        EXPECT_TRUE(prompt) << sizeName(size);
        p.check(sizeName(size) + " no interface: the prompt");
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// The sky orientation display with every instrument shown: its heading labels keep inside the
// window and off the instruments.
TEST(LayoutCheck, SkyOrientationBesideTheInstruments) {
    for (const windowSize& size : sizes) {
        layoutProgram p(size, std::string(sixInstruments) + "options.default_showSkyOrientation = 1\n");
        ASSERT_TRUE(p.started());
        p.frames(30);
        p.check(sizeName(size) + " sky orientation");
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// The instruments as the pilot has them at 1024 x 768 (all but the message bar, which shares
// the binoculars' place): none covers another.
TEST(LayoutCheck, InstrumentsBesideEachOther) {
    layoutProgram p(sizes[0], std::string(allInstruments) + "options.default_showMessageBar = 0\n");
    ASSERT_TRUE(p.started());
    p.frames(20);
    p.check("1024x768 instruments");
    EXPECT_TRUE(p.failures.empty()) << p.report();
}

// The message bar with a balloon round and in landing training, as a new pilot shows it alone
// and with every instrument: the round's score box stands on the bar, not under it, and neither
// the bar nor the score box covers the model at its start, in the middle of the view.
TEST(LayoutCheck, TheMessageBarBesideTheScoreAndTheModel) {
    const std::string barAlone = "options.default_showMessageBar = 1\n";
    for (const windowSize& size : sizes)
        for (const std::string& shown : {barAlone, std::string(allInstruments)}) {
            const std::string screen = sizeName(size) + (shown == barAlone ? " message bar" : " every instrument");
            layoutProgram p(size, shown);
            ASSERT_TRUE(p.started());
            zarnModelHost::current().setCompetitionMode(1);
            p.frames(350);  // past the countdown: the round runs and the score shows
            simDrawTrace trace = tracedFrame();
            bool score = false;
            for (const auto& i : trace.items) score = score || (i.what == simDrawTrace::panel && i.owner == "score of pilot 1");
            EXPECT_TRUE(score) << screen;
            p.check(screen + ", a balloon round");
            zarnModelHost::current().setCompetitionMode(0);
            p.frames(20);
            zarnModelHost::current().setTrainingMode(4);
            p.frames(60);
            p.check(screen + ", landing training");
            zarnModelHost::current().setTrainingMode(0);
            p.frames(20);
            EXPECT_TRUE(p.failures.empty()) << p.report();
        }
}

// The bomb drop's "Target" indicator, for targets all round behind the pilot (the host's
// target message sets each), with every instrument: it keeps off the instruments and toolbars
// at the window's edges, beside them at the target's height.
TEST(LayoutCheck, TheBombTargetIndicatorKeepsOffTheInstruments) {
    for (const windowSize& size : sizes) {
        layoutProgram p(size, allInstruments);
        ASSERT_TRUE(p.started());
        zarnModelHost::current().setCompetitionMode(6);
        p.frames(350);  // past the countdown: the round runs
        zarnCompetition* competition = zarnCompetition::current();
        ASSERT_NE(competition, nullptr);
        simCamera* camera = g_scene->cameras.mainCamera;
        ASSERT_NE(camera, nullptr);
        // The camera's look vector points from the eye away from what it looks at: targets along
        // it lie behind the pilot.
        const simVector3 eye = camera->getPosition(), look = camera->getLookVector();
        const float heading = std::atan2(look.x, look.z);
        int shown = 0, besideAnInstrument = 0;
        for (float distance : {150.0f, 400.0f, 1000.0f, 2500.0f})
            for (int degrees = -75; degrees <= 75; degrees += 15) {
                const float a = heading + float(degrees) * float(M_PI) / 180;
                const float target[3] = {eye.x + distance * std::sin(a), 0.5f, eye.z + distance * std::cos(a)};
                competition->setBombTarget(target);
                simDrawTrace trace = tracedFrame();
                for (const auto& i : trace.items)
                    if (i.what == simDrawTrace::text && i.content == "Target") {
                        ++shown;
                        // The edge's place is 25 pixels in from the side (3 at least).
                        if (i.x0 > 28 + 1 && i.x1 < float(size.width) - 3 - 1) ++besideAnInstrument;
                    }
                p.check(sizeName(size) + " bomb target " + std::to_string(int(distance)) + " behind at " +
                        std::to_string(degrees) + " degrees");
            }
        EXPECT_GT(shown, 0) << sizeName(size) << ": no target was drawn";
        EXPECT_TRUE(p.failures.empty()) << p.report();
        // In the small window the instruments fill the edges: the check reached the fault.
        if (size.width < 1024) EXPECT_GT(besideAnInstrument, 0) << "no target came beside an instrument";
    }
}

// Messages longer than the window, as the program writes them (a session list that cannot be
// reached, a file that cannot be read with its long path), in the log over the view and in the
// message bar: every line lies inside the window, the bar's lines inside the bar.
TEST(LayoutCheck, LongMessagesInTheLogAndTheMessageBar) {
    const std::string path = "/home/pilot/Documents/CorvaneSim/Recordings/club evenings/autumn/"
                             "a very long name for a recording of the last flight of the season.vxr";
    const char* const lines[] = {
        "Internet sessions cannot be listed or announced: the master server at 127.0.0.1 did not answer in time, "
        "so only the sessions of the local network are shown",
        "The recording could not be loaded (the header ends early or holds an impossible count): ",
        "Short line"};
    for (const windowSize& size : sizes) {
        layoutProgram p(size);
        ASSERT_TRUE(p.started());
        for (int kind = 0; kind < 3; ++kind)
            g_application->addMessage(simMessageLogEntry(lines[kind] + std::string(kind == 1 ? path : ""), kind));
        p.frames(10);
        p.check(sizeName(size) + " long messages in the log");
        g_zarnOptions->default_showMessageBar = true;
        p.frames(20);
        p.check(sizeName(size) + " long messages in the message bar");
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

TEST(LayoutCheck, TrainingAndCompetitionModes) {
    for (const windowSize& size : sizes) {
        layoutProgram p(size, sixInstruments);
        ASSERT_TRUE(p.started());
        for (int mode = 1; mode <= 4; ++mode) {
            zarnModelHost::current().setTrainingMode(mode);
            p.frames(60);
            p.check(sizeName(size) + " training mode " + std::to_string(mode));
            zarnModelHost::current().setTrainingMode(0);
            p.frames(20);
        }
        auto checkCompetition = [&](const std::string& screen) {
            for (const std::string& f : layoutCheck::check(screen))
                // In the smallest window no band as high as the message log runs clear of the
                // instruments of the left column: the log may meet the flight information there.
                if (!(size.width < 1024 && f.find("'overlay'") != std::string::npos &&
                      f.find("'gui_menu_view_flightInfo'") != std::string::npos))
                    p.failures.push_back(f);
        };
        for (int mode = 1; mode <= 6; ++mode) {
            zarnModelHost::current().setCompetitionMode(mode);
            p.frames(350);  // past the countdown: the round runs and the score shows
            checkCompetition(sizeName(size) + " competition mode " + std::to_string(mode));
            zarnModelHost::current().setCompetitionMode(0);
            p.frames(20);
        }
        // Spot landing starts the model in the air; with the throttle closed it comes down and
        // the round ends with the scoreboard.
        zarnModelHost::current().setCompetitionMode(5);
        for (int guard = 0; guard < 40 && !g_guiManager->getElement("dialog_scoreboard"); ++guard) p.frames(50);
        ASSERT_NE(g_guiManager->getElement("dialog_scoreboard"), nullptr);
        p.frames(30);
        checkCompetition(sizeName(size) + " competition mode 5, the scoreboard");
        zarnModelHost::current().setCompetitionMode(0);
        p.frames(20);
        // A round paused with the pilot's Pause key: the pause notice and the round's clock (every
        // timed mode's toolbar has the same place) are both readable, and a click on the notice
        // continues the round.
        zarnModelHost::current().setCompetitionMode(1);
        p.frames(350);
        for (int state : {1, 2}) {
            simInputEvent e;
            e.type = simInputEvent::key;
            e.code = 19;
            e.keyState = state;
            g_input->postEvent(e);
        }
        p.frames(10);
        EXPECT_NE(g_guiManager->getElement("unpauseButton"), nullptr);
        checkCompetition(sizeName(size) + " competition mode 1, paused");
        screenMouse mouse([&p](int n) { p.frames(n); });
        EXPECT_TRUE(mouse.clickOn("unpauseButton"));
        p.frames(10);
        EXPECT_FALSE(p.session->app->isPaused());
        zarnModelHost::current().setCompetitionMode(0);
        p.frames(20);
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

TEST(LayoutCheck, RecorderPanel) {
    for (const windowSize& size : sizes) {
        layoutProgram p(size, sixInstruments);
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_open", {}));
        p.frames(60);
        p.check(sizeName(size) + " recorder panel");
        // The tooltip of a button of the top row, shown as the mouse rests on it: in the middle
        // of the panel and at its right end (where the tooltip turns to the left).
        for (const char* name : {"flightRecorder_play", "flightRecorder_load"}) {
            simGuiElement* button = g_guiManager->getElement(name);
            ASSERT_NE(button, nullptr) << name;
            moveMouseTo(button->getX() + button->getWidth() / 2, button->getY() + button->getHeight() / 2);
            p.frames(160);  // rested for more than a second, and faded in
            ASSERT_EQ(g_guiManager->tooltipText, button->tooltipText) << name;
            p.check(sizeName(size) + " recorder panel, tooltip of " + name);
            moveMouseTo(2, size.height / 2);
            p.frames(30);
        }
        // The save and load dialogs, opened by the panel's buttons after a short recording: the
        // save dialog with the recordings saved before, the load dialog with the one saved now.
        screenMouse mouse([&p](int n) { p.frames(n); });
        // The colour and the speed drop-downs, each opened and closed by its box: the knobs of
        // their sliders, which stand out above their tracks, cover neither the row above nor
        // the progress bar.
        for (const char* box : {"flightRecorder_colour", "flightRecorder_speed"}) {
            ASSERT_TRUE(mouse.clickOn(box)) << box;
            p.frames(30);
            ASSERT_TRUE(g_guiManager->getElement(std::string(box) == "flightRecorder_colour" ? "flightRecorder_colour_B"
                                                                                        : "flightRecorder_slider_speed")
                            ->isVisible())
                << box;
            p.check(sizeName(size) + " recorder panel, the drop-down of " + box);
            ASSERT_TRUE(mouse.clickOn(box)) << box;
            p.frames(30);
        }
        moveMouseTo(2, size.height / 2);
        p.frames(30);
        ASSERT_TRUE(mouse.clickOn("flightRecorder_record"));
        p.frames(100);
        ASSERT_TRUE(mouse.clickOn("flightRecorder_stop"));
        // The pilot rests on Save until its tooltip shows, then clicks it: the tooltip goes
        // with the pointer's button, under the dialog it opens.
        simGuiElement* save = g_guiManager->getElement("flightRecorder_save");
        ASSERT_NE(save, nullptr);
        moveMouseTo(save->getX() + save->getWidth() / 2, save->getY() + save->getHeight() / 2);
        p.frames(160);
        ASSERT_EQ(g_guiManager->tooltipText, save->tooltipText);
        ASSERT_TRUE(mouse.clickOn(save));
        p.frames(30);
        ASSERT_NE(g_guiManager->getElement("dialog_saveRecording"), nullptr);
        p.check(sizeName(size) + " recorder, save dialog");
        simGuiElement* fileName = g_guiManager->getElement("edit_filename");
        ASSERT_NE(fileName, nullptr);
        fileName->setText("Layout flight " + sizeName(size));
        ASSERT_TRUE(mouse.clickOn("button_saveRecording_save"));
        p.frames(30);
        ASSERT_EQ(g_guiManager->getElement("dialog_saveRecording"), nullptr);
        ASSERT_TRUE(mouse.clickOn("flightRecorder_load"));
        p.frames(30);
        ASSERT_NE(g_guiManager->getElement("dialog_loadRecording"), nullptr);
        p.check(sizeName(size) + " recorder, load dialog");
        // Delete on the recording chosen there asks first.
        ASSERT_TRUE(mouse.clickOn("button_loadRecording_delete"));
        p.frames(30);
        ASSERT_NE(g_guiManager->getElement("messageBox_dialog"), nullptr);
        p.check(sizeName(size) + " recorder, load dialog, the delete question");
        ASSERT_TRUE(mouse.clickOn("messageBox_buttonB"));
        ASSERT_TRUE(mouse.clickOn("button_loadRecording_cancel"));
        p.frames(10);
        // The panel minimised from the menu, then opened again.
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_minimise", {}));
        p.frames(30);
        ASSERT_EQ(g_flightRecorder->panelState, int(vxFlightRecorder::minimised));
        p.check(sizeName(size) + " recorder panel minimised");
        // It leaves a bar whose button, clicked, brings the panel back.
        simGuiElement* restore = g_guiManager->getElement("flightRecorder_restore");
        ASSERT_NE(restore, nullptr);
        ASSERT_TRUE(restore->isVisible());
        EXPECT_GT(restore->getAlpha(), 0.99f);
        ASSERT_TRUE(mouse.clickOn(restore));
        p.frames(30);
        EXPECT_EQ(g_flightRecorder->panelState, int(vxFlightRecorder::open_));
        EXPECT_FALSE(restore->isVisible());
        EXPECT_TRUE(g_guiManager->getElement("flightRecorder_play")->isVisible());
        moveMouseTo(2, size.height / 2);
        p.frames(30);
        // A balloon round recorded: the round's panels beside the recorder's (in the smallest
        // window the recorder's panel reaches left to x 385, above the round's panels; every
        // timed mode's toolbar has the same size and place).
        zarnModelHost::current().setCompetitionMode(1);
        p.frames(350);
        p.check(sizeName(size) + " recorder panel and a balloon round");
        zarnModelHost::current().setCompetitionMode(0);
        p.frames(20);
        // And a hover training flight (its toolbar is the tallest).
        zarnModelHost::current().setTrainingMode(1);
        p.frames(60);
        p.check(sizeName(size) + " recorder panel and hover training");
        zarnModelHost::current().setTrainingMode(0);
        p.frames(20);
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// The shipped tuition video, started from the tuition-video browser with every instrument shown
// (the transmitter display and the binoculars stay with it, the others step aside while it
// plays): its subtitles, the tuition bar and the instruments.
TEST(LayoutCheck, TuitionVideo) {
    for (const windowSize& size : sizes) {
        layoutProgram p(size, sixInstruments);
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(p.call("func_menu_tuitionVideoBrowser('mainMenuBar', 'gui_menu_training_tuitionVideos')"));
        p.frames(10);
        ASSERT_TRUE(p.call("func_tuitionVideoBrowser_start()"));
        ASSERT_NE(g_flightRecorder, nullptr);
        ASSERT_TRUE(g_flightRecorder->tuitionMode);
        // A subtitle while the tuition bar shows (the mouse just moved), and one after the bar
        // has faded out with the resting mouse pointer.
        p.frames(250);
        moveMouseTo(size.width / 2, size.height / 3);
        p.frames(60);
        ASSERT_TRUE(g_guiManager->getElement("flightRecorder_tuitionMode_dialog")->isVisible());
        p.check(sizeName(size) + " tuition video, bar shown");
        p.frames(400);
        p.check(sizeName(size) + " tuition video, bar faded out");
        // Minimised from the recorder's menu entry, the video goes on under the bar that brings
        // the tuition bar back, and its subtitles stand above that bar.
        ASSERT_TRUE(p.call("flightRecorder_minimise()"));
        p.frames(100);
        ASSERT_TRUE(g_flightRecorder->isPlayingBack());
        p.check(sizeName(size) + " tuition video, minimised to its bar");
        simGuiElement* restoreBar = g_guiManager->getElement("flightRecorder_minimisedBar");
        ASSERT_TRUE(restoreBar && restoreBar->isVisible());
        EXPECT_LE(g_flightRecorder->subtitleBottom, float(restoreBar->getY())) << sizeName(size);
        EXPECT_GT(g_flightRecorder->subtitleBottom, 0) << sizeName(size);
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// The variometer's read-outs: every glyph of its digits (which reaches 0.15 of a cell beyond its
// cell) lies on the face of its read-out window in the shipped art, clear of the window's border
// and the bar's column. The reading the program shows at rest, then (set on the instrument, as
// the recorder's playback sets it) the widest readings: a sign and three digits, five digits, and
// longer ones (100 km and more, a deep negative height, 1000 m/s), which are drawn smaller.
TEST(LayoutCheck, VariometerDigitsOnTheirReadOut) {
    const std::string art = testSupport::readFile(std::string(CORVANE_PROGRAM_DIR) +
                                                  "/resources/textures/variometer/variometer_main.bmp");
    ASSERT_GE(art.size(), 54u + 512u * 512u * 4u);
    auto pixel = [&](int x, int y) {  // 32-bit BMP, rows from the bottom: red, green, blue
        const size_t at = 54 + (size_t(511 - y) * 512 + size_t(x)) * 4;
        return std::to_string(uint8_t(art[at + 2])) + "," + std::to_string(uint8_t(art[at + 1])) + "," +
               std::to_string(uint8_t(art[at]));
    };
    const std::string face = "250,250,245";
    layoutProgram p(sizes[0], "options.default_showVariometer = 1\n");
    ASSERT_TRUE(p.started());
    p.frames(20);
    ASSERT_NE(g_variometer, nullptr);
    struct reading {
        const char* name;
        float heightCm, climbCmPerS;  // both 0: as the program shows it
    };
    const reading readings[] = {{"at rest", 0, 0},
                                {"sign and three digits", -9990, -9990},
                                {"five digits", 1000000, 0},
                                {"six digits (100 km)", 10000000, 0},
                                {"eight digits, the largest", 2e9f, 2e9f},
                                {"a deep negative height with its decimal", -999990, -2e9f},
                                {"a climb of 1000 m/s", 500, 100000}};
    for (const reading& r : readings) {
        if (r.heightCm != 0 || r.climbCmPerS != 0) {
            g_variometer->modelPosition.y = r.heightCm;
            g_variometer->modelVelocity.y = r.climbCmPerS;
        }
        simDrawTrace trace = tracedFrame();
        const float scale = 376.0f / g_variometer->size.x;
        int readouts = 0;
        for (const auto& i : trace.items) {
            if (i.what != simDrawTrace::text || i.owner != "gui_menu_view_variometer" || i.content.empty() ||
                !(std::isdigit(uint8_t(i.content.back()))))
                continue;
            ++readouts;
            // The glyphs' extent: the first cell's left stroke to the last digit's right stroke.
            const float cw = (i.y1 - i.y0) / 2, over = 0.15f * cw;
            const float x0 = (i.x0 - over - g_variometer->position.x) * scale;
            const float x1 = (i.x1 - 0.35f * cw + over - g_variometer->position.x) * scale;
            const float y0 = (i.y0 - over - g_variometer->position.y) * scale;
            const float y1 = (i.y1 + over - g_variometer->position.y) * scale;
            std::string off;
            // Every art pixel a glyph touches.
            for (int y = int(std::floor(y0)); y < y1 && off.empty(); ++y)
                for (int x = int(std::floor(x0)); x < x1 && off.empty(); ++x)
                    if (pixel(x, y) != face) off = "art pixel (" + std::to_string(x) + "," + std::to_string(y) + ") is " + pixel(x, y);
            EXPECT_TRUE(off.empty()) << r.name << ": the digits \"" << i.content << "\" " << layoutCheck::describe({x0, y0, x1, y1})
                                     << " (in the art's pixels) leave their read-out: " << off;
        }
        EXPECT_EQ(readouts, 2) << r.name;
    }
}

// Every menu of the menu bar, opened by a click on its title as the pilot opens it, with the
// instruments shown: its drop-down lies inside the window.
TEST(LayoutCheck, EveryMenuOpened) {
    for (const windowSize& size : sizes) {
        layoutProgram p(size, sixInstruments);
        ASSERT_TRUE(p.started());
        screenMouse mouse([&p](int n) { p.frames(n); });
        simGuiMenuBar* bar = p.session->app->mainMenuBar;
        ASSERT_NE(bar, nullptr);
        int opened = 0;
        for (int i = 0; simGuiMenuBarItem* item = bar->getItem(i); ++i) {
            if (!item->enabled || item->children.empty()) continue;
            const std::vector<float> places = bar->layoutItems();
            mouse.moveTo(int(places[size_t(i)] + item->getWidth() / 2), bar->getY() + 10);
            mouse.click();
            p.frames(40);  // faded in
            ASSERT_TRUE(item->isOpen) << item->text;
            p.check(sizeName(size) + " menu " + item->text);
            ++opened;
            bar->closeAll();
            p.frames(10);
        }
        EXPECT_GE(opened, 8);
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// Choosing the model's start with every instrument shown: the start positions' markers lie
// inside the window, apart, and where a click reaches them; a click on one chooses it.
TEST(LayoutCheck, ModelPositionWithTheInstruments) {
    for (const windowSize& size : sizes) {
        layoutProgram p(size, allInstruments);
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(p.call("func_menu_positionModel('mainMenuBar', 'gui_menu_model_position')"));
        p.frames(30);
        p.check(sizeName(size) + " model position");
        simDrawTrace trace = tracedFrame();
        // Every marker seen: a click on its name makes its spot the model's start (the view then
        // turns to it, and the markers move: each is found again in the frame drawn before).
        // The frames between the moves are drawn, as the choice under the mouse is made as the
        // markers are drawn.
        std::vector<std::string> names;
        for (const auto& i : trace.items)
            if (i.what == simDrawTrace::marker) names.push_back(i.content);
        EXPECT_GE(names.size(), 2u);
        auto drawnFrames = [&p](int n) {
            for (int k = 0; k < n; ++k) {
                p.frames(1);
                g_zarnApplication->redraw();
            }
        };
        for (const std::string& name : names) {
            simDrawTrace now;
            {
                simDrawTraceScope scope(now);
                g_zarnApplication->redraw();
            }
            const simDrawTrace::item* seen = nullptr;
            for (const auto& i : now.items)
                if (i.what == simDrawTrace::marker && i.content == name) seen = &i;
            if (!seen) continue;  // the view turned away from it
            moveMouseTo(int((seen->x0 + seen->x1) / 2), int((seen->y0 + seen->y1) / 2));
            drawnFrames(3);
            clickMouseButton(drawnFrames);
            drawnFrames(3);
            EXPECT_EQ(p.session->app->getStoredStart(0).name, name) << sizeName(size) << ": the click on " << name;
        }
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// Each kind of fault the check looks for beyond texts, planted in what a real screen drew: the
// check names it. A drop-down or tooltip reaching past the window's edge, a tooltip left where
// the pointer is not, markers over each other or under an instrument, a figure's glyphs
// touching or leaving their read-out window.
TEST(LayoutCheck, FindsEachKindOfPlantedFault) {
    layoutProgram p(sizes[0], "options.default_showVariometer = 1\noptions.default_showController = 1\n");
    ASSERT_TRUE(p.started());
    moveMouseTo(2, 300);
    p.frames(30);
    simDrawTrace trace = tracedFrame();
    auto run = [&](const simDrawTrace& t) { return layoutCheck::checkTrace("planted", t, 1024, 768); };
    ASSERT_TRUE(run(trace).empty()) << "the screen itself must pass first:\n" << [&] {
        std::string s;
        for (const std::string& f : run(trace)) s += f + "\n";
        return s;
    }();
    auto firstOf = [&](simDrawTrace::kind what, const std::string& owner = std::string()) -> const simDrawTrace::item* {
        for (const auto& i : trace.items)
            if (i.what == what && (owner.empty() || i.owner == owner) && i.x1 > 0 && i.x0 < 1024) return &i;
        return nullptr;
    };
    const simDrawTrace::item* glyph = firstOf(simDrawTrace::glyph, "gui_menu_view_variometer");
    const simDrawTrace::item* instrument = firstOf(simDrawTrace::panel, "gui_menu_view_controller");
    ASSERT_TRUE(glyph && instrument);
    const simDrawTrace::item* scaleBar = firstOf(simDrawTrace::part, "gui_menu_view_variometer");
    ASSERT_NE(scaleBar, nullptr);
    const simDrawTrace::item& scale = *scaleBar;
    const simDrawTrace::item* climbWindow = firstOf(simDrawTrace::readout, "gui_menu_view_variometer");
    ASSERT_NE(climbWindow, nullptr);
    const simDrawTrace::item& window = *climbWindow;
    auto item = [](simDrawTrace::kind what, const std::string& owner, const std::string& content, float x0, float y0,
                   float x1, float y1) {
        simDrawTrace::item i;
        i.what = what, i.owner = owner, i.content = content, i.x0 = x0, i.y0 = y0, i.x1 = x1, i.y1 = y1;
        return i;
    };
    struct planted {
        const char* name;
        std::vector<simDrawTrace::item> added;
        const char* found;
    };
    // A start position's marker in the open view.
    const simDrawTrace::item m = item(simDrawTrace::marker, "", "default 1", 480, 300, 547, 333);
    // What a picture element draws of a 3-D model (the model screens' preview): its frame, then
    // the model.
    auto inElement = [](simDrawTrace::item i, const void* element) {
        i.object = element;
        return i;
    };
    const simDrawTrace::item& g = *glyph;
    const simDrawTrace::item& c = *instrument;
    // A picture the menu bar draws under its own strip, as a lit dial's notch stands out of it.
    simGuiMenuBar* menuBar = p.session->app->mainMenuBar;
    ASSERT_NE(menuBar, nullptr);
    simDrawTrace::item barPicture = item(simDrawTrace::picture, menuBar->getName(), "picture", 300,
                                         float(menuBar->getY() + menuBar->getHeight() + 10), 360,
                                         float(menuBar->getY() + menuBar->getHeight() + 30));
    barPicture.object = menuBar;
    const planted faults[] = {
        {"a drop-down past the right edge", {item(simDrawTrace::reach, "mainMenuBar", "drop-down Help", 950, 49, 1030, 200)},
         "drop-down Help of 'mainMenuBar' (950,49)-(1030,200) lies outside the window"},
        {"a tooltip's body below the bottom edge", {item(simDrawTrace::reach, "tooltip", "tooltip", 500, 750, 600, 782)},
         "lies outside the window"},
        {"two markers over each other",
         {m, item(simDrawTrace::marker, m.owner, "beside", m.x0 + 5, m.y0 + 5, m.x1 + 5, m.y1 + 5)},
         "overlaps marker \"beside\""},
        {"a marker under an instrument",
         {item(simDrawTrace::marker, m.owner, "under", c.x0 + 10, c.y0 + 10, c.x0 + 60, c.y0 + 40)},
         "which takes its clicks"},
        {"a marker cut by the left edge", {item(simDrawTrace::marker, m.owner, "cut", -20, 400, 40, 430)},
         "marker \"cut\" (-20,400)-(40,430) lies outside the window's room"},
        {"a glyph touching the next", {item(simDrawTrace::glyph, g.owner, "1", g.x1 - 2, g.y0, g.x1 + 2, g.y1)}, "touches glyph"},
        {"a glyph off its read-out", {item(simDrawTrace::glyph, g.owner, "7", g.x0, g.y0 - 60, g.x1, g.y1 - 60)},
         "lies outside its read-out windows"},
        {"a picture of the menu bar below it, announced nowhere", {barPicture}, "reaches outside its element"},
        {"a glyph on the variometer's scale bar",
         {item(simDrawTrace::glyph, g.owner, "8", scale.x1 - 3, scale.y0 + 50, scale.x1 + 10, scale.y0 + 80)},
         "touches its scale bar"},
        {"a unit written across the frame of its read-out window",
         {item(simDrawTrace::text, g.owner, "m/s", window.x1 - 30, window.y0 - 8, window.x1 - 8, window.y0 + 6)},
         "crosses the border of its read-out window 'climb'"},
        {"an instrument's caption over the model its inset draws",
         {item(simDrawTrace::picture, c.owner, "model inset", c.x0 + 3, c.y0 + 3, c.x1 - 3, c.y1 - 3),
          item(simDrawTrace::text, c.owner, "Caption", c.x0 + 20, c.y1 - 30, c.x0 + 90, c.y1 - 16)},
         "text \"Caption\" of 'gui_menu_view_controller'"},
        {"a preview's model past its frame's edge",
         {inElement(item(simDrawTrace::view, "image_aircraftPreview", "preview", 302, 94, 738, 340), &trace),
          inElement(item(simDrawTrace::model, "image_aircraftPreview", "pittsSpecial", 290, 150, 700, 300), &trace)},
         "model \"pittsSpecial\" (290,150)-(700,300) drawn by 'image_aircraftPreview' is cut by the edge of its picture"},
        {"an instrument's model past its inset",
         {inElement(item(simDrawTrace::view, c.owner, "binocular inset", c.x0 + 3, c.y0 + 3, c.x1 - 3, c.y1 - 20), &c),
          inElement(item(simDrawTrace::model, c.owner, "pittsSpecial", c.x0 + 40, c.y0 - 12, c.x1 - 40, c.y1 - 40), &c)},
         "model \"pittsSpecial\""},
        {"a bar over an instrument's close button, clear of its body",
         {item(simDrawTrace::panel, "planted bar", "planted bar", c.x1 - 60, c.y0 - 25, c.x1 + 10, c.y0 - 2)},
         "the close button of 'gui_menu_view_controller'"},
        {"an instrument past the window's right edge",
         {item(simDrawTrace::panel, "planted instrument", "planted instrument", 980, 300, 1100, 400)},
         "instrument 'planted instrument' (980,300)-(1100,400) lies outside the window"},
        {"a score box under an instrument",
         {item(simDrawTrace::panel, "score of pilot 1", "score of pilot 1", c.x0 + 20, c.y0 - 16, c.x0 + 145, c.y0 + 16)},
         "covers 'score of pilot 1'"},
        {"a message over the view past the window's right edge",
         {item(simDrawTrace::text, "overlay", "Internet sessions cannot be listed or a", 15, 600, 1060, 614)},
         "text \"Internet sessions cannot be listed or a\" of 'overlay' (15,600)-(1060,614) lies outside the window"},
    };
    for (const planted& f : faults) {
        simDrawTrace changed = trace;
        changed.items.insert(changed.items.end(), f.added.begin(), f.added.end());
        const std::vector<std::string> found = run(changed);
        std::string all;
        for (const std::string& s : found) all += s + "\n";
        EXPECT_NE(all.find(f.found), std::string::npos) << f.name << ":\n" << all;
    }

    // A tooltip drawn in full while the pointer rests where no element has it.
    simDrawTrace withTooltip = trace;
    withTooltip.items.push_back(item(simDrawTrace::reach, "tooltip", "tooltip", 400, 400, 520, 432));
    const std::string text = g_guiManager->tooltipText;
    const float alpha = g_guiManager->lastTooltipAlpha;
    g_guiManager->tooltipText = "Left behind";
    g_guiManager->lastTooltipAlpha = 1;
    std::string all;
    for (const std::string& s : run(withTooltip)) all += s + "\n";
    g_guiManager->tooltipText = text;
    g_guiManager->lastTooltipAlpha = alpha;
    EXPECT_NE(all.find("the tooltip \"Left behind\""), std::string::npos) << all;
}

// The rules on what an instrument or a control shows, each found as it is planted in the
// running program, and gone when it is taken back: an instrument whose body frame is drawn from
// art with a see-through face (the digits' art for the binoculars' frame), a slider of the
// recorder's colour drop-down moved up under the row above so that its knob covers that row's
// slider, and a drop-down list showing an item too long for its face, under its button.
TEST(LayoutCheck, FindsASeeThroughInstrumentAKnobOverARowAndATextUnderItsButton) {
    layoutProgram p(sizes[0], "options.default_showBinoculars = 1\n");
    ASSERT_TRUE(p.started());
    moveMouseTo(2, 300);
    p.frames(30);
    auto found = [](const std::string& screen, const std::string& what) {
        std::string all;
        for (const std::string& f : layoutCheck::check(screen)) all += f + "\n";
        return all.find(what) != std::string::npos ? std::string() : all.empty() ? std::string("nothing") : all;
    };
    ASSERT_TRUE(layoutCheck::check("as built").empty());
    ASSERT_NE(g_binoculars, nullptr);
    simTexture* frame = g_binoculars->frameTexture;
    g_binoculars->frameTexture = g_binoculars->digitsTexture;
    EXPECT_EQ(found("planted see-through frame", "the instrument 'gui_menu_view_binoculars'"), "");
    EXPECT_EQ(found("planted see-through frame", "is see-through"), "");
    g_binoculars->frameTexture = frame;
    EXPECT_TRUE(layoutCheck::check("frame taken back").empty());

    ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_open", {}));
    p.frames(60);
    screenMouse mouse([&p](int n) { p.frames(n); });
    ASSERT_TRUE(mouse.clickOn("flightRecorder_colour"));
    moveMouseTo(2, 300);
    p.frames(30);
    ASSERT_TRUE(layoutCheck::check("colour drop-down as built").empty());
    simGuiElement* green = g_guiManager->getElement("flightRecorder_colour_G");
    ASSERT_NE(green, nullptr);
    green->y -= 6;  // counts from the dialog as it was made
    EXPECT_EQ(found("planted knob over the row above", "the knob of 'flightRecorder_colour_G'"), "");
    EXPECT_EQ(found("planted knob over the row above", "covers 'flightRecorder_colour_R'"), "");
    green->y += 6;
    EXPECT_TRUE(layoutCheck::check("slider taken back").empty());
    ASSERT_TRUE(mouse.clickOn("flightRecorder_colour"));
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_close", {}));
    p.frames(30);

    zarnModelHost::current().setCompetitionMode(1);
    p.frames(350);
    auto* difficulty = dynamic_cast<simGuiComboBox*>(g_guiManager->getElement("combo_difficulty"));
    ASSERT_NE(difficulty, nullptr);
    ASSERT_TRUE(layoutCheck::check("balloon toolbar as built").empty());
    const int chosen = int(difficulty->getValue());
    difficulty->addItem("Balloons for the seasoned pilot", false, nullptr, 0);
    difficulty->selectItem("Balloons for the seasoned pilot", false);
    EXPECT_EQ(found("planted long item", "text \"Balloons for the seasoned pilot\""), "");
    EXPECT_EQ(found("planted long item", "of 'combo_difficulty' runs under its drop-down button"), "");
    difficulty->setValue(float(chosen));
    EXPECT_TRUE(layoutCheck::check("item taken back").empty());
}

// The check fails when a label grows by 20 characters and when an element is moved onto another.
TEST(LayoutCheck, FindsALongerLabelAndAMovedElement) {
    layoutProgram p(sizes[0]);
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.call("func_menu_yourControls('mainMenuBar', 'gui_menu_system_yourControls')"));
    p.frames(30);
    ASSERT_TRUE(layoutCheck::check("as built").empty()) << "the screen itself must pass first";

    simGuiElement* label = g_guiManager->getElement("label_newProfile");
    ASSERT_NE(label, nullptr);
    const std::string text = label->getText();
    label->setText(text + "12345678901234567890");
    std::vector<std::string> found = layoutCheck::check("longer label");
    label->setText(text);
    ASSERT_FALSE(found.empty());
    EXPECT_NE(found[0].find("label_newProfile"), std::string::npos) << found[0];
    std::printf("%s\n", found[0].c_str());

    simGuiElement* ok = g_guiManager->getElement("button_ok");
    simGuiElement* cancel = g_guiManager->getElement("button_cancel");
    ASSERT_TRUE(ok && cancel);
    const int x = ok->x;
    ok->x = cancel->x + 10;  // both count from the dialog as it was made
    found = layoutCheck::check("moved button");
    ok->x = x;
    ASSERT_FALSE(found.empty());
    EXPECT_NE(found[0].find("button_ok"), std::string::npos) << found[0];
    std::printf("%s\n", found[0].c_str());
}

// Instruments placed off the window in the options, and a language text longer than its box, in
// the smallest window: the program brings the instruments back inside and the check still runs
// and names the long text.
TEST(LayoutCheck, BadPlacesAndLongTextsInTheSmallestWindow) {
    layoutProgram p(sizes[1], "options.default_showVariometer = 1\noptions.default_variometer_dockPosition = 0\n"
                              "options.default_variometer_position = { 5000,-300 }\n"
                              "options.default_showWindCompass = 1\noptions.default_windCompass_dockPosition = 0\n"
                              "options.default_windCompass_position = { -900,9000 }\n");
    ASSERT_TRUE(p.started());
    p.frames(10);
    p.check("800x600 instruments placed off the window");
    EXPECT_TRUE(p.failures.empty()) << p.report();

    ASSERT_TRUE(p.call("currentLanguage = currentLanguage or {} "
                       "currentLanguage.yourControls_copy = 'Copy the selected profile into your own folder'"));
    ASSERT_TRUE(p.call("func_menu_yourControls('mainMenuBar', 'gui_menu_system_yourControls')"));
    p.frames(30);
    const std::vector<std::string> found = layoutCheck::check("800x600 long language text");
    ASSERT_FALSE(found.empty());
    EXPECT_NE(found[0].find("label_copyProfile"), std::string::npos) << found[0];
}

namespace {

// Clicks a menu bar's entry by the path of its texts, as the pilot does: the title, then each
// entry of the drop-downs, each found where the frame drawn before shows it.
bool clickMenuPath(layoutProgram& p, screenMouse& mouse, const std::vector<std::string>& path) {
    simGuiMenuBar* bar = p.session->app->mainMenuBar;
    if (!bar || path.empty()) return false;
    for (int i = 0; simGuiMenuBarItem* item = bar->getItem(i); ++i) {
        if (item->text != path[0]) continue;
        const std::vector<float> places = bar->layoutItems();
        mouse.moveTo(int(places[size_t(i)] + item->getWidth() / 2), bar->getY() + 10);
        mouse.click();
        p.frames(40);
        for (size_t step = 1; step < path.size(); ++step) {
            const simDrawTrace trace = tracedFrame();
            const simDrawTrace::item* entry = nullptr;
            for (const auto& t : trace.items)
                if (t.what == simDrawTrace::text && t.content == path[step]) entry = &t;
            if (!entry) return false;
            mouse.moveTo(int((entry->x0 + entry->x1) / 2), int((entry->y0 + entry->y1) / 2));
            p.frames(5);
            mouse.click();
            p.frames(step + 1 < path.size() ? 40 : 1);
        }
        return true;
    }
    return false;
}

}  // namespace

// The weather screen opened from the menu as the pilot opens it: its first frames, with the
// pointer resting where it clicked the menu's entry, and after.
TEST(LayoutCheck, WeatherScreenAsItOpens) {
    for (const windowSize& size : sizes) {
        layoutProgram p(size);
        ASSERT_TRUE(p.started());
        screenMouse mouse([&p](int n) { p.frames(n); });
        ASSERT_TRUE(clickMenuPath(p, mouse, {"Flying site", "Weather", "Change weather"}));
        ASSERT_NE(g_guiManager->getElement("dialogSetupWeather"), nullptr);
        for (int frame : {0, 1, 5, 20}) {
            p.frames(frame);
            p.check(sizeName(size) + " weather, opened from the menu, frame " + std::to_string(frame));
        }
        // The pointer moved onto a dial lights it, its highlight standing out of the rim.
        simGuiElement* wheel = g_guiManager->getElement("wheel_turbulence");
        ASSERT_NE(wheel, nullptr);
        mouse.moveTo(wheel->getX() + wheel->getWidth() / 2, wheel->getY() + wheel->getHeight() / 2);
        p.frames(20);
        p.check(sizeName(size) + " weather, the pointer on a dial");
        bool lit = false;
        for (const auto& i : tracedFrame().items) lit = lit || (i.what == simDrawTrace::reach && i.content == "notch highlight");
        EXPECT_TRUE(lit) << sizeName(size);
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// The model editor's attributes pointed at one after the other, as the pilot reads them: the box
// under the list shows the whole description of the attribute under the pointer (or a scroll bar
// to reach the rest of it).
TEST(LayoutCheck, ModelEditorDescribesThePointedAttribute) {
    for (const windowSize& size : sizes) {
        layoutProgram p(size);
        ASSERT_TRUE(p.started());
        screenMouse mouse([&p](int n) { p.frames(n); });
        ASSERT_TRUE(p.call("func_menu_editAircraft('mainMenuBar', 'gui_menu_model_edit')"));
        p.frames(30);
        ASSERT_NE(g_guiManager->getElement("text_editAircraft_tooltip"), nullptr);
        int pointed = 0;
        for (int tab = 0; tab < 20; ++tab) {
            simGuiElement* header = g_guiManager->getElement("headerCheckbox_" + std::to_string(tab));
            if (!header) break;
            EXPECT_TRUE(mouse.clickOn(header));
            p.frames(10);
            // Every attribute of the page that describes itself there.
            std::vector<simGuiElement*> rows;
            for (simGuiElement* e : g_guiManager->getDrawList())
                if (!e->isQueued() && e->isVisible() && e->tooltipTarget == "text_editAircraft_tooltip" &&
                    e->getTypeName() == "simGuiLabel")
                    rows.push_back(e);
            for (size_t i = 0; i < rows.size(); ++i) {
                mouse.moveTo(rows[i]->getX() + rows[i]->getWidth() / 2, rows[i]->getY() + rows[i]->getHeight() / 2);
                p.frames(10);
                // The element under the pointer gives the box its description as it is drawn, after
                // the box: the frame after that shows it.
                g_zarnApplication->redraw();
                p.check(sizeName(size) + " Edit model, page " + std::to_string(tab) + ", pointing at \"" + rows[i]->getText() +
                        "\"");
                ++pointed;
            }
        }
        EXPECT_GE(pointed, 6);
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// The text box rules, planted on a real screen: a box whose text runs below it with no scroll bar
// to reach it, and an element under the pointer whose description its box does not show.
TEST(LayoutCheck, FindsACutTextBoxAndAPointedDescriptionNotShown) {
    layoutProgram p(sizes[0]);
    ASSERT_TRUE(p.started());
    moveMouseTo(2, 300);
    p.frames(30);
    ASSERT_TRUE(layoutCheck::check("as built").empty()) << "the screen itself must pass first";
    auto* box = new simGuiTextBox("planted_description", 300, 300, 200, 30, "simGuiFontId_main",
                                  "Three sentences that the box wraps into more lines than its height shows.", "left");
    auto* label = new simGuiLabel("planted_attribute", 0, 290, 60, 20, "simGuiFontId_main", "Weight", "left");
    label->setTooltip("Weight:\nThe model ready to fly", "planted_description");
    // The frame traced as the box is drawn without its scroll bar and before the label has given
    // it the description.
    simDrawTrace trace;
    auto run = [&] {
        std::string all;
        for (const std::string& s : layoutCheck::checkTrace("planted", trace, 1024, 768)) all += s + "\n";
        return all;
    };
    const std::string found = run();
    EXPECT_NE(found.find("the text box 'planted_description' (300,300)-(500,330) shows 1 of the 3 lines"), std::string::npos) << found;
    EXPECT_NE(found.find("offers no scroll bar"), std::string::npos) << found;
    EXPECT_NE(found.find("the description of 'planted_attribute' under the pointer shows 0 of its 2 lines"), std::string::npos)
        << found;
    box->safeDelete();
    label->safeDelete();
    p.frames(5);
}

// The variometer's figures clear of its scale bar, at both window sizes, at rest and at the
// widest heights (as the recorder's playback sets them on the instrument).
TEST(LayoutCheck, VariometerFiguresClearOfTheScaleBar) {
    struct reading {
        const char* name;
        float heightCm, climbCmPerS;
    };
    const reading readings[] = {{"a sinking glider low down", 20, -250},
                                {"a negative height", -9990, -9990},
                                {"five digits", 8888800, 0},
                                {"a climb of 10 m/s at 500 m", 50000, 1000}};
    for (const windowSize& size : sizes) {
        layoutProgram p(size, "options.default_showVariometer = 1\n");
        ASSERT_TRUE(p.started());
        p.frames(20);
        ASSERT_NE(g_variometer, nullptr);
        p.check(sizeName(size) + " variometer at rest");
        for (const reading& r : readings) {
            g_variometer->modelPosition.y = r.heightCm;
            g_variometer->modelVelocity.y = r.climbCmPerS;
            p.check(sizeName(size) + " variometer, " + r.name);
        }
        bool scaleBar = false;
        for (const auto& i : tracedFrame().items) scaleBar = scaleBar || (i.what == simDrawTrace::part && i.content == "scale bar");
        EXPECT_TRUE(scaleBar) << sizeName(size);
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// The recorder's tooltips as a pilot leaves them, every frame drawn as the program draws it:
// rested on a button until its tooltip shows, then the pointer quickly off the panel, onto the
// next button, out of the window over its edge (the last move the window reports lies on the
// button), and a click on a button that opens a dialog. No tooltip stays where its button is
// not under the pointer. The pointer moves as the window reports it.
TEST(LayoutCheck, RecorderTooltipsAsThePilotMovesOn) {
    for (const windowSize& size : sizes) {
        layoutProgram p(size);
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_open", {}));
        p.frames(60);
        auto drawnFrames = [&](int n) {
            for (int i = 0; i < n; ++i) p.session->frame(true);
        };
        auto windowMove = [](int x, int y) {
            platformEvents::post({g_zarnApplication->getWindow(), pmMouseMove, 0, pm::makeLong(x, y)});
        };
        auto middleOf = [](const char* name, int& x, int& y) {
            simGuiElement* e = g_guiManager->getElement(name);
            ASSERT_NE(e, nullptr) << name;
            x = e->getX() + e->getWidth() / 2, y = e->getY() + e->getHeight() / 2;
        };
        auto restOn = [&](const char* name) {
            int x = 0, y = 0;
            middleOf(name, x, y);
            windowMove(x, y);
            p.frames(130);  // more than a second
            drawnFrames(30);  // and faded in
            ASSERT_EQ(g_guiManager->tooltipText, g_guiManager->getElement(name)->tooltipText) << name;
            ASSERT_GE(g_guiManager->lastTooltipAlpha, 1.0f) << name;
        };
        const std::string at = sizeName(size) + " recorder tooltip";
        // Quickly off the panel, into the view.
        restOn("flightRecorder_play");
        windowMove(size.width / 2, size.height / 2);
        drawnFrames(30);
        p.check(at + " of Play, the pointer moved off the panel");
        // Onto the next button, resting there less than the tooltip's second.
        restOn("flightRecorder_play");
        int x = 0, y = 0;
        middleOf("flightRecorder_stop", x, y);
        windowMove(x, y);
        drawnFrames(30);
        p.check(at + " of Play, the pointer moved onto Stop");
        // Out over the window's right edge from the last button of the row: the window's last
        // move lies on the button, then the pointer has left.
        restOn("flightRecorder_load");
        simGuiElement* load = g_guiManager->getElement("flightRecorder_load");
        windowMove(load->getX() + load->getWidth() - 3, load->getY() + load->getHeight() / 2);
        drawnFrames(2);
        platformEvents::post({g_zarnApplication->getWindow(), pmMouseLeave, 0, 0});
        p.frames(130);  // as long as the pointer rests outside
        drawnFrames(30);
        p.check(at + " of Load, the pointer gone over the window's edge");
        // Back in the window, resting on Load, and a click on it: the load dialog opens.
        restOn("flightRecorder_load");
        screenMouse mouse([&](int n) { drawnFrames(n); });
        ASSERT_TRUE(mouse.clickOn("flightRecorder_load"));
        drawnFrames(30);
        ASSERT_NE(g_guiManager->getElement("dialog_loadRecording"), nullptr);
        p.check(at + " of Load, clicked: the load dialog");
        ASSERT_TRUE(mouse.clickOn("button_loadRecording_cancel"));
        drawnFrames(10);
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// The recorder panel as built passes; a button moved to the panel's edge and the speed box
// made as narrow as its figure are found.
TEST(LayoutCheck, FindsAButtonAtThePanelsEdgeAndACrammedFigure) {
    layoutProgram p(sizes[0], sixInstruments);
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_open", {}));
    p.frames(60);
    moveMouseTo(2, 400);
    p.frames(30);
    ASSERT_TRUE(layoutCheck::check("as built").empty()) << "the panel itself must pass first";

    struct planted {
        const char* element;
        int simGuiElement::*field;
        std::function<int(simGuiElement*, simGuiElement*)> value;  // from the element and its panel
        const char* found;
    };
    const planted faults[] = {
        {"flightRecorder_load", &simGuiElement::x, [](simGuiElement* e, simGuiElement* d) { return d->getWidth() - e->getWidth(); },
         "picture of 'flightRecorder_load'"},
        {"flightRecorder_fly", &simGuiElement::x, [](simGuiElement*, simGuiElement*) { return 0; },
         "picture of 'flightRecorder_fly'"},
        {"flightRecorder_speed", &simGuiElement::width, [](simGuiElement*, simGuiElement*) { return 20; },
         "text \"1.0\""},
    };
    simGuiElement* panel = g_guiManager->getElement("flightRecorderDialog");
    ASSERT_NE(panel, nullptr);
    for (const planted& f : faults) {
        simGuiElement* e = g_guiManager->getElement(f.element);
        ASSERT_NE(e, nullptr) << f.element;
        const int was = e->*(f.field);
        e->*(f.field) = f.value(e, panel);
        const std::vector<std::string> found = layoutCheck::check(std::string("planted at ") + f.element);
        e->*(f.field) = was;
        std::string all;
        for (const std::string& s : found) all += s + "\n";
        EXPECT_NE(all.find(f.found), std::string::npos) << f.element << ":\n" << all;
    }

    // The tooltip drawn in full once the pointer has left the window.
    simGuiElement* load = g_guiManager->getElement("flightRecorder_load");
    moveMouseTo(load->getX() + load->getWidth() / 2, load->getY() + load->getHeight() / 2);
    p.frames(160);
    ASSERT_EQ(g_guiManager->tooltipText, load->tooltipText);
    simDrawTrace trace = tracedFrame();
    g_input->mouse->overWindow = false;
    std::string all;
    for (const std::string& s : layoutCheck::checkTrace("planted", trace, 1024, 768)) all += s + "\n";
    g_input->mouse->overWindow = true;
    EXPECT_NE(all.find("stays while the pointer is off the window"), std::string::npos) << all;
}

// The helicopter's modes, with the helicopter chosen as the pilot's model in the options as the
// select-model screen stores it: hover and autorotation training, and the precise-autorotation
// competition through to the round's scoreboard, with every instrument shown. Then a new
// pilot's screen (no instrument) with the recorder's panel open, which the toolbars make room
// for. The toolbars, the scoreboard and the instruments keep off each other and off the pilot's
// model at the start of each mode.
TEST(LayoutCheck, HelicopterModes) {
    const std::string helicopter = "options.default_model_1 = { \"kestrelHeli\", \"Default\", \"Default\" }\n";
    auto trainingModes = [](layoutProgram& p, const std::string& screen) {
        for (int mode = 1; mode <= 2; ++mode) {
            zarnModelHost::current().setTrainingMode(mode);
            p.frames(60);
            ASSERT_EQ(zarnModelHost::current().getTrainingMode(), mode);
            p.check(screen + ", training mode " + std::to_string(mode));
            zarnModelHost::current().setTrainingMode(0);
            p.frames(20);
        }
    };
    for (const windowSize& size : sizes) {
        {
            layoutProgram p(size, sixInstruments + helicopter);
            ASSERT_TRUE(p.started());
            ASSERT_NE(zarnModelHost::current().getModel(0), nullptr);
            ASSERT_EQ(zarnModelHost::current().getModel(0)->category, 0) << "the helicopter is flown";
            trainingModes(p, sizeName(size) + " helicopter");
            zarnModelHost::current().setCompetitionMode(4);
            p.frames(350);  // past the countdown: the round runs
            ASSERT_NE(g_guiManager->getElement("combo_startHeight"), nullptr);
            p.check(sizeName(size) + " helicopter, competition mode 4");
            // The model comes down in autorotation and the round ends with the scoreboard, the
            // toolbar still open beside it.
            for (int guard = 0; guard < 60 && !g_guiManager->getElement("dialog_scoreboard"); ++guard) p.frames(50);
            ASSERT_NE(g_guiManager->getElement("dialog_scoreboard"), nullptr);
            p.frames(30);
            p.check(sizeName(size) + " helicopter, competition mode 4, the scoreboard");
            zarnModelHost::current().setCompetitionMode(0);
            p.frames(20);
            EXPECT_TRUE(p.failures.empty()) << p.report();
        }
        {
            // Every instrument and the recorder's panel: in the smallest window no place beside
            // the panel is free of instruments, so the panel makes room for the training's
            // toolbar as the exercise starts, minimised to its bar; brought back, it stays.
            layoutProgram q(size, sixInstruments + helicopter);
            ASSERT_TRUE(q.started());
            ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_open", {}));
            moveMouseTo(2, size.height / 2);
            q.frames(60);
            trainingModes(q, sizeName(size) + " helicopter, every instrument and the recorder's panel");
            EXPECT_TRUE(q.failures.empty()) << q.report();
            const bool roomy = size.width >= 1024;
            EXPECT_EQ(g_flightRecorder->panelState, int(roomy ? vxFlightRecorder::open_ : vxFlightRecorder::minimised));
            if (!roomy) {
                // Brought back during the exercise, the panel stays, the toolbar below it.
                zarnModelHost::current().setTrainingMode(1);
                q.frames(60);
                ASSERT_EQ(g_flightRecorder->panelState, int(vxFlightRecorder::minimised));
                screenMouse mouse([&q](int n) { q.frames(n); });
                ASSERT_TRUE(mouse.clickOn("flightRecorder_restore"));
                q.frames(60);
                EXPECT_EQ(g_flightRecorder->panelState, int(vxFlightRecorder::open_)) << "the pilot's panel stays";
                simGuiElement* panel = g_guiManager->getElement("flightRecorderDialog");
                simGuiElement* toolbar = g_guiManager->getElement("dialog_hoverTraining");
                ASSERT_NE(panel, nullptr);
                ASSERT_NE(toolbar, nullptr);
                EXPECT_GE(toolbar->getY(), panel->getY() + panel->getHeight());
                zarnModelHost::current().setTrainingMode(0);
                q.frames(20);
            }
        }
        layoutProgram p(size, helicopter);
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_open", {}));
        moveMouseTo(2, size.height / 2);
        p.frames(60);
        trainingModes(p, sizeName(size) + " helicopter, the recorder's panel open");
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// The select-model screen's turning preview shows every model the program ships whole, at every
// side it turns to: chosen in the tree as the pilot chooses it, then turned a twelfth of a turn
// at a time (as the preview turns itself), the model lies inside the preview's frame.
TEST(LayoutCheck, EveryModelWholeInTheSelectionPreview) {
    std::vector<std::string> models;
    for (const auto& f :
         std::filesystem::recursive_directory_iterator(std::string(CORVANE_PROGRAM_DIR) + "/resources/objects/aircraft"))
        if (f.path().extension() == ".geo") models.push_back(f.path().stem().string());
    ASSERT_GE(models.size(), 4u);
    for (const windowSize& size : sizes) {
        layoutProgram p(size);
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(p.call("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')"));
        p.frames(30);
        auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("treeAircraft"));
        ASSERT_NE(tree, nullptr);
        int seen = 0;
        for (const std::string& model : models) {
            simGuiTreeViewBoxItem* item = tree->findItem(model);
            ASSERT_NE(item, nullptr) << model;
            tree->setSelectedItem(item, true, true);
            p.frames(60);  // loaded, and the box that asks to wait faded out
            for (int step = 0; step < 12; ++step) {
                aircraftPreviewState.yaw = -0.872639f + step * 3.1415f / 6;
                aircraftPreviewState.rotatedByUser = true;  // held at that side while checked
                simDrawTrace trace = tracedFrame();
                bool drawn = false;
                for (const auto& i : trace.items) drawn = drawn || (i.what == simDrawTrace::model && i.content == model);
                EXPECT_TRUE(drawn) << model << " is not drawn in the preview";
                seen += drawn;
                p.check(sizeName(size) + " Select model, " + model + " turned " + std::to_string(step * 30) + " degrees");
            }
        }
        EXPECT_EQ(seen, int(models.size()) * 12);
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

// The rules on dialogs over panels and on the pilot's model, each shown a planted fault in the
// running program: a centred dialog that is not modal over a floating toolbar, and (in hover
// training with the helicopter) an instrument's panel planted over the model, or over the room
// around it; an aeroplane that hover training does not take is not looked at. Outside the
// training modes the model itself is looked at, not the room around it.
TEST(LayoutCheck, FindsPlantedDialogsOverPanelsAndTheModel) {
    layoutProgram p(sizes[0], "options.default_model_1 = { \"kestrelHeli\", \"Default\", \"Default\" }\n");
    ASSERT_TRUE(p.started());
    zarnModelHost::current().setTrainingMode(1);
    p.frames(60);
    simDrawTrace trace = tracedFrame();
    auto run = [&](const simDrawTrace& t) {
        std::string all;
        for (const std::string& f : layoutCheck::checkTrace("planted", t, 1024, 768)) all += f + "\n";
        return all;
    };
    ASSERT_EQ(run(trace), "") << "the screen itself must pass first";
    const simDrawTrace::item* model = nullptr;
    for (const auto& i : trace.items)
        if (i.what == simDrawTrace::model && i.content == "pilot 1") model = &i;
    ASSERT_NE(model, nullptr) << "the helicopter is traced in the flight view";
    const float span = std::max(model->x1 - model->x0, model->y1 - model->y0);
    struct planted {
        const char* name;
        float x0, y0, x1, y1;
        bool found;
    };
    const planted panels[] = {
        {"an instrument over the model", model->x0 + 2, model->y0 + 2, model->x1 + 100, model->y1 + 100, true},
        {"an instrument just above the model", model->x0, model->y0 - span / 2 - 100, model->x1, model->y0 - span / 2, true},
        {"an instrument well clear of the model", model->x1 + span + 10, model->y0, model->x1 + span + 110, model->y1, false},
    };
    for (const planted& f : panels) {
        simDrawTrace changed = trace;
        simDrawTrace::item panel;
        panel.what = simDrawTrace::panel, panel.owner = "planted instrument", panel.content = panel.owner;
        panel.x0 = f.x0, panel.y0 = f.y0, panel.x1 = f.x1, panel.y1 = f.y1;
        changed.items.push_back(panel);
        const std::string all = run(changed);
        EXPECT_EQ(all.find("lies over the model of pilot 1") != std::string::npos, f.found) << f.name << ":\n" << all;
    }
    // The same trace once the mode is left: no exercise, so the room around the model is free
    // to use, but the model itself is not.
    zarnModelHost::current().setTrainingMode(0);
    p.frames(20);
    for (const planted& f : panels) {
        simDrawTrace changed = trace;
        simDrawTrace::item panel;
        panel.what = simDrawTrace::panel, panel.owner = "planted instrument", panel.content = panel.owner;
        panel.x0 = f.x0, panel.y0 = f.y0, panel.x1 = f.x1, panel.y1 = f.y1;
        changed.items.push_back(panel);
        const bool overTheModel = &f == &panels[0];
        EXPECT_EQ(run(changed).find("lies over the model of pilot 1") != std::string::npos, overTheModel)
            << f.name << ", no exercise";
    }

    // A centred dialog that is not modal over a floating toolbar, made by a script as the
    // screens make them.
    ASSERT_TRUE(p.call("createGuiDialogBox('planted_centred', 0, 0, 300, 300, 'Planted', 'centre', '') "
                       "createGuiDialogBox('planted_toolbar', 400, 300, 200, 100, 'Toolbar', 'floating', '')"));
    p.frames(10);
    std::string all;
    for (const std::string& f : layoutCheck::check("planted dialogs")) all += f + "\n";
    EXPECT_NE(all.find("the centred dialog 'planted_centred'"), std::string::npos) << all;
    EXPECT_NE(all.find("covers the panel 'planted_toolbar'"), std::string::npos) << all;
}

// The rules on what a dialog lays out on its own face and on what a slider writes under its
// track, each found as it is planted in the running program and gone when taken back: the
// flashing box of the switch-on box moved over the box's picture, its Cancel moved off the
// middle, the Setup Controls wizard's list of profiles run into the band of its buttons, and the
// volume's figure written on the slider's end mark.
TEST(LayoutCheck, FindsABoxOverItsPictureAButtonOffCentreAListOverTheDividerAndAFigureOnAnEndMark) {
    layoutProgram p(sizes[1]);
    ASSERT_TRUE(p.started());
    screenMouse mouse([&p](int n) { p.frames(n); });
    auto found = [](const std::string& screen, const std::string& what) {
        std::string all;
        for (const std::string& f : layoutCheck::check(screen)) all += f + "\n";
        return all.find(what) != std::string::npos ? std::string() : all.empty() ? std::string("nothing") : all;
    };
    EXPECT_TRUE(p.call("func_menu_yourTransmitter('mainMenuBar', 'gui_menu_system_yourTransmitter')"));
    p.frames(10);
    ASSERT_TRUE(mouse.clickOn("buttonCalibrate"));
    ASSERT_TRUE(mouse.clickWizard("Calibrate Transmitter", "next"));
    ASSERT_TRUE(mouse.clickWizard("Calibrate Transmitter", "next"));
    p.session->stopTransmitter();
    p.frames(30);
    simGuiElement* box = g_guiManager->getElement("messageBox_dialog_Tx");
    ASSERT_NE(box, nullptr);
    simGuiElement* flasher = g_guiManager->getElementIn(box, "messageBox_flasher");
    simGuiElement* cancel = g_guiManager->getElementIn(box, "messageBox_buttonA");
    ASSERT_TRUE(flasher && cancel);
    ASSERT_EQ(found("the switch-on box", "the switch-on box"), "nothing") << "the box itself must pass first";
    flasher->x -= 40;
    EXPECT_EQ(found("planted box over the picture", "the box of 'messageBox_flasher'"), "");
    EXPECT_EQ(found("planted box over the picture", "cuts across the picture 'messageBox_image'"), "");
    flasher->x += 40;
    cancel->x -= 50;
    EXPECT_EQ(found("planted button off centre", "the buttons of the message box 'messageBox_dialog_Tx'"), "");
    cancel->x += 50;
    EXPECT_TRUE(layoutCheck::check("switch-on box taken back").empty());
    p.session->startTransmitter();
    p.frames(30);
    if (vxWizard* w = g_wizardList->findOpen("Calibrate Transmitter")) w->cancel();
    p.frames(20);

    vxWizardDefinitions::open("Setup Controls");
    p.frames(30);
    simGuiElement* list = g_guiManager->getElement("list_profiles");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(layoutCheck::check("Setup Controls").empty());
    list->height += 12;
    EXPECT_EQ(found("planted list into the band", "'list_profiles'"), "");
    EXPECT_EQ(found("planted list into the band", "runs across the divider of 'Setup Controls_dialog'"), "");
    list->height -= 12;
    EXPECT_TRUE(layoutCheck::check("list taken back").empty());
    if (vxWizard* w = g_wizardList->findOpen("Setup Controls")) w->cancel();
    p.frames(20);

    // The volume at 100 %: its figure under the track's right end, planted on the end mark.
    EXPECT_TRUE(p.call("func_menu_systemSettings('mainMenuBar', 'gui_menu_system_programSetup')"));
    p.frames(30);
    auto* groups = dynamic_cast<simGuiListBox*>(g_guiManager->getElement("list_settingsGroups"));
    ASSERT_NE(groups, nullptr);
    mouse.moveTo(groups->getX() + 40, groups->getY() + groups->rowHeight() * 2 + groups->rowHeight() / 2);
    mouse.click();
    p.frames(10);
    simDrawTrace trace = tracedFrame();
    const simDrawTrace::item* figure = nullptr;
    const simDrawTrace::item* mark = nullptr;
    for (const auto& i : trace.items) {
        if (i.owner != "slider_soundVolume") continue;
        if (i.what == simDrawTrace::text) figure = &i;
        if (i.what == simDrawTrace::part && (!mark || i.x0 > mark->x0)) mark = &i;
    }
    ASSERT_TRUE(figure && mark) << "the volume slider writes its figure and traces its end marks";
    auto run = [&](const simDrawTrace& t) {
        std::string all;
        for (const std::string& f : layoutCheck::checkTrace("planted", t, 800, 600)) all += f + "\n";
        return all;
    };
    ASSERT_EQ(run(trace), "") << "the sound page itself must pass first";
    simDrawTrace::item onTheMark = *figure;
    onTheMark.y0 = mark->y0 + 5, onTheMark.y1 = mark->y0 + 16;
    onTheMark.x0 = mark->x1 - 30, onTheMark.x1 = mark->x1 - 3;
    trace.items.push_back(onTheMark);
    EXPECT_NE(run(trace).find("of 'slider_soundVolume' lies on its end mark"), std::string::npos) << run(trace);
}

// At 800 x 600 with every instrument the message bar stands where the view's placement puts it
// (narrower than the pilot made it, at the top). The pilot clicks into its box and sends a
// line, quits and starts again on the same settings folder: the bar stands where it stood, the
// options hold the pilot's size and dock, not the placement's, and nothing covers another.
TEST(LayoutCheck, TheMessageBarAfterARestartStandsWhereItStood) {
    layoutProgram p(sizes[1], allInstruments);
    ASSERT_TRUE(p.started());
    moveMouseTo(2, 300);
    p.frames(30);
    tracedFrame();
    ASSERT_NE(g_messageBar, nullptr);
    ASSERT_TRUE(g_messageBar->editBox && g_messageBar->editBox->isVisible());
    screenMouse mouse([&p](int n) { p.frames(n); });
    ASSERT_TRUE(mouse.clickOn(g_messageBar->editBox));
    guiTest::typeText("Ready");
    p.frames(2);
    tracedFrame();
    const simVector2 at = g_messageBar->position, extent = g_messageBar->size;
    EXPECT_EQ(g_messageBar->dockPosition, 13) << "a click into the box is no drag";
    p.check("800x600 every instrument, a line typed in the message bar");
    p.restart();
    ASSERT_TRUE(p.started());
    p.frames(30);
    tracedFrame();
    EXPECT_EQ(g_zarnOptions->default_messageBar_size.x, 800);
    EXPECT_EQ(g_zarnOptions->default_messageBar_size.y, 125);
    EXPECT_EQ(g_zarnOptions->default_messageBar_dockPosition, 13);
    EXPECT_FLOAT_EQ(g_messageBar->position.x, at.x);
    EXPECT_FLOAT_EQ(g_messageBar->position.y, at.y);
    EXPECT_FLOAT_EQ(g_messageBar->size.x, extent.x);
    EXPECT_FLOAT_EQ(g_messageBar->size.y, extent.y);
    p.check("800x600 every instrument, after a restart");
    EXPECT_TRUE(p.failures.empty()) << p.report();
}

// What the pilot places by hand keeps its place: the message bar dragged by its body into the
// top-left corner of an 800 x 600 window stands there at the size he saw it, also after a mode
// starts and after a restart, and draws no rectangle the renderer refuses (the log stays
// clean); a toolbar dragged aside stays where he put it while the other moves with the mode.
TEST(LayoutCheck, WhatThePilotPlacesByHandKeepsItsPlace) {
    layoutProgram p(sizes[1], "options.default_showMessageBar = 1\n");
    ASSERT_TRUE(p.started());
    moveMouseTo(400, 300);
    p.frames(30);
    tracedFrame();
    ASSERT_NE(g_messageBar, nullptr);
    const simVector2 seen = g_messageBar->size;
    const float grabX = g_messageBar->position.x + 40, grabY = g_messageBar->position.y + 30;
    dragWithTheMouse(p, int(grabX), int(grabY), int(grabX - g_messageBar->position.x),
                     int(grabY - g_messageBar->position.y));
    tracedFrame();
    EXPECT_EQ(g_messageBar->dockPosition, 1) << "docked in the corner it was released in";
    EXPECT_FLOAT_EQ(g_messageBar->position.x, 5);
    EXPECT_FLOAT_EQ(g_messageBar->position.y, 30);
    EXPECT_FLOAT_EQ(g_messageBar->size.x, seen.x) << "at the size the pilot saw";
    zarnModelHost::current().setCompetitionMode(1);
    p.frames(350);
    tracedFrame();
    EXPECT_FLOAT_EQ(g_messageBar->position.x, 5);
    EXPECT_FLOAT_EQ(g_messageBar->position.y, 30);
    zarnModelHost::current().setCompetitionMode(0);
    p.frames(20);
    p.restart();
    ASSERT_TRUE(p.started());
    p.frames(30);
    tracedFrame();
    EXPECT_FLOAT_EQ(g_messageBar->position.x, 5);
    EXPECT_FLOAT_EQ(g_messageBar->position.y, 30);
    EXPECT_FLOAT_EQ(g_messageBar->size.x, seen.x);
    p.frames(100);
    const std::string log = testSupport::readFile(p.folder.path() + "/CorvaneSim/diagnostic.log");
    EXPECT_EQ(log.find("failed"), std::string::npos) << log;
    // A toolbar the pilot drags aside by its title stays there.
    g_zarnOptions->default_showMessageBar = false;
    zarnModelHost::current().setCompetitionMode(1);
    p.frames(350);
    tracedFrame();
    simGuiElement* toolbar = g_guiManager->getElement("dialog_balloonBurstingToolbar");
    ASSERT_NE(toolbar, nullptr);
    const int tx = toolbar->getX(), ty = toolbar->getY();
    dragWithTheMouse(p, tx + 60, ty + 12, tx + 60 + 250, ty + 12 + 150);
    p.frames(20);
    tracedFrame();
    EXPECT_EQ(toolbar->getX(), tx + 250);
    EXPECT_EQ(toolbar->getY(), ty + 150);
    g_zarnOptions->default_showMessageBar = true;
    p.frames(30);
    tracedFrame();
    EXPECT_EQ(toolbar->getX(), tx + 250) << "the bar shown again does not move it";
    EXPECT_EQ(toolbar->getY(), ty + 150);
}
