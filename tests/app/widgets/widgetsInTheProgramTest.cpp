#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "app/core/zarnCamera.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnObject.h"
#include "app/widgets/vxBinoculars.h"
#include "app/widgets/vxFlightInformation.h"
#include "app/widgets/vxMessageBar.h"
#include "app/widgets/vxSimulationSpeedWidget.h"
#include "app/widgets/vxTransmitterDisplay.h"
#include "app/widgets/vxVariometer.h"
#include "app/widgets/vxWidgetServices.h"
#include "app/widgets/vxWindCompass.h"
#include "engine/core/simCollection.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simInputEvent.h"
#include "engine/render/simDrawTrace.h"
#include "engine/sound/simSoundeffect.h"
#include "engine/sound/simSoundeffectInstance.h"
#include "tests/app/core/frameCapture.h"
#include "tests/engine/gui/guiChoiceInput.h"
#include "tests/engine/gui/guiImageTest.h"
#include "tools/flightRunner/flightRunner.h"
#include "tests/app/core/headlessSimulator.h"
#include "tests/app/core/mainMenuMouse.h"
#include "app/screens/zarnScreens.h"

namespace {

// The program's options with every widget shown.
const char* const allShown =
    "options.default_showSimulationSpeed = 1\noptions.default_showController = 1\n"
    "options.default_showBinoculars = 1\noptions.default_showVariometer = 1\noptions.default_showWindCompass = 1\n"
    "options.default_showFlightInfo = 1\noptions.default_showMessageBar = 1\n";

struct widgetProgram : headlessSimulator {
    explicit widgetProgram(const std::string& extra) : headlessSimulator((installWidgetServices(), extra)) {}
    explicit widgetProgram(const restart& r) : headlessSimulator((installWidgetServices(), r)) {}
};

std::string optionsText(const std::string& root) {
    return testSupport::readFile(root + "/CorvaneSim/Settings/options.sim");
}

// A flight of the program with the widgets, flown by the example transmitter script.
flightRunOptions scriptedFlight(const std::string& userFolder) {
    installWidgetServices();
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = userFolder;
    // Two seconds at idle, then full throttle with a touch of up elevator and left rudder against
    // the field's crosswind from the right: a steady take-off run and climb (Mode 2: 1 aileron,
    // 2 elevator, 3 throttle, 4 rudder).
    o.transmitter = "interval 10\n"
                    "0    128 128 0   128 0 0 0 0\n"
                    "2000 128 150 255 111 0 0 0 0\n"
                    "3500 128 128 255 128 0 0 0 0\n";
    return o;
}

bool hasLine(const std::string& text, const std::string& line) { return text.find(line + "\n") != std::string::npos; }

TEST(WidgetsInTheProgram, TheApplicationCreatesAndDrawsThemAndAHiddenWidgetReleasesItsCollection) {
    widgetProgram p(allShown);
    ASSERT_TRUE(p.started());
    for (const vxWidget* w : std::initializer_list<const vxWidget*>{g_simulationSpeedWidget, g_flightInformation,
                                                                    g_variometer, g_windCompass, g_binoculars,
                                                                    g_transmitterDisplay, g_messageBar})
        ASSERT_NE(w, nullptr);
    p.frames(3);
    EXPECT_TRUE(g_windCompass->resourcesLoaded);
    ASSERT_NE(g_resources->getCollection("vxWindCompass"), nullptr);
    // The View menu's toggle hides it: its collection goes at the next frame, and comes back.
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_toggleWindCompass", {"menu", "gui_menu_view_windCompass"}));
    p.frames(1);
    EXPECT_FALSE(g_windCompass->resourcesLoaded);
    const simCollection* released = g_resources->getCollection("vxWindCompass");
    EXPECT_TRUE(!released || released->members.empty());
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_toggleWindCompass", {"menu", "gui_menu_view_windCompass"}));
    p.frames(1);
    EXPECT_TRUE(g_windCompass->resourcesLoaded);
    ASSERT_NE(g_resources->getCollection("vxWindCompass"), nullptr);
    EXPECT_EQ(g_resources->getCollection("vxWindCompass")->members.size(), 4u);
    frameCapture::keep(frameCapture::lastFrame(), "widgetsInTheProgram");
}

// The wind compass as the pilot reads it, drawn by the whole program: the wind's arrow points
// where the wind blows. With the wind blowing the way the biplane on the runway faces (+x) it
// lies along the model's arrow, blowing the other way it points against it, and blowing across
// it points to the side it blows to; whichever way the pilot looks. Each arrow's way is read from
// its own colour's pixels in the frame: the long axis of its pixels, towards the end where it is
// broadest (its head).
TEST(WidgetsInTheProgram, TheWindArrowPointsWhereTheWindBlows) {
    struct windCase {
        const char* name;
        float wx, wz;       // the way the wind blows
        double viewX, viewZ;  // a point on the ground the pilot looks at (cm)
        double againstModel;  // degrees from the model's arrow to the wind's, clockwise
    } cases[] = {
        {"with the model, looking at it", 1, 0, -1800, 2500, 0},
        {"with the model, looking ahead", 1, 0, 0, 5000, 0},
        {"with the model, looking left", 1, 0, 5000, 0, 0},
        {"against the model", -1, 0, 0, 5000, 180},
        // The model faces +x, so +z (x up) lies on its right: a wind away from the pilot blows
        // to its right.
        {"across, to the model's right", 0, 1, 0, 5000, 90},
        {"across, to the model's left", 0, -1, -5000, 0, -90},
    };
    const float compassX = 700, compassY = 100, compassSize = 240;
    for (const windCase& c : cases) {
        SCOPED_TRACE(c.name);
        testSupport::tempFolder folder;
        flightRunOptions o = scriptedFlight(folder.path());
        o.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";  // at idle on the runway
        o.extraOptions = utils::format(
            "options.default_showWindCompass = 1\noptions.default_windCompass_dockPosition = 0\n"
            "options.default_windCompass_position = {%g, %g}\noptions.default_windCompass_size = {%g, %g}\n"
            "options.weather_useFlyingSiteConditions = 0\noptions.weather_useUserConditions = 1\n"
            "options.weather_windspeed_base = 3\noptions.weather_windspeed_gust = 0\n"
            "options.weather_base_randomness = 0\noptions.weather_gust_randomness = 0\n"
            "options.weather_turbulence = 0\noptions.weather_winddirection_base = {%g, 0, %g}\n"
            "options.default_cameraMode = 2\n",
            compassX, compassY, compassSize, compassSize, c.wx, c.wz);
        o.drawEvery = 1000;
        flightSession session(o);
        ASSERT_TRUE(session.started());
        session.frames(150);  // the compass's frame has faded out
        zarnCamera* camera = session.app->playerCameras[0];
        ASSERT_NE(camera, nullptr);
        camera->lookAt(simVector3(float(c.viewX), 0, float(c.viewZ)));
        session.frame(true);
        const frameCapture::picture frame = frameCapture::lastFrame();
        frameCapture::keep(frame, std::string("windCompass_") + std::to_string(&c - cases));
        // The way each arrow points on the screen (degrees clockwise from up).
        auto wayOf = [&](int r, int g, int b) {
            std::vector<std::pair<double, double>> at;
            double cx = 0, cy = 0;
            for (int y = int(compassY); y < int(compassY + compassSize); ++y)
                for (int x = int(compassX); x < int(compassX + compassSize); ++x) {
                    const uint8_t* p = frame.at(x, y);
                    if (std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) > 60) continue;
                    at.push_back({x, y});
                    cx += x, cy += y;
                }
            EXPECT_GT(at.size(), 50u) << "the arrow of colour " << r << " " << g << " " << b << " is not seen";
            if (at.empty()) return 0.0;
            cx /= double(at.size()), cy /= double(at.size());
            double xx = 0, xy = 0, yy = 0;
            for (const auto& [x, y] : at) xx += (x - cx) * (x - cx), xy += (x - cx) * (y - cy), yy += (y - cy) * (y - cy);
            const double axis = 0.5 * std::atan2(2 * xy, xx - yy);
            double ux = std::cos(axis), uy = std::sin(axis), widest[2] = {0, 0};
            for (const auto& [x, y] : at) {
                const double along = (x - cx) * ux + (y - cy) * uy, across = std::fabs((x - cx) * uy - (y - cy) * ux);
                widest[along > 0] = std::max(widest[along > 0], across);
            }
            if (widest[0] > widest[1]) ux = -ux, uy = -uy;
            return std::atan2(ux, -uy) * 180 / M_PI;
        };
        const double model = wayOf(255, 210, 60), wind = wayOf(90, 170, 255);
        const double against = std::remainder(wind - model, 360.0);
        std::printf("%-32s view heading %.0f: model's arrow %.0f, wind's arrow %.0f degrees\n", c.name,
                    camera->getViewHeading() * 180 / M_PI, model, wind);
        EXPECT_LT(std::fabs(std::remainder(against - c.againstModel, 360.0)), 20)
            << "the wind's arrow is " << against << " degrees from the model's";
        // The model's arrow, for its part, shows the model's heading against the view: the
        // biplane faces +x, which lies on the left of a pilot looking along +z.
        const double expected = -90 - (camera->getViewHeading() * 180 / M_PI);
        EXPECT_LT(std::fabs(std::remainder(model - expected, 360.0)), 20) << "the model's arrow points " << model;
    }
}

// The one-line chat box opened by the "Enter chat text" hotkey (C); the pilot types a line and
// presses Enter: the line goes into the log once, the box closes and no error is shown. A second
// line goes the same way.
TEST(WidgetsInTheProgram, AChatLineTypedInTheChatBoxIsLoggedOnceAndClosesTheBox) {
    widgetProgram p("options.default_showMessageBar = 0\n");
    ASSERT_TRUE(p.started());
    ASSERT_NE(g_messageBar, nullptr);
    p.frames(2);
    for (const std::string line : {"hello field", "second line"}) {
        const int before = p.app->getMessageCount();
        ASSERT_NE(g_input->keyboard, nullptr);
        g_input->keyboard->onKey('C', true);
        p.frames(1);
        g_input->keyboard->onKey('C', false);
        p.frames(12);  // the box takes keys a moment after it opens
        ASSERT_EQ(g_messageBar->editBox->getState(), simGuiEditBox::editing) << line;
        guiTest::typeText(line);
        p.frames(1);
        p.key(13, 1);
        p.frames(1);
        p.key(13, 0);
        p.frames(2);
        int found = 0;
        for (int i = before; i < p.app->getMessageCount(); ++i) {
            const simMessageLogEntry* m = p.app->getMessage(i);
            if (m->text == line && m->type == 2) ++found;
        }
        EXPECT_EQ(found, 1) << line;
        EXPECT_FALSE(g_zarnOptions->default_showMessageBar) << line;
        EXPECT_FALSE(g_messageBar->editBox->isVisible()) << line;
        EXPECT_NE(g_messageBar->editBox->getState(), simGuiEditBox::editing) << line;
    }
    EXPECT_TRUE(p.boxes.shown.empty());
    EXPECT_EQ(p.log().find("has encountered an error"), std::string::npos);
    EXPECT_EQ(p.log().find("stack overflow"), std::string::npos);
}

// The variometer's tone: started on its first visible step, paused while the widget is hidden
// by its menu toggle, deleted by its close button and started anew when it is shown again.
TEST(WidgetsInTheProgram, TheVariometerToneFollowsTheWidget) {
    widgetProgram p(allShown);
    ASSERT_TRUE(p.started());
    p.frames(30);
    ASSERT_FALSE(vxWidget::widgetsStepAside());
    auto* effect = dynamic_cast<simSoundeffect*>(g_resources->getResource("variometer_tone.wav", false));
    ASSERT_NE(effect, nullptr) << "the tone ships and is loaded at start";
    ASSERT_NE(g_services.sound, nullptr);
    EXPECT_EQ(effect->getInstances().size(), 1u);
    ASSERT_TRUE(g_variometer->tone) << "the tone plays through the program's sound system";
    EXPECT_FALSE(g_variometer->tone->isPaused());
    EXPECT_NEAR(g_variometer->tone->getPitch(), vxVariometer::tonePitch(g_variometer->modelVelocity.y), 0.5);
    EXPECT_NEAR(g_variometer->tone->getVolume(), 90, 0.01);
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_toggleVariometer", {"menu", "gui_menu_view_variometer"}));
    p.frames(1);
    ASSERT_TRUE(g_variometer->tone);
    EXPECT_TRUE(g_variometer->tone->isPaused());
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_toggleVariometer", {"menu", "gui_menu_view_variometer"}));
    p.frames(1);
    g_variometer->close();
    EXPECT_FALSE(g_variometer->tone);
    g_zarnOptions->default_showVariometer = true;
    p.frames(30);
    ASSERT_TRUE(g_variometer->tone) << "shown again, a new tone starts";
    EXPECT_EQ(effect->getInstances().size(), 1u) << "the closed one was deleted";
}

// Placement, show flags, stick mode, mute, volume and the show-data flags changed through the
// widgets and the dialog are written at quit and read back value for value.
TEST(WidgetsInTheProgram, SettingsChangedThroughTheWidgetsSurviveARestart) {
    testSupport::tempFolder root;
    const std::string user = root.path() + "/CorvaneSim";
    writeReturningPilotOptions(user);
    {
        std::string options = optionsText(root.path());
        testSupport::writeFile(user + "/Settings/options.sim",
                               options + allShown + "options.default_windCompass_dockPosition = 0\n"
                                                    "options.default_windCompass_position = { 400,300 }\n");
    }
    float compassX = 0, compassY = 0;
    {
        widgetProgram p(headlessSimulator::restart{root.path()});
        ASSERT_TRUE(p.started());
        // Past the loading screen's fade-out: while it fades it lies over the widgets and takes
        // the pointer.
        p.frames(60);
        // Drag the compass by (50, 40) with the mouse.
        const float x = g_windCompass->position.x, y = g_windCompass->position.y;
        p.moveMouse(x + 100, y + 100);
        g_input->mouse->setButton(0, true);
        p.moveMouse(x + 150, y + 140);
        g_input->mouse->setButton(0, false);
        p.frames(2);
        compassX = g_windCompass->position.x;
        compassY = g_windCompass->position.y;
        EXPECT_FLOAT_EQ(compassX, x + 50);
        EXPECT_FLOAT_EQ(compassY, y + 40);
        // Four clicks less one on the mode button (mode 2 -> 1), mute and volume down twice.
        const float tx = g_transmitterDisplay->position.x, ty = g_transmitterDisplay->position.y,
                    tw = g_transmitterDisplay->size.x;
        for (int i = 0; i < 3; ++i) {
            p.moveMouse(tx + 0.49f * tw, ty + 0.57f * tw);
            p.click();
            p.clock.advanceMs(1000);
        }
        EXPECT_EQ(g_transmitterDisplay->stickMode, 1);
        const float vx = g_variometer->position.x, vy = g_variometer->position.y, vw = g_variometer->size.x;
        for (auto b : {std::make_pair(0.62f, 0.93f), std::make_pair(0.77f, 0.98f), std::make_pair(0.77f, 0.98f)}) {
            p.moveMouse(vx + b.first * vw, vy + b.second * vw);
            p.click();
            p.clock.advanceMs(1000);
        }
        EXPECT_TRUE(g_variometer->muted);
        EXPECT_FLOAT_EQ(g_variometer->volume, 80);
        g_flightInformation->showOptions();
        ASSERT_NE(g_guiManager->getElement("check_windSpeed"), nullptr);
        g_guiManager->getElement("check_windSpeed")->setValue(1);
        g_guiManager->getElement("check_altitude")->setValue(0);
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("vxFlightInformation_func_onOptionsAccept", {}));
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_toggleBinoculars", {"menu", "gui_menu_view_binoculars"}));
        p.frames(2);
    }
    const std::string saved = optionsText(root.path());
    EXPECT_TRUE(hasLine(saved, "options.default_transmitterDisplay_mode = 1")) << saved;
    EXPECT_TRUE(hasLine(saved, "options.default_variometer_muted = 1")) << saved;
    EXPECT_TRUE(hasLine(saved, "options.default_showBinoculars = 0")) << saved;
    {
        widgetProgram p(headlessSimulator::restart{root.path()});
        ASSERT_TRUE(p.started());
        EXPECT_FLOAT_EQ(g_windCompass->position.x, compassX);
        EXPECT_FLOAT_EQ(g_windCompass->position.y, compassY);
        EXPECT_EQ(g_transmitterDisplay->stickMode, 1);
        EXPECT_TRUE(g_variometer->muted);
        EXPECT_FLOAT_EQ(g_variometer->volume, 80);
        EXPECT_FALSE(g_zarnOptions->default_showBinoculars);
        EXPECT_TRUE(g_zarnOptions->default_showVariometer);
        EXPECT_TRUE(g_zarnOptions->default_flightInfo_showData[6]);
        EXPECT_FALSE(g_zarnOptions->default_flightInfo_showData[2]);
    }
}

// All 50 show-data flags go through the options dialog and a restart. Six rounds, each from a
// pattern read from "options.sim" (round k sets flag i to bit k of i, inverted in odd rounds,
// so that any two flags differ in some round and a box tied to the wrong flag shows): the
// dialog's boxes show the pattern, every box is flipped and accepted, and at quit the file is
// written; the next start reads back each flag with a box flipped and each flag without a box
// (those the panel keeps for rows it does not show) unchanged, and the dialog shows them again.
TEST(WidgetsInTheProgram, EveryShowDataFlagSurvivesTheDialogAndARestart) {
    // The dialog's boxes and the flags they stand for.
    struct box {
        const char* name;
        int flag;
    };
    const box boxes[] = {{"check_FPS", 0},          {"check_resolution", 1},    {"check_altitude", 2},
                         {"check_velocity", 3},     {"check_heading", 4},       {"check_windHeading", 5},
                         {"check_windSpeed", 6},    {"check_throttle", 7},      {"check_gearState", 8},
                         {"check_elevator", 9},     {"check_leftAileron", 10},  {"check_rightAileron", 11},
                         {"check_rudder", 12},      {"check_flaps", 13},        {"check_mainRotorRpm", 14},
                         {"check_tailRotorRpm", 15}, {"check_collective", 16},  {"check_governorRpm", 17},
                         {"check_modelDistance", 18}};
    auto inDialog = [&](int flag) {
        for (const box& b : boxes)
            if (b.flag == flag) return true;
        return false;
    };
    // Opens the dialog, which shows the flags; with flip set every box is then flipped.
    auto openDialog = [&](widgetProgram& p, const bool (&flags)[50], bool flip) {
        g_flightInformation->showOptions();
        p.frames(1);
        for (const box& b : boxes) {
            simGuiElement* e = g_guiManager->getElement(b.name);
            ASSERT_NE(e, nullptr) << b.name;
            EXPECT_EQ(e->getValue() > 0, flags[b.flag]) << b.name;
            if (flip) e->setValue(flags[b.flag] ? 0.0f : 1.0f);
        }
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        bool start[50], expected[50];
        std::string list = "{";
        for (int i = 0; i < 50; ++i) {
            start[i] = (((i >> round) & 1) != 0) != ((round & 1) != 0);
            expected[i] = inDialog(i) ? !start[i] : start[i];
            list += start[i] ? "1," : "0,";
        }
        testSupport::tempFolder root;
        const std::string user = root.path() + "/CorvaneSim";
        writeReturningPilotOptions(user);
        testSupport::writeFile(user + "/Settings/options.sim", optionsText(root.path()) + allShown +
                                                                   "options.default_flightInfo_showData = " + list +
                                                                   "}\n");
        {
            widgetProgram p(headlessSimulator::restart{root.path()});
            ASSERT_TRUE(p.started());
            p.frames(2);
            for (int i = 0; i < 50; ++i) ASSERT_EQ(g_zarnOptions->default_flightInfo_showData[i], start[i]) << i;
            openDialog(p, start, true);
            ASSERT_TRUE(g_scriptManager->callGlobalFunction("vxFlightInformation_func_onOptionsAccept", {}));
            p.frames(2);
            EXPECT_EQ(g_guiManager->getElement("check_altitude"), nullptr) << "the dialog closed";
        }
        EXPECT_NE(optionsText(root.path()).find("options.default_flightInfo_showData = {"), std::string::npos);
        {
            widgetProgram p(headlessSimulator::restart{root.path()});
            ASSERT_TRUE(p.started());
            for (int i = 0; i < 50; ++i)
                EXPECT_EQ(g_zarnOptions->default_flightInfo_showData[i], expected[i]) << "flag " << i;
            openDialog(p, expected, false);
            ASSERT_TRUE(g_scriptManager->callGlobalFunction("vxFlightInformation_func_onOptionsCancel", {}));
            p.frames(1);
        }
    }
}

// A flight with the scripted transmitter: the transmitter display's sticks follow the scripted
// channels, and the variometer's climb and the panel's altitude follow the flown model's record
// (the flight's rows), frame by frame.
TEST(WidgetsInTheProgram, TheInstrumentsFollowAScriptedFlight) {
    testSupport::tempFolder user;
    flightRunOptions o = scriptedFlight(user.path());
    o.seconds = 6;
    o.drawEvery = 5;
    o.extraOptions = allShown;
    int samples = 0;
    double worstClimb = 0, worstAltitude = 0, lastClimb = 0, lastAltitude = 0, earlierClimb = 0, earlierAltitude = 0;
    float stickAtFullThrottle = 0, stickAtIdle = 1;
    o.onFrame = [&](double ms, zarnApplication& app) {
        zarnObject* model = app.getModel(0);
        if (!model || !g_variometer || !g_flightInformation || !g_transmitterDisplay) return;
        // The model feeds the instruments in its step before the physics moves it, from the
        // kinematics it read in its step before: they hold the state of this frame's last step or
        // of one of the two before.
        const simDynamicMath::vec3 v = model->getVelocity(), p = model->getPosition();
        if (samples++ > 1) {
            auto nearer = [](double shown, double now, double before, double earlier) {
                return std::min({std::fabs(shown - now), std::fabs(shown - before), std::fabs(shown - earlier)});
            };
            worstClimb = std::max(worstClimb, nearer(g_variometer->modelVelocity.y, v.y, lastClimb, earlierClimb));
            worstAltitude = std::max(worstAltitude, nearer(g_flightInformation->flightData.position[1], p.y,
                                                           lastAltitude, earlierAltitude));
        }
        earlierClimb = lastClimb, earlierAltitude = lastAltitude;
        lastClimb = v.y;
        lastAltitude = p.y;
        g_transmitterDisplay->assignSticks();
        // Mode 2: the throttle is the left stick's vertical (full throttle up: -1).
        if (ms > 1000 && ms < 1900) stickAtIdle = g_transmitterDisplay->leftStickVertical;
        if (ms > 2600 && ms < 3400) stickAtFullThrottle = g_transmitterDisplay->leftStickVertical;
        if (ms >= 5000 && ms < 5010) frameCapture::keep(frameCapture::lastFrame(), "widgetsInFlight");
    };
    const flightRunResult r = runFlight(o);
    ASSERT_TRUE(r.started) << r.log;
    EXPECT_GT(samples, 100);
    EXPECT_LT(worstClimb, 1.0) << "cm/s";
    EXPECT_LT(worstAltitude, 1.0) << "cm";
    EXPECT_GT(stickAtIdle, 0.9f);
    EXPECT_LT(stickAtFullThrottle, -0.9f);
}

// The whole flight view with every widget on it, three seconds into the scripted flight (full
// throttle, the model rolling away from the pilot): the instruments fed by the flight, the
// binoculars close up on the model, against a reference of the frame averaged over 2 x 2
// blocks. The binoculars and the message bar are placed so that no widget covers another.
TEST(WidgetsInTheProgram, TheFlightViewWithEveryWidget) {
    testSupport::tempFolder user;
    flightRunOptions o = scriptedFlight(user.path());
    o.seconds = 3.1;
    // Every tenth frame drawn, the one looked at among them: the flight and its instruments do
    // not wait for drawing, and drawing is most of a frame's time here.
    o.drawEvery = 10;
    o.extraOptions = std::string(allShown) +
                     "options.default_binoculars_dockPosition = 0\noptions.default_binoculars_position = { 712,28 }\n"
                     "options.default_messageBar_size = { 400,125 }\n";
    frameCapture::picture frame;
    o.onFrame = [&](double ms, zarnApplication&) {
        if (ms >= 3000 && frame.rgb.empty()) frame = frameCapture::lastFrame();
    };
    const flightRunResult r = runFlight(o);
    ASSERT_TRUE(r.started) << r.log;
    ASSERT_EQ(frame.width, 1024);
    ASSERT_EQ(frame.height, 768);
    frameCapture::keep(frame, "flightViewWithEveryWidget");
    frameCapture::expectNearReference(frameCapture::downsized(frame, 2), "flightViewWithEveryWidget",
                                      "tests/app/widgets/reference");
}

// The binoculars in flight show the followed "pittsSpecial" close up, drawn as the flight view
// draws it (its paint at full brightness, not lit again darker by the scene's lighting effect),
// against a reference of the widget's rectangle averaged over 2 x 2 blocks.
TEST(WidgetsInTheProgram, TheBinocularsShowTheFollowedModelCloseUp) {
    testSupport::tempFolder user;
    flightRunOptions o = scriptedFlight(user.path());
    o.seconds = 1.5;
    // Every tenth frame drawn, the one looked at (1.4 s in) among them.
    o.drawEvery = 10;
    o.extraOptions = "options.default_showBinoculars = 1\noptions.default_binoculars_dockPosition = 0\n"
                     "options.default_binoculars_position = { 600,300 }\noptions.default_binoculars_size = { 300,216 }\n";
    std::vector<uint8_t> inset;
    bool drew = false;
    o.onFrame = [&](double ms, zarnApplication&) {
        if (ms < 1400 || !inset.empty() || !g_binoculars) return;
        drew = g_binoculars->drewTarget;
        const frameCapture::picture frame = frameCapture::lastFrame();
        if (frame.rgb.empty()) return;
        for (int y = 300; y < 516; y += 2)
            for (int x = 600; x < 900; x += 2)
                for (int k = 0; k < 3; ++k)
                    inset.push_back(uint8_t((frame.at(x, y)[k] + frame.at(x + 1, y)[k] + frame.at(x, y + 1)[k] +
                                             frame.at(x + 1, y + 1)[k]) / 4));
    };
    const flightRunResult r = runFlight(o);
    ASSERT_TRUE(r.started) << r.log;
    EXPECT_TRUE(drew) << "the camera follows the model in slot 0";
    guiTest::compareWithReferenceFile(
        inset, 150, 108, std::string(CORVANE_SOURCE_DIR) + "/tests/app/widgets/reference/binoculars_pittsSpecial.png",
        "binoculars_pittsSpecial");
}

// The variometer reads in the pilot's display units: with each unit scheme of the settings
// screen, the climb and the height of the model in flight are the followed model's values
// converted to the units whose texts stand beside them (an imperial pilot read metres under
// "ft" and metres per second under "mph"). The instrument in imperial units is compared with a
// reference of its rectangle.
TEST(WidgetsInTheProgram, TheVariometerReadsInEachUnitScheme) {
    struct scheme {
        const char* name;
        const char* distance;
        const char* velocity;
        double metresFactor, speedFactor;  // display units per metre and per metre per second
    };
    const scheme schemes[] = {{"Metric", "m", "m/s", 1, 1}, {"Imperial", "ft", "mph", 3.2808399, 2.2369363}};
    for (const scheme& c : schemes) {
        SCOPED_TRACE(c.name);
        testSupport::tempFolder user;
        flightRunOptions o = scriptedFlight(user.path());
        o.quitAtEnd = false;
        o.extraOptions = std::string("options.default_showVariometer = 1\noptions.default_variometer_dockPosition = 0\n"
                                     "options.default_variometer_position = { 40,40 }\n"
                                     "options.default_variometer_size = { 250,300 }\n"
                                     "options.default_units_distance = \"") +
                         c.distance + "\"\noptions.default_units_velocity = \"" + c.velocity + "\"\n";
        flightSession session(o);
        ASSERT_TRUE(session.started());
        ASSERT_NE(g_variometer, nullptr);
        // On into the climb, until the model rises by more than 1.5 m/s.
        while (session.elapsedMs() < 9000 && std::fabs(g_variometer->modelVelocity.y) < 150) session.frame(false);
        session.frame(true);
        const vxVariometer::readout shown = g_variometer->currentReadout();
        const double vy = g_variometer->modelVelocity.y, height = g_variometer->modelPosition.y;
        ASSERT_GT(std::fabs(vy), 100.0) << "the model climbs or sinks by more than 1 m/s";
        EXPECT_EQ(shown.climbUnit, c.velocity);
        EXPECT_EQ(shown.heightUnit, c.distance);
        EXPECT_NEAR(std::stod(shown.climb), vy / 100 * c.speedFactor, 0.051) << shown.climb;
        EXPECT_NEAR(std::stod(shown.height), height / 100 * c.metresFactor, height / 100 < 100 ? 0.051 : 0.51)
            << shown.height;
        if (std::string(c.name) != "Imperial") continue;
        const frameCapture::picture frame = frameCapture::lastFrame();
        ASSERT_FALSE(frame.rgb.empty());
        frameCapture::keep(frame, "variometerImperial");
        std::vector<uint8_t> instrument;
        for (int y = 40; y < 340; y += 2)
            for (int x = 40; x < 290; x += 2)
                for (int k = 0; k < 3; ++k)
                    instrument.push_back(uint8_t((frame.at(x, y)[k] + frame.at(x + 1, y)[k] + frame.at(x, y + 1)[k] +
                                                  frame.at(x + 1, y + 1)[k]) / 4));
        guiTest::compareWithReferenceFile(
            instrument, 125, 150, std::string(CORVANE_SOURCE_DIR) + "/tests/app/widgets/reference/variometer_imperial.png",
            "variometer_imperial");
    }
}

// The model editor opened from the menu at 800 x 600 and left with each of its buttons: every
// instrument the pilot had switched on (the simulation-speed dial through the menu) stays on,
// and its menu entry stays ticked.
TEST(WidgetsInTheProgram, TheModelEditorLeavesTheInstrumentsAsThePilotHadThem) {
    for (const char* button : {"buttonCancel", "buttonFinished"}) {
        SCOPED_TRACE(button);
        installScreenSystems();
        widgetProgram p("options.default_windowSize_x = 800\noptions.default_windowSize_y = 600\n"
                        "options.default_showWindCompass = 1\noptions.default_showController = 1\n");
        ASSERT_TRUE(p.started());
        p.moveMouse(400, 300);
        p.frames(60);
        ASSERT_FALSE(g_zarnOptions->default_showSimulationSpeed);
        ASSERT_TRUE(mainMenuMouse::clickPath(p, {"View", "Displays", "Simulation speed"}));
        p.frames(20);
        ASSERT_TRUE(g_zarnOptions->default_showSimulationSpeed);
        const zarnOptions before = *g_zarnOptions;
        ASSERT_TRUE(mainMenuMouse::clickPath(p, {"Model", "Edit model"}));
        p.frames(30);
        simGuiElement* b = g_guiManager->getElement(button);
        ASSERT_NE(b, nullptr);
        p.moveMouse(float(b->getX() + b->getWidth() / 2), float(b->getY() + b->getHeight() / 2));
        p.frames(5);
        p.click();
        p.frames(30);
        EXPECT_EQ(g_guiManager->getElement("dialogEditAircraft"), nullptr);
        EXPECT_TRUE(g_zarnOptions->default_showSimulationSpeed);
        EXPECT_TRUE(g_zarnOptions->default_showWindCompass);
        EXPECT_TRUE(g_zarnOptions->default_showController);
        EXPECT_EQ(g_zarnOptions->default_showBinoculars, before.default_showBinoculars);
        EXPECT_EQ(g_zarnOptions->default_showFlightInfo, before.default_showFlightInfo);
        EXPECT_EQ(g_zarnOptions->default_showVariometer, before.default_showVariometer);
        EXPECT_EQ(g_zarnOptions->default_showMessageBar, before.default_showMessageBar);
        simGuiMenuBarItem* entry = p.app->mainMenuBar->findItem("gui_menu_view_simulationSpeed", true, true);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->checked);
        // The dial's own close button still closes it: over the dial, then up onto the button.
        const vxWidget& dial = *g_simulationSpeedWidget;
        p.moveMouse(dial.position.x + dial.size.x / 2, dial.position.y + dial.size.y / 2);
        p.moveMouse(dial.position.x + dial.size.x - 28, dial.position.y - 5);
        p.click();
        EXPECT_FALSE(g_zarnOptions->default_showSimulationSpeed);
        EXPECT_FALSE(entry->checked);
    }
}

// The pause notice over an instrument's title buttons takes the pilot's click there: the
// simulation continues and the instrument under the notice stays shown.
TEST(WidgetsInTheProgram, AClickOnThePauseNoticeLeavesTheInstrumentUnderIt) {
    testSupport::tempFolder folder;
    flightRunOptions o = scriptedFlight(folder.path());
    o.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
    o.extraOptions = "options.default_showWindCompass = 1\n";
    flightSession s(o);
    ASSERT_TRUE(s.started());
    auto moveMouse = [&s](float x, float y) {
        postMouseMoveTo(int(x), int(y));
        s.frames(1);
    };
    moveMouse(5, 400);
    s.frames(30);
    // Paused with the pilot's Pause key.
    for (int state : {1, 2}) {
        simInputEvent e;
        e.type = simInputEvent::key;
        e.code = 19;
        e.keyState = state;
        g_input->postEvent(e);
    }
    s.frames(30);
    ASSERT_TRUE(s.app->isPaused());
    simGuiElement* notice = g_guiManager->getElement("unpauseButton");
    ASSERT_NE(notice, nullptr);
    const float nx = float(notice->getX() + notice->getWidth() / 2), ny = float(notice->getY() + notice->getHeight() / 2);
    // The compass dragged by its face until its close button lies under the middle of the notice.
    vxWidget& compass = *g_windCompass;
    const float targetX = nx + 28 - compass.size.x, targetY = ny + 10;
    const float grabX = compass.position.x + compass.size.x / 2, grabY = compass.position.y + compass.size.y / 2;
    moveMouse(grabX, grabY);
    g_input->mouse->setButton(0, true);
    moveMouse(grabX + targetX - compass.position.x, grabY + targetY - compass.position.y);
    g_input->mouse->setButton(0, false);
    s.frames(2);
    ASSERT_NEAR(compass.position.x + compass.size.x - 28, nx, 1);
    ASSERT_NEAR(compass.position.y - 10, ny, 1);
    // Over its face, then up onto the notice, and a click.
    moveMouse(compass.position.x + compass.size.x / 2, compass.position.y + compass.size.y / 2);
    moveMouse(nx, ny);
    clickMouseButton([&s](int n) { s.frames(n); });
    EXPECT_FALSE(s.app->isPaused());
    EXPECT_TRUE(g_zarnOptions->default_showWindCompass);
}

}  // namespace

// A new pilot's panels with the model at rest on the field: the flight information lists every
// row the pilot ticked, those of parts the flown model lacks reading 0 (the biplane's rotors and
// collective), and the variometer reads "+0.0" while the model settles on its wheels.
TEST(WidgetsInTheProgram, ThePanelsOfANewPilotReadAsTheModelStands) {
    struct model {
        const char* options;
        bool rotors;
    };
    const model models[] = {{"", false},
                            {"options.default_model_1 = { \"kestrelHeli\", \"Default\", \"Default\" }\n", true}};
    for (const model& m : models) {
        testSupport::tempFolder user;
        flightRunOptions o = scriptedFlight(user.path());
        o.quitAtEnd = false;
        o.drawEvery = 50;
        o.extraOptions = std::string("options.default_showFlightInfo = 1\noptions.default_showVariometer = 1\n") +
                         m.options;
        flightSession p(o);
        ASSERT_TRUE(p.started());
        ASSERT_NE(g_flightInformation, nullptr);
        ASSERT_NE(g_variometer, nullptr);
        // The first two seconds at idle: the model stands.
        std::set<std::string> readings;
        std::string drawn;
        while (p.elapsedMs() < 1500) {
            p.frame(false);
            readings.insert(g_variometer->currentReadout().climb);
        }
        simDrawTrace trace;
        {
            simDrawTraceScope scope(trace);
            p.frame(true);
        }
        for (const simDrawTrace::item& i : trace.items)
            if (i.what == simDrawTrace::text && i.owner == "gui_menu_view_flightInfo") drawn += i.content + "\n";
        EXPECT_NE(drawn.find("Altitude\n"), std::string::npos) << drawn;
        EXPECT_NE(drawn.find("Main rotor\n"), std::string::npos) << m.options << drawn;
        EXPECT_NE(drawn.find("Collective\n"), std::string::npos) << m.options << drawn;
        if (!m.rotors) {
            // A record the model's class does not fill reads 0: the first number drawn after
            // each such label (its unit may stand between).
            for (const std::string label : {"Main rotor\n", "Collective\n"}) {
                size_t at = drawn.find(label);
                ASSERT_NE(at, std::string::npos);
                std::istringstream after(drawn.substr(at + label.size()));
                std::string line;
                while (std::getline(after, line) && line.find_first_of("0123456789") == std::string::npos) {
                }
                EXPECT_EQ(line, "0") << label << drawn;
            }
        }
        EXPECT_EQ(readings.count("-0.0"), 0u) << "a sink of less than 0.05 m/s reads +0.0";
    }
}
