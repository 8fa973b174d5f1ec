#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "tests/app/models/modelPilots.h"
#include "tests/app/screens/screenTestSupport.h"

// The helicopter "kestrelHeli" on a transmitter that mixes its swash plate: the pilot walks
// "Advanced Transmitter Calibration" through in the running program, with the model on its pad
// and the stock "Mode 2 Helicopter" profile, and afterwards each stick moves its own axis of the
// model's head and nothing else.
using namespace modelFlight;

namespace {

// The swash plate's mixing the transmitter sends for this model, in the form the wizard takes
// out: channel 3 carries the collective stick alone, channel 2 the elevator with half the
// collective, channel 1 the aileron with half the collective less half the elevator. Sticks
// -1..1; channels 100 counts either side of 128.
void mixSwashPlate(uint8_t raw[8], double elevator, double aileron, double collective) {
    const double mixed[3] = {aileron - 0.5 * elevator + 0.5 * collective, elevator + 0.5 * collective, collective};
    for (int c = 0; c < 3; ++c) raw[c] = uint8_t(std::lround(128 + 100 * mixed[c]));
}

struct headReading {
    double cyclicPitch = 0, cyclicRoll = 0, collective = 0;
};

}  // namespace

TEST(KestrelHeli, TheSwashPlateWizardWithItsMixingLeavesEachStickOnItsOwnAxis) {
    testSupport::tempFolder folder;
    flight f;
    f.model = "kestrelHeli";
    f.siteWind = false;
    f.extraOptions = helicopterProfile;
    f.transmitter = transmitter({"0 128 128 128 128 228 128 128 128"});
    // The pilot's hands: every report carries what the hands hold now. The gear switch holds
    // the throttle throughout, so that the model stays on its pad while the sticks move.
    uint8_t hands[8] = {128, 128, 128, 128, 228, 128, 128, 128};
    f.sticks = [&](double, zarnApplication&, uint8_t channels[8]) { std::copy(hands, hands + 8, channels); };
    flightRunOptions o = optionsFor(f, folder.path());
    // Frames of a 60 Hz screen: the hold that the wizard's dialogs put on the simulation ends
    // with the first frame that runs longer than a fixed step.
    o.frameMs = 16;
    flightSession session(o);
    ASSERT_TRUE(session.started());
    long framesRun = 0;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) session.frame(++framesRun % 5 == 0);
    };
    screenMouse mouse(frames);
    const std::string wizardName = "Advanced Transmitter Calibration";
    auto next = [&](int expectedStage) {
        ASSERT_TRUE(mouse.clickWizard(wizardName, "next"));
        if (expectedStage >= 0) {
            ASSERT_NE(openWizardNamed(wizardName), nullptr);
            ASSERT_EQ(openWizardNamed(wizardName)->getCurrentStage(), expectedStage);
        }
    };
    frames(20);
    g_scriptManager->runString("func_yourTransmitter_onCalibrate()");
    ASSERT_TRUE(mouse.clickOn("calibrate_advanced"));
    frames(1);
    ASSERT_NE(openWizardNamed(wizardName), nullptr);

    // No preset; the range of every channel, swept through both ends and back to the centre.
    next(1);
    next(2);
    next(3);
    for (uint8_t v : {28, 228, 128}) {
        std::fill(hands, hands + 8, v);
        frames(5);
    }
    hands[4] = 228;
    for (int stage = 4; stage <= 9; ++stage) next(stage);
    // The swash-plate stages: the elevator, the aileron, then the collective, each stick alone
    // through both ends and back.
    for (int stick = 0; stick < 3; ++stick) {
        SCOPED_TRACE(stick);
        // A hand moves the stick smoothly: a tenth of its travel each frame, up, down, back.
        std::vector<double> path;
        for (int k = 0; k <= 10; ++k) path.push_back(k / 10.0);
        for (int k = 9; k >= -10; --k) path.push_back(k / 10.0);
        for (int k = -9; k <= 0; ++k) path.push_back(k / 10.0);
        for (double v : path) {
            mixSwashPlate(hands, stick == 0 ? v : 0, stick == 1 ? v : 0, stick == 2 ? v : 0);
            frames(1);
        }
        frames(2);
        ASSERT_TRUE(openWizardNamed(wizardName)->getNextButton()->isEnabled());
        next(stick < 2 ? 10 + stick : -1);
    }
    next(-1);
    frames(2);
    EXPECT_EQ(openWizardNamed(wizardName), nullptr);
    vxUsbInterface* usb = g_usbInterfaceManager->getInterface(0);
    ASSERT_NE(usb, nullptr);
    EXPECT_TRUE(usb->calibration.usesMixing());

    // Each stick alone at 80 %: the model's head reads that stick on its own axis; the other two
    // stay where the centred sticks leave them (the collective through the stock pitch curve:
    // the hover's pitch at the centre, 0.87 at 80 % up, -0.12 at 80 % down).
    auto read = [&](zarnApplication& app) {
        const std::string s = modelState(app);
        headReading r;
        r.cyclicPitch = scriptNumber(s + ".cyclic[1]");
        r.cyclicRoll = scriptNumber(s + ".cyclic[2]");
        r.collective = scriptNumber(s + ".collective[1]");
        return r;
    };
    struct stickCase {
        const char* name;
        double elevator, aileron, collective;  // the sticks
        headReading expected;
    } cases[] = {
        {"centred", 0, 0, 0, {0, 0, 0.37}},
        {"elevator back", 0.8, 0, 0, {0.8, 0, 0.37}},
        {"aileron left", 0, -0.8, 0, {0, -0.8, 0.37}},
        {"collective up", 0, 0, 0.8, {0, 0, 0.87}},
        {"collective down", 0, 0, -0.8, {0, 0, -0.12}},
    };
    for (const stickCase& c : cases) {
        SCOPED_TRACE(c.name);
        mixSwashPlate(hands, c.elevator, c.aileron, c.collective);
        frames(15);
        const headReading r = read(*session.app);
        std::printf("%-16s cyclic pitch %.3f, cyclic roll %.3f, collective %.3f\n", c.name, r.cyclicPitch, r.cyclicRoll,
                    r.collective);
        EXPECT_NEAR(r.cyclicPitch, c.expected.cyclicPitch, 0.05);
        EXPECT_NEAR(r.cyclicRoll, c.expected.cyclicRoll, 0.05);
        EXPECT_NEAR(r.collective, c.expected.collective, 0.05);
    }
    zarnObject* m = session.app->getModel(0);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->crashed);
}
