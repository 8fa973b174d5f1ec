#include "tools/flightRunner/flightRunner.h"
#include "app/competition/zarnCompetition.h"
#include "tools/flightRunner/flightSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <chrono>
#include <thread>

#include <lua.hpp>
#include <ode/ode.h>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbCalibration.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnObject.h"
#include "app/screens/zarnScreens.h"
#include "app/multiplayer/zarnMultiplayer.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkClient.h"
#include "app/multiplayer/zarnNetworkMasterClient.h"
#include "app/multiplayer/zarnSessionApplication.h"
#include "engine/core/simOptions.h"
#include "engine/core/simConsole.h"
#include "engine/core/simScriptManager.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "platform/files/platformFiles.h"
#include "platform/hid/platformHidScript.h"
#include "platform/hid/platformHidScriptedBus.h"
#include "platform/random/platformRandom.h"
#include "platform/time/platformClock.h"
#include "engine/core/utils.h"

namespace {

// The settings of a returning pilot: the default settings (with the stock "Mode 2" profile for
// pilot 1), an interface calibrated to the full range 0..255 around 128, the language chosen,
// no frame limiter (it would wait on the manual clock), no question at quit, the site and the
// model asked for, and the window size.
}  // namespace

bool prepareFlightUserFolder(const flightRunOptions& o) {
    namespace fs = std::filesystem;
    const std::string user = o.userFolder + "/CorvaneSim";
    std::error_code error;
    fs::create_directories(user, error);
    fs::copy(o.programFolder + "/resources/defaultSettings", user,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) return false;
    if (o.calibrated) {
        vxUsbCalibration calibration(nullptr);
        for (auto& r : calibration.active) r = {0, 255, 128};
        const int interfaces = o.secondTransmitter.empty() ? 1 : 2 + int(o.furtherTransmitters.size());
        for (int i = 0; i < interfaces; ++i)
            if (!platformFiles::writeFileAtomically(user + utils::format("/Settings/controller_%d.vxt", i),
                                                    calibration.write()))
                return false;
    }
    std::string options;
    platformFiles::readFile(user + "/Settings/options.sim", options);
    options += "\noptions.language = \"English\"\noptions.initialSetup = 0\noptions.default_vsync = 0\n";
    options += "options.default_showHelperDialogs = { 0, 0, 0, 0 }\n";
    options += utils::format("options.default_windowSize_x = %d\noptions.default_windowSize_y = %d\n", o.width, o.height);
    options += utils::format("options.default_screenResolution_x = %d\noptions.default_screenResolution_y = %d\n",
                             o.width, o.height);
    options += "options.default_flyingSite = \"" + o.site + "\"\n";
    options += "options.default_model_1 = { \"" + o.model + "\", \"Default\", \"Default\" }\n";
    const size_t pilots = o.secondTransmitter.empty() ? 1 : 2 + o.furtherTransmitters.size();
    for (size_t n = 2; n <= pilots; ++n) {
        options += utils::format("options.default_playerEnabled%d = 1\noptions.default_mappingProfile_Player%d = \"Mode 2\"\n",
                                 int(n), int(n));
        options += utils::format("options.default_model_%d = { \"", int(n)) + o.model + "\", \"Default\", \"Default\" }\n";
    }
    options += o.extraOptions + "\n";
    return platformFiles::writeFileAtomically(user + "/Settings/options.sim", options);
}

namespace {

// The slot of this program's pilot's model: in a session the pilot's slot of the session.
int localModelSlot() { return g_zarnServices.localUserSlot ? std::max(0, g_zarnServices.localUserSlot()) : 0; }

// The controls the model actually used: while the update of the local pilot's model runs, every
// answer of getControl to it (whichever pilot it asked, and whatever answers there: the
// transmitter or a test's hands) is noted in flightRunnerControls[name]; the notes stay until the
// model asks again. The update of the model's type is wrapped once for that (again when the
// model is built anew, which makes its type afresh).
const char* const controlRecorder = R"(
local slot = ...
local entry = objectList and objectList[slot]
local t = type(entry) == "table" and entry.type
if type(t) ~= "table" or type(t.update) ~= "function" then return end
flightRunnerControls = flightRunnerControls or {}
flightRunnerWrapped = flightRunnerWrapped or setmetatable({}, {__mode = "k"})
if flightRunnerWrapped[t.update] then return end
local update = t.update
local function noting(index, dt)
  if index ~= flightRunnerSlot then return update(index, dt) end
  local answer = getControl
  getControl = function(pilot, name)
    local v = answer(pilot, name)
    flightRunnerControls[name] = v
    return v
  end
  local ok, failure = pcall(update, index, dt)
  getControl = answer
  if not ok then error(failure, 0) end
end
flightRunnerWrapped[noting] = true
t.update = noting
)";

void noteModelControls() {
    lua_State* L = g_scriptManager ? g_scriptManager->getState() : nullptr;
    if (!L) return;
    const int top = lua_gettop(L);
    const int slot = localModelSlot();
    lua_pushnumber(L, slot);
    lua_setglobal(L, "flightRunnerSlot");
    if (luaL_loadstring(L, controlRecorder) == 0) {
        lua_pushnumber(L, slot);
        if (lua_pcall(L, 1, 0, 0) != 0) simLog(std::string("flightRunner: ") + lua_tostring(L, -1) + "\n");
    }
    lua_settop(L, top);
}

// The last value of a control that the model got; before it first asked, what its pilot's
// profile gives (0 without a model or a mapping).
double control(const char* name, const zarnObject* model) {
    lua_State* L = g_scriptManager ? g_scriptManager->getState() : nullptr;
    if (!L) return 0;
    const int top = lua_gettop(L);
    bool noted = false;
    double value = 0;
    lua_getglobal(L, "flightRunnerControls");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, name);
        if (lua_isnumber(L, -1)) {
            value = lua_tonumber(L, -1);
            noted = true;
        }
    }
    lua_settop(L, top);
    if (noted || !model || !g_controlProfileManager) return value;
    vxControlProfile* profile = g_controlProfileManager->getPilotProfile(model->controlId);
    vxControlProfileMapping* mapping = profile ? profile->findMapping(name) : nullptr;
    return mapping ? mapping->getValue(model->controlId, false) : 0.0;
}

flightRow rowOf(zarnApplication& app, double ms) {
    flightRow row;
    row.timeMs = ms;
    // Whether this frame's steps ran held (the engine's flag is cleared again at the end of a
    // frame whose steps were due, so the decision is asked).
    row.held = app.decideHold();
    // In a session the local pilot's model is in its pilot slot.
    zarnObject* model = app.getModel(localModelSlot());
    if (model && model->mainBody()) {
        row.hasModel = true;
        simDynamicMath::vec3 p = model->position, v = model->linearVelocity, f = model->forward, u = model->upVector;
        row.position[0] = p.x, row.position[1] = p.y, row.position[2] = p.z;
        row.velocity[0] = v.x, row.velocity[1] = v.y, row.velocity[2] = v.z;
        row.heading = std::atan2(f.x, f.z);
        row.pitch = std::asin(std::max(-1.0, std::min(1.0, double(f.y))));
        // The bank, positive with the right wing down: the up vector's lean towards the model's
        // right, forward x up (the world is right-handed with y up, as the camera shows it).
        double rightY = u.z * f.x - u.x * f.z;
        row.roll = std::atan2(rightY, double(u.y));
    }
    row.throttle = control("engine", model);
    // The roll asked, positive to the right: the models read it from "left_aileron", the left
    // aileron's throw, negative for a right stick.
    row.aileron = -control("left_aileron", model);
    row.elevator = control("left_elevator", model);
    row.rudder = control("rudder", model);
    return row;
}

}  // namespace

std::string standardFlightScript() {
    // Channels: 1 aileron, 2 elevator, 3 throttle, 4 rudder (128 centre); 3 at 0 is idle.
    return "interval 10\n"
           "0     128 128 0   128 0 0 0 0\n"
           "1500  128 166 255 116 0 0 0 0\n"      // full throttle, a touch of up elevator to keep the tail
                                                  // down and a little left rudder against the field's
                                                  // crosswind from the right: the take-off run
           "3500  128 128 255 128 0 0 0 0\n"      // off the ground: controls centred
           "7000  128 122 200 128 0 0 0 0\n"      // less power, a touch of down: a steady climb
           "14000 128 124 180 128 0 0 0 0\n"      // climb on at cruise power
           "22000 150 134 180 140 0 0 0 0\n"      // roll into a right turn
           "22600 128 134 180 134 0 0 0 0\n"      // hold it with a little up elevator
           "25000 100 128 180 116 0 0 0 0\n"      // roll out
           "25900 128 128 180 128 0 0 0 0\n"      // straight on
           "38000 106 134 180 116 0 0 0 0\n"      // roll into a left turn
           "38600 128 134 180 122 0 0 0 0\n"      // hold it
           "41000 156 128 180 140 0 0 0 0\n"      // roll out
           "41900 128 128 180 128 0 0 0 0\n";     // level flight
}

namespace {

// Starts the session the options ask for, as the create and join dialogs do.
void startSession(const std::string& session) {
    if (session.empty() || !g_zarnNetwork || !g_options || !g_zarnOptions) return;
    if (session == "host" || session == "host-listed") {
        zarnSessionSettings s;
        s.port = uint16_t(g_options->multiplayer_serverPort);
        s.sessionName = g_zarnOptions->multiplayer_sessionName;
        s.password = g_zarnOptions->multiplayer_password;
        s.maxUsers = g_zarnOptions->multiplayer_maxPilots;
        s.advertise = session == "host-listed";
        g_zarnNetwork->hostSession(s, uint16_t(g_options->multiplayer_clientPort), 5000);
        return;
    }
    size_t first = session.find(':'), last = session.rfind(':');
    if (first == std::string::npos || last == first) return;
    zarnNetworkRemoteServer found;
    found.address = session.substr(first + 1, last - first - 1);
    found.port = std::atoi(session.c_str() + last + 1);
    found.isLocal = session.compare(0, first, "join") == 0;
    g_zarnNetwork->createClient(uint16_t(g_options->multiplayer_clientPort));
    // The search that found a listed session left its link to the master server.
    if (session.compare(0, first, "join-listed") == 0)
        new zarnNetworkMasterClient(g_zarnNetwork, g_zarnNetwork->getApplication()->masterServerHost(),
                                    zarnNetworkMasterClient::masterPort(), zarnNetworkMasterClient::localPort());
    if (zarnNetworkClient* c = g_zarnNetwork->getClient()) {
        c->setJoinPassword(g_zarnOptions->multiplayer_password);
        c->connectToServer(found, 5000);
    }
}

// The session's pilots, by pilot slot: "<slot>:<name> ...".
std::string sessionUsersText() {
    zarnNetworkClient* c = g_zarnNetwork ? g_zarnNetwork->getClient() : nullptr;
    if (!c) return std::string();
    std::vector<std::string> users;
    for (const auto& u : c->getUsers()) users.push_back(utils::format("%d:", u->pilotSlot) + u->pilotName);
    std::sort(users.begin(), users.end());
    std::string out;
    for (const std::string& u : users) out += u + " ";
    return out;
}

flightSessionRow sessionRowOf(zarnApplication& app, double ms) {
    flightSessionRow row;
    row.timeMs = ms;
    zarnNetworkClient* c = g_zarnNetwork ? g_zarnNetwork->getClient() : nullptr;
    row.sessionMs = c ? c->getSessionTime() : 0;
    row.localSlot = g_zarnServices.localUserSlot ? g_zarnServices.localUserSlot() : -1;
    for (int slot = 0; slot < 8; ++slot) {
        zarnObject* m = app.getModel(slot);
        if (!m || !m->mainBody()) continue;
        row.has[slot] = true;
        row.position[slot][0] = m->position.x, row.position[slot][1] = m->position.y, row.position[slot][2] = m->position.z;
    }
    return row;
}

}  // namespace

std::string flightSessionCsv(const std::vector<flightSessionRow>& rows) {
    std::string out = "time_ms,session_ms,local_slot";
    for (int s = 0; s < 8; ++s) out += utils::format(",has%d,x%d,y%d,z%d", s, s, s, s);
    out += "\n";
    for (const flightSessionRow& r : rows) {
        out += utils::format("%.0f,%.1f,%d", r.timeMs, r.sessionMs, r.localSlot);
        for (int s = 0; s < 8; ++s)
            out += utils::format(",%d,%.2f,%.2f,%.2f", r.has[s] ? 1 : 0, r.position[s][0], r.position[s][1], r.position[s][2]);
        out += "\n";
    }
    return out;
}

struct flightSession::parts {
    platformManualClock clock;
    std::chrono::steady_clock::time_point realStart;
    std::unique_ptr<platformScopedClock> clockScope;
    platformHidScriptedBus bus;
    std::shared_ptr<platformHidScriptedDevice> device;
    platformHidScript script;  // the transmitter's, for the pilot's hands
    uint64_t nextReport = 0;
    // The second pilot's transmitter, its script and how far its reports went.
    std::shared_ptr<platformHidScriptedDevice> secondDevice;
    platformHidScript secondScript;
    uint64_t nextSecondReport = 0;
    bool secondPushed = false;  // plugged in while running: its reports are pushed one by one
    // Pilots 3 and 4: their transmitters, their scripts and how far their reports went.
    std::vector<std::shared_ptr<platformHidScriptedDevice>> furtherDevices;
    std::vector<platformHidScript> furtherScripts;
    std::vector<uint64_t> nextFurtherReports;
};

namespace {

// Sends what a transmitter has due by `ms`: with the pilot's hands, each report as the script
// holds it and as the hands move it; otherwise the script's own reports.
void sendDue(platformHidScriptedDevice& device, const platformHidScript& script, uint64_t& next,
             const std::function<void(double, zarnApplication&, uint8_t[8])>& hands, zarnApplication& app, double ms,
             bool readerRuns = true) {
    if (hands && !script.lines.empty()) {
        for (; next * script.intervalMs <= uint64_t(ms); ++next) {
            const uint64_t at = next * script.intervalMs;
            uint8_t channels[8];
            std::copy(script.valuesAt(at).values, script.valuesAt(at).values + 8, channels);
            hands(double(at), app, channels);
            device.pushChannels(channels, (next & 1) != 0);
        }
    } else {
        device.advanceTo(static_cast<uint64_t>(ms));
    }
    if (readerRuns) device.waitUntilIdle(5000);
}

}  // namespace

flightSession::flightSession(const flightRunOptions& o) : p(std::make_unique<parts>()), options(o) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("CORVANE_SCRIPTED_USB");
    // The physics library's own generator (it orders the solver's constraints) starts where a
    // new process starts it, so a flight in a test process is the flight the program flies.
    dRandSetSeed(0);
    if (o.prepareUserFolder && !prepareFlightUserFolder(o)) return;
    if (!o.realClock) p->clockScope = std::make_unique<platformScopedClock>(&p->clock);
    if (!o.transmitter.empty()) {
        p->script.parse(o.transmitter);
        p->device = p->bus.plug(0x1781, 0x0898, "hidraw0");
        if (o.realClock && !o.sticks) p->device->startRealTime(p->script);
        else if (!o.sticks) p->device->useScript(p->script);
    }
    if (!o.transmitter.empty() && !o.secondTransmitter.empty()) {
        p->secondScript.parse(o.secondTransmitter);
        p->secondDevice = p->bus.plug(0x1781, 0x0898, "hidraw1");
        if (!o.secondSticks) p->secondDevice->useScript(p->secondScript);
        for (size_t k = 0; k < o.furtherTransmitters.size(); ++k) {
            p->furtherScripts.emplace_back();
            p->furtherScripts.back().parse(o.furtherTransmitters[k]);
            p->nextFurtherReports.push_back(0);
            p->furtherDevices.push_back(p->bus.plug(0x1781, 0x0898, utils::format("hidraw%d", int(k) + 2)));
            if (!(k < o.furtherSticks.size() && o.furtherSticks[k])) p->furtherDevices.back()->useScript(p->furtherScripts.back());
        }
    }
    installMultiplayerServices();
    installCompetitionServices();
    installEngineSystems();
    installScreenSystems();
    simApplication::setProcessCommandLine("\"" + o.programFolder + "/CorvaneSim\" -SETTINGSPATH " + o.userFolder);
    app = new zarnApplication(simVersion(2, 0, 'n'), nullptr);
    simApplication::setProcessCommandLine("");
    if (app->getStatus()) startSession(o.session);
    p->realStart = std::chrono::steady_clock::now();
    // The same flight every run: the start-up seeded the generator from the date.
    platformRandom::seed(1);
}

flightSession::~flightSession() {
    // A failed start-up saves nothing: the application is deleted only after a good start, as
    // the program does.
    if (app && app->getStatus()) {
        if (options.quitAtEnd) app->quit();
    }
    delete app;
    if (g_console) delete g_console;
}

void flightSession::holdReader(bool held) {
    readerHeld = held;
    if (p->device) p->device->holdReaders(held);
    if (p->device && !held) p->device->waitUntilIdle(5000);
}

void flightSession::unplugInterface() {
    if (!p->device) return;
    p->bus.unplug("hidraw0");
    p->device.reset();
    app->onDeviceChange();
}

void flightSession::plugInterface() {
    if (p->device || options.transmitter.empty()) return;
    platformHidScript script;
    script.parse(options.transmitter);
    p->device = p->bus.plug(0x1781, 0x0898, "hidraw0");
    p->device->useScript(script);
    app->onDeviceChange();
}

void flightSession::plugSecondInterface() {
    if (p->secondDevice || options.transmitter.empty()) return;
    p->secondScript = platformHidScript();
    p->secondScript.parse(options.secondTransmitter.empty() ? options.transmitter : options.secondTransmitter);
    p->secondDevice = p->bus.plug(0x1781, 0x0898, "hidraw1");
    // Its reports start now, not with the program: nothing it would have sent before is queued,
    // so its reports are pushed one by one as the script holds them (and the hands move them).
    const uint64_t interval = std::max<uint64_t>(1, uint64_t(p->secondScript.intervalMs));
    p->nextSecondReport = uint64_t(ms) / interval + 1;
    p->secondPushed = true;
    app->onDeviceChange();
}

void flightSession::unplugSecondInterface() {
    if (!p->secondDevice) return;
    p->bus.unplug("hidraw1");
    p->secondDevice.reset();
    app->onDeviceChange();
}

void flightSession::frame(bool draw) {
    ms += options.frameMs;
    if (options.realClock) std::this_thread::sleep_until(p->realStart + std::chrono::microseconds(int64_t(ms * 1000)));
    else p->clock.advanceMs(options.frameMs);
    // On the real clock the script replays in real time, as the program replays the scripted
    // interface of CORVANE_SCRIPTED_USB (the pilot's hands need the reports handed over).
    const bool replayedInRealTime = options.realClock && !options.sticks;
    if (p->device && !transmitterStopped && !replayedInRealTime)
        sendDue(*p->device, p->script, p->nextReport, options.sticks, *app, ms, !readerHeld);
    if (p->secondDevice) {
        static const std::function<void(double, zarnApplication&, uint8_t[8])> asScripted = [](double, zarnApplication&,
                                                                                             uint8_t[8]) {};
        const auto& hands = options.secondSticks || !p->secondPushed ? options.secondSticks : asScripted;
        sendDue(*p->secondDevice, p->secondScript, p->nextSecondReport, hands, *app, ms);
    }
    for (size_t k = 0; k < p->furtherDevices.size(); ++k) {
        static const std::function<void(double, zarnApplication&, uint8_t[8])> scripted;
        const auto& hands = k < options.furtherSticks.size() ? options.furtherSticks[k] : scripted;
        sendDue(*p->furtherDevices[k], p->furtherScripts[k], p->nextFurtherReports[k], hands, *app, ms);
    }
    noteModelControls();
    app->update();
    if (draw) app->redraw();
}

double steadyClockMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

flightRunResult runFlight(const flightRunOptions& o) {
    flightRunResult result;
    const std::string optionsFile = o.userFolder + "/CorvaneSim/Settings/options.sim";
    {
        flightSession session(o);
        zarnApplication* app = session.app;
        result.started = session.started();
        if (!result.started) return result;
        result.siteName = app->flyingSite ? app->currentFlyingSiteName : std::string();

        std::set<const zarnObject*> seen;
        size_t nextShot = 0;
        long frameCount = 0;
        double lastDynamics = app->getDynamicsTime();
        // The run's timed actions and its end, in ms of its own clock. Counted from timesFromMs,
        // they are moved back by the time between that moment and this start; one whose moment
        // passed while the program started is done at its first frame.
        const double shiftMs = o.timesFromMs >= 0 ? steadyClockMs() - o.timesFromMs : 0;
        auto due = [&o, shiftMs](double seconds) {
            return o.timesFromMs >= 0 ? std::max(seconds * 1000.0 - shiftMs, o.frameMs) : seconds * 1000.0;
        };
        const double end = o.timesFromMs >= 0 ? o.seconds * 1000.0 - shiftMs : o.seconds * 1000.0;
        flightSteps steps(o.steps, o.screenshotPrefix);
        while (session.elapsedMs() < end - 1e-9 && !steps.quitRequested()) {
            if (o.transmitterStopsAt >= 0 && session.elapsedMs() + o.frameMs >= o.transmitterStopsAt * 1000.0)
                session.stopTransmitter();
            ++frameCount;
            const bool shotDue = nextShot < o.screenshotTimes.size() &&
                                 session.elapsedMs() + o.frameMs >= o.screenshotTimes[nextShot] * 1000.0;
            session.frame(shotDue || o.drawEvery <= 1 || frameCount % o.drawEvery == 0);
            double ms = session.elapsedMs();
            int localSlot = g_zarnServices.localUserSlot ? std::max(0, g_zarnServices.localUserSlot()) : 0;
            if (zarnObject* m = app->getModel(localSlot)) {
                if (seen.insert(m).second) ++result.modelsCreated;
                if (result.modelName.empty()) result.modelName = m->modelSelection.modelName;
            }
            if (!o.session.empty() || !o.steps.empty()) result.sessionRows.push_back(sessionRowOf(*app, ms));
            if (app->getDynamicsTime() != lastDynamics) {
                lastDynamics = app->getDynamicsTime();
                result.rows.push_back(rowOf(*app, ms));
            }
            while (nextShot < o.screenshotTimes.size() && ms >= o.screenshotTimes[nextShot] * 1000.0) {
                std::string path =
                    o.screenshotPrefix + utils::format("%d.bmp", static_cast<int>(o.screenshotTimes[nextShot] * 1000));
                if (g_graphics && g_graphics->renderer) g_graphics->renderer->captureScreenshot(path);
                if (platformFiles::fileExists(path)) result.screenshots.push_back(path);
                ++nextShot;
            }
            for (const auto& line : o.chat)
                if (ms - o.frameMs < due(line.first) && ms >= due(line.first))
                    app->onTextEntered(simMessageLogEntry(line.second, 2));
            if (o.sessionUsersAt >= 0 && ms - o.frameMs < due(o.sessionUsersAt) && ms >= due(o.sessionUsersAt))
                result.sessionUsers = sessionUsersText();
            for (double at : o.spectateToggles)
                if (ms - o.frameMs < due(at) && ms >= due(at) && g_zarnServices.toggleSpectate)
                    g_zarnServices.toggleSpectate();
            steps.advance(ms);
            if (o.onFrame) o.onFrame(ms, *app);
        }
        result.stepsFailed = steps.failed() || (steps.remaining() > 0 && !steps.quitRequested());
        if (steps.remaining() > 0 && !steps.failed()) simLog("Flight steps left undone at the end of the run\n");
        if (o.sessionUsersAt < 0) result.sessionUsers = sessionUsersText();
        for (int i = 0; i < app->getMessageCount(); ++i)
            if (const simMessageLogEntry* m = app->getMessage(i))
                result.messages.push_back(std::to_string(m->type) + " " + m->text);
        // Quitting must write the options anew.
        std::remove(optionsFile.c_str());
    }
    std::string after;
    result.optionsWritten = platformFiles::readFile(optionsFile, after) && after.find("options") != std::string::npos;
    platformFiles::readFile(o.userFolder + "/CorvaneSim/diagnostic.log", result.log);
    result.stateHash = flightStateHash(result.rows);
    return result;
}

std::string flightRowsCsv(const std::vector<flightRow>& rows) {
    std::string out = "time_ms,x,y,z,vx,vy,vz,heading,pitch,roll,throttle,aileron,elevator,rudder,held,model\n";
    for (const flightRow& r : rows)
        out += utils::format("%.0f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.5f,%.5f,%.5f,%.4f,%.4f,%.4f,%.4f,%d,%d\n", r.timeMs,
                             r.position[0], r.position[1], r.position[2], r.velocity[0], r.velocity[1], r.velocity[2],
                             r.heading, r.pitch, r.roll, r.throttle, r.aileron, r.elevator, r.rudder, r.held ? 1 : 0,
                             r.hasModel ? 1 : 0);
    return out;
}

uint64_t flightStateHash(const std::vector<flightRow>& rows) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    for (const flightRow& r : rows) {
        const double values[] = {r.timeMs,   r.position[0], r.position[1], r.position[2], r.velocity[0],
                                 r.velocity[1], r.velocity[2], r.heading,   r.pitch,       r.roll,
                                 r.throttle, r.aileron,     r.elevator,    r.rudder};
        mix(values, sizeof values);
        unsigned char flags = (r.held ? 1 : 0) | (r.hasModel ? 2 : 0);
        mix(&flags, 1);
    }
    return h;
}
