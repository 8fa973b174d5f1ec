#pragma once
#include <gtest/gtest.h>
#include <lua.hpp>
#include <ode/ode.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/model/zarnObject.h"
#include "engine/core/simScriptManager.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// A flight of one of the shipped models on "flyingField" through the whole program, from a
// fresh settings folder, flown by the scripted transmitter (Mode 2: 1 aileron, 2 elevator,
// 3 throttle, 4 rudder, 5 the gear switch, 6 collective pitch) on the manual clock.
namespace modelFlight {

constexpr double degrees = 180.0 / 3.14159265358979;

// The option line that gives pilot 1 the stock helicopter profile, as the controls screen does.
constexpr const char* helicopterProfile = "options.default_mappingProfile_Player1 = \"Mode 2 Helicopter\"\n";

struct flight {
    std::string model;
    std::string transmitter;
    double seconds = 10;
    bool siteWind = true;          // the field's own wind; false: calm air
    std::string extraOptions;      // more option lines
    std::function<void(double ms, zarnApplication& app)> onFrame;
    // The pilot's hands on the transmitter's sticks (the flight runner's `sticks`).
    std::function<void(double ms, zarnApplication& app, uint8_t channels[8])> sticks;
};

struct outcome {
    flightRunResult run;
    bool crashed = false;      // the model crashed at some time
    int modelsCreated = 0;     // more than one: the model was reset
    bool finite = true;        // every recorded value was finite
};

// Puts pilot 1's hand on one control: from now on the control of pilot 1 (the pilot of the
// model flown) reads the Lua global `handOn_<name>` whenever it is set, else the transmitter.
inline void handOn(const char* control) {
    g_scriptManager->runString(std::string("local fromTransmitter = getControl\n"
                                           "function getControl(pilot, name)\n"
                                           "  if pilot == 0 and name == \"") + control + "\" and handOn_" + control +
                               " then return handOn_" + control + " end\n"
                                                                  "  return fromTransmitter(pilot, name)\n"
                                                                  "end\n");
}
// A number the model scripts can see, from a Lua expression (NaN when it is not a number).
inline double scriptNumber(const std::string& expression) {
    lua_State* L = g_scriptManager->getState();
    double value = std::nan("");
    if (luaL_dostring(L, ("return " + expression).c_str()) == 0 && lua_isnumber(L, -1)) value = lua_tonumber(L, -1);
    lua_settop(L, 0);
    return value;
}
// The state table the script of the first pilot's model keeps.
inline std::string modelState(zarnApplication& app) {
    zarnObject* m = app.getModel(0);
    return "objectList[" + std::to_string(m ? m->index : -1) + "]";
}
inline void setHand(const char* control, double value) {
    g_scriptManager->runString(std::string("handOn_") + control + " = " + std::to_string(value) + "\n");
}

// The flight runner's options for a flight from a fresh user folder. The physics solver orders
// its constraints by its own generator, which lives as long as the process: it is reset here, so
// that each flight starts as a fresh program does.
inline flightRunOptions optionsFor(const flight& f, const std::string& userFolder) {
    dRandSetSeed(0);
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = userFolder;
    o.model = f.model;
    o.transmitter = f.transmitter;
    o.seconds = f.seconds;
    o.drawEvery = 1000;  // the flight is measured, not the picture
    o.extraOptions = f.extraOptions;
    o.sticks = f.sticks;
    if (!f.siteWind) o.extraOptions += "\noptions.weather_useFlyingSiteConditions = 0\n";
    return o;
}

inline outcome fly(const flight& f) {
    testSupport::tempFolder folder;
    flightRunOptions o = optionsFor(f, folder.path());
    outcome out;
    o.onFrame = [&](double ms, zarnApplication& app) {
        if (zarnObject* m = app.getModel(0))
            if (m->crashed) out.crashed = true;
        if (f.onFrame) f.onFrame(ms, app);
    };
    out.run = runFlight(o);
    out.modelsCreated = out.run.modelsCreated;
    // For tuning: MODEL_FLIGHT_DUMP=<prefix> writes every flight's rows and log, numbered.
    if (const char* dump = std::getenv("MODEL_FLIGHT_DUMP")) {
        static int flights = 0;
        std::string name = std::string(dump) + std::to_string(++flights);
        testSupport::writeFile(name + ".csv", flightRowsCsv(out.run.rows));
        testSupport::writeFile(name + ".log", out.run.log);
    }
    for (const flightRow& r : out.run.rows)
        for (double v : {r.position[0], r.position[1], r.position[2], r.velocity[0], r.velocity[1], r.velocity[2],
                         r.heading, r.pitch, r.roll})
            if (!std::isfinite(v)) out.finite = false;
    return out;
}

// The recorded step nearest to a time (ms), or none.
inline const flightRow* at(const outcome& o, double ms) {
    const flightRow* best = nullptr;
    for (const flightRow& r : o.run.rows)
        if (r.hasModel && (!best || std::fabs(r.timeMs - ms) < std::fabs(best->timeMs - ms))) best = &r;
    return best;
}

// Where right is. The program's world is right-handed with y up, and the pilot's camera shows
// it as it is: a model moving along d has its right along d x up, (-d.z, 0, d.x) on the ground.
// A model turning to its right turns its nose from +z towards -x, so atan2(x, z) of its
// heading (a flightRow's heading) falls.

// Radians turned to the right from one heading (a flightRow's) to another, the shorter way.
inline double turnedRight(double from, double to) { return -std::remainder(to - from, 2 * M_PI); }
// The bank of a model (radians), positive with its right wing down: its up vector leans to its
// right, forward x up.
inline double bankOf(const zarnObject& m) {
    const simDynamicMath::vec3 f = m.forward, u = m.upVector;
    const double rx = -f.z, rz = f.x, l = std::hypot(rx, rz);
    if (l < 1e-9) return 0;
    return std::atan2((u.x * rx + u.z * rz) / l, double(u.y));
}

inline double horizontal(const flightRow& a, const flightRow& b) {
    return std::hypot(b.position[0] - a.position[0], b.position[2] - a.position[2]);
}

inline double speedOf(const flightRow& r) {
    return std::sqrt(r.velocity[0] * r.velocity[0] + r.velocity[1] * r.velocity[1] + r.velocity[2] * r.velocity[2]);
}

// A transmitter script: the lines given as "time ch1 ... ch8", sent every 10 ms.
inline std::string transmitter(const std::vector<std::string>& lines) {
    std::string s = "interval 10\n";
    for (const auto& l : lines) s += l + "\n";
    return s;
}

}  // namespace modelFlight
