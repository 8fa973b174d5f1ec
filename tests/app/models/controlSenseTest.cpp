#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/utils.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/models/modelPilots.h"
#include "tests/app/models/modelPixels.h"

// Right is right: a short right input of each control of every shipped model, through the stock
// profile and the whole program, turns, rolls or moves the model to the pilot's right, against
// the same flight without the input. Measured from the model's path and attitude in the world,
// not from the script's values: the right of a path along d is d x up, where the pilot's camera
// shows it (a model flying away from the pilot has +x on the left of the screen). The senses
// that were always right (up elevator raises the nose) are held beside them.
using namespace modelFlight;

namespace {

// What a flight of one model without the input is: its transmitter lines and the pilot's hands.
struct baseFlight {
    const char* model;
    std::vector<std::string> lines;
    bool glideHands = false;  // the glider's elevator held on the glide
    bool hoverHands = false;  // the helicopter's height held on the collective, cyclic left alone
};

const baseFlight biplane{"pittsSpecial",
                         {"0 128 128 0 128 0 0 0 0", "1500 128 166 255 128 0 0 0 0", "3500 128 128 255 128 0 0 0 0"}};
const baseFlight glider{"skylarkGlider", {"0 128 128 0 128 0 0 0 0"}, true};
const baseFlight helicopter{"kestrelHeli",
                            {"0 128 128 0 128 0 0 0 0", "500 128 128 255 128 0 100 0 0"}, false, true};
const baseFlight boat{"otterBoat", {"0 128 128 0 128 0 0 0 0", "1000 128 128 255 128 0 0 0 0"}};

struct senseCase {
    const char* name;
    const baseFlight* base;
    int channel, raw;          // the stick moved (1..8) and where to
    double from, to, measure;  // ms: the stick held, and when the outcome is taken
    // At least, against the flight without the input (0: not asked):
    double right;   // m the model moved to the right of its path (of its nose, hovering)
    double turned;  // degrees its path (its nose, hovering or for yaw) turned to the right
    double banked;  // degrees of bank to the right, the most on the way
    double noseUp;  // degrees its nose rose
    bool yaw;       // the nose's turn, not the path's
};

const senseCase cases[] = {
    // The biplane in its climb: a 0.3 s touch of right aileron banks it right wing down and turns
    // it right.
    {"biplane, right aileron", &biplane, 1, 170, 6000, 6300, 7500, 1, 5, 15, 0, false},
    {"biplane, right rudder", &biplane, 4, 230, 6000, 6500, 6600, 0, 2, 0, 0, true},
    {"biplane, up elevator", &biplane, 2, 200, 6000, 6300, 6500, 0, 0, 0, 5, false},
    // The glider thrown away from the pilot.
    {"glider, right aileron", &glider, 1, 220, 2000, 2400, 4000, 0.5, 5, 10, 0, false},
    {"glider, right rudder", &glider, 4, 255, 2000, 2600, 4000, 0, 5, 0, 0, true},
    // The helicopter hovering 3 m over its pad: right cyclic tilts it and moves it to its right.
    {"helicopter, right cyclic", &helicopter, 1, 200, 10000, 10300, 12500, 1, 0, 5, 0, false},
    {"helicopter, right tail rotor", &helicopter, 4, 200, 10000, 10300, 11000, 0, 20, 0, 0, true},
    {"helicopter, back cyclic", &helicopter, 2, 200, 10000, 10300, 10500, 0, 0, 0, 3, false},
    // The boat at full speed on the pond.
    {"boat, right rudder", &boat, 4, 255, 3000, 3400, 4000, 0.5, 20, 0, 0, false},
};

// The channel values of a transmitter line.
std::vector<int> valuesOf(const std::string& line) {
    std::vector<int> v;
    for (size_t at = 0; at < line.size();) {
        while (at < line.size() && line[at] == ' ') ++at;
        if (at >= line.size()) break;
        v.push_back(std::atoi(line.c_str() + at));
        while (at < line.size() && line[at] != ' ') ++at;
    }
    return v;
}

// The base flight's lines with the stick held from `from` to `to` (the base lines change no
// stick in that time).
std::vector<std::string> withInput(const senseCase& c) {
    std::vector<std::string> lines;
    std::vector<int> held;
    auto lineOf = [](double ms, std::vector<int> v) {
        std::string s = std::to_string(int(ms));
        for (size_t i = 1; i < v.size(); ++i) s += " " + std::to_string(v[i]);
        return s;
    };
    bool added = false;
    for (const std::string& l : c.base->lines) {
        std::vector<int> v = valuesOf(l);
        if (!added && v[0] > c.from) {
            std::vector<int> moved = held;
            moved[size_t(c.channel)] = c.raw;
            lines.push_back(lineOf(c.from, moved));
            lines.push_back(lineOf(c.to, held));
            added = true;
        }
        lines.push_back(l);
        held = v;
    }
    if (!added) {
        std::vector<int> moved = held;
        moved[size_t(c.channel)] = c.raw;
        lines.push_back(lineOf(c.from, moved));
        lines.push_back(lineOf(c.to, held));
    }
    return lines;
}

outcome flyWith(const baseFlight& b, const std::vector<std::string>& lines, double seconds) {
    flight f;
    f.model = b.model;
    f.siteWind = false;
    f.seconds = seconds;
    f.transmitter = transmitter(lines);
    glidePilot glide;
    hoverPilot hover;
    bool collectiveInHand = false;
    f.onFrame = [&](double ms, zarnApplication& app) {
        if (b.glideHands) glide(ms, app);
        double collective, cyclicPitch, cyclicRoll;
        if (b.hoverHands && hover.demands(ms, app, collective, cyclicPitch, cyclicRoll)) {
            if (!collectiveInHand) handOn("collective_pitch");
            collectiveInHand = true;
            setHand("collective_pitch", collective);
        }
    };
    return fly(f);
}

double pathHeading(const flightRow& r) { return std::atan2(r.velocity[0], r.velocity[2]); }

}  // namespace

TEST(ControlSense, ARightInputMovesEveryModelToThePilotsRight) {
    std::map<const baseFlight*, outcome> without;
    for (const senseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double seconds = c.measure / 1000 + 0.2;
        outcome& b = without[c.base];
        if (b.run.rows.empty() || b.run.rows.back().timeMs < c.measure) b = flyWith(*c.base, c.base->lines, seconds);
        const outcome with = flyWith(*c.base, withInput(c), seconds);
        ASSERT_TRUE(b.run.started && with.run.started);
        EXPECT_FALSE(b.crashed || with.crashed);
        EXPECT_EQ(with.modelsCreated, 1);
        const flightRow *start = at(b, c.from), *b1 = at(b, c.measure), *w1 = at(with, c.measure);
        ASSERT_TRUE(start && b1 && w1);
        // The right of the path (or of the nose, hovering or yawing) where the input began.
        const bool hovering = c.base->hoverHands;
        const double d = hovering || c.yaw ? start->heading : pathHeading(*start);
        const double rx = -std::cos(d), rz = std::sin(d);  // (sin d, 0, cos d) x up
        const double right = ((w1->position[0] - b1->position[0]) * rx + (w1->position[2] - b1->position[2]) * rz) / 100;
        const double turned = (hovering || c.yaw ? turnedRight(b1->heading, w1->heading)
                                                 : turnedRight(pathHeading(*b1), pathHeading(*w1))) *
                              degrees;
        double banked = -1e9;
        for (const flightRow& r : with.run.rows) {
            const flightRow* same = r.hasModel && r.timeMs >= c.from && r.timeMs <= c.measure ? at(b, r.timeMs) : nullptr;
            if (same) banked = std::max(banked, (r.roll - same->roll) * degrees);
        }
        const double noseUp = (w1->pitch - b1->pitch) * degrees;
        std::printf("%-30s moved %+.2f m to the right, turned %+.1f degrees right, banked %+.1f right, nose %+.1f up\n",
                    c.name, right, turned, banked, noseUp);
        if (c.right > 0) EXPECT_GT(right, c.right);
        if (c.turned > 0) EXPECT_GT(turned, c.turned);
        if (c.banked > 0) EXPECT_GT(banked, c.banked);
        if (c.noseUp > 0) EXPECT_GT(noseUp, c.noseUp);
    }
}

// The picture the pilot sees: the glider thrown away from the pilot, banked by the aileron
// stick, has the wing on the side of the stick down on the screen. The model's pixels (those
// that change when the frame is drawn without it) are compared at both ends of the span: the
// quarter furthest right on the screen against the quarter furthest left.
TEST(ControlSense, ABankPutsTheWingOnItsSideDownOnTheScreen) {
    struct bankCase {
        const char* name;
        int aileron;      // raw channel 1 from 0.8 s
        bool rightDown;   // the right end of the wings lower on the screen
    } bankCases[] = {{"right aileron", 210, true}, {"left aileron", 46, false}};
    for (const bankCase& c : bankCases) {
        SCOPED_TRACE(c.name);
        testSupport::tempFolder folder;
        flight f;
        f.model = "skylarkGlider";
        f.siteWind = false;
        f.transmitter = transmitter({"0 128 128 0 128 0 0 0 0", utils::format("800 %d 128 0 128 0 0 0 0", c.aileron)});
        flightRunOptions o = optionsFor(f, folder.path());
        o.quitAtEnd = false;
        flightSession session(o);
        ASSERT_TRUE(session.started());
        glidePilot pilot;
        double bank = 0;
        bool awayFromThePilot = false;
        while (session.elapsedMs() < 3000 && std::fabs(bank) < 25 / degrees) {
            session.frame(false);
            pilot(session.elapsedMs(), *session.app);
            if (zarnObject* m = session.app->getModel(0)) {
                bank = bankOf(*m);
                // Seen from behind: the model flies along the pilot's line of sight.
                awayFromThePilot = m->forward.x * m->position.x + m->forward.z * m->position.z > 0;
            }
        }
        std::printf("%s: banked %.0f degrees right at %.2f s\n", c.name, bank * degrees, session.elapsedMs() / 1000);
        ASSERT_GT(std::fabs(bank), 20 / degrees) << "the glider did not bank";
        EXPECT_EQ(bank > 0, c.rightDown) << "banked the other way";
        EXPECT_TRUE(awayFromThePilot);
        session.frame(true);
        const frameCapture::picture frame = frameCapture::lastFrame();
        frameCapture::keep(frame, std::string("bank_") + (c.rightDown ? "right" : "left"));
        const modelPixels model = modelPixelsOf(frame, *session.app);
        ASSERT_TRUE(model.found());
        const int span = model.x1 - model.x0;
        ASSERT_GT(span, 20) << "the glider is too small to see its wings";
        double leftY = 0, rightY = 0;
        int leftN = 0, rightN = 0;
        for (const auto& [x, y] : model.at) {
            if (x < model.x0 + span / 4) leftY += y, ++leftN;
            if (x >= model.x1 - span / 4) rightY += y, ++rightN;
        }
        ASSERT_TRUE(leftN > 0 && rightN > 0);
        leftY /= leftN, rightY /= rightN;
        std::printf("%s: the wings span %d pixels; their left end at y %.1f, their right end at y %.1f\n", c.name, span,
                    leftY, rightY);
        // Screen rows count downwards.
        if (c.rightDown) EXPECT_GT(rightY, leftY + 3) << "the right wing is not down on the screen";
        else EXPECT_GT(leftY, rightY + 3) << "the left wing is not down on the screen";
    }
}
