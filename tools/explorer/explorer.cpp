#include "tools/explorer/explorer.h"

#include <lua.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkMasterClient.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/updates/vxGui_updates.h"
#include "app/widgets/vxWidgetServices.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiCustomButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/gui/simGuiProgressBar.h"
#include "engine/core/utils.h"
#include "platform/files/platformFiles.h"
#include "platform/net/netPeer.h"
#include "platform/shell/platformShell.h"
#include "platform/window/platformMessageBox.h"
#include "tools/flightRunner/flightRunner.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Errors the program logs on purpose when a pilot does what the explorer does: each with the
// verbs of the steps that explain it (empty: any step), the reason it is expected and, where only
// the model loader's reason explains it, what that reason (its last ">> " line before) holds.
struct expectedError {
    const char* text;
    std::vector<std::string> verbs;
    const char* reason;
    const char* after = "";
};

const std::vector<expectedError>& expectedErrors() {
    static const std::vector<expectedError> list = {
        // The explorer runs without a PATH, so that no browser is started: the manual's page has
        // no viewer to open it (what the pilot is then shown belongs to the manual's own issue).
        {"the manual viewer could not be started", {"menu", "click", "double", "key"},
         "no viewer is installed for the explorer's runs"},
        // A training mode or competition that refuses the flown model (a helicopter exercise with
        // an aeroplane) is turned off by the model's load, which fails with 3; the model is made
        // again outside the mode.
        {"ERROR (zarnApplication::createModel): Model creation failed (3)", {},
         "the training mode refused the model and was turned off", ">> Model not compatible with training mode"},
        {"ERROR (zarnApplication::createModel): Model creation failed (3)", {},
         "the competition refused the model and was turned off", ">> Model not compatible with competition mode"},
    };
    return list;
}

// ---------------------------------------------------------------------------------------------
// Planted faults, to try the explorer on.

bool plantReadsPast = false;

int plantedShow(lua_State*) {
    // A handler that looks up the last row of its list; the planted fault reads one row past it.
    std::vector<int> rows = {11, 12, 13};
    const size_t index = plantReadsPast ? rows.size() : rows.size() - 1;
    volatile int row = rows.data()[index];
    simLog(utils::format("explorerPlant::show: row %d\n", int(row)));
    return 0;
}

void plantFault(const std::string& plant) {
    if (plant.empty() || !g_scriptManager) return;
    std::string script = "setCollection(\"explorerPlant\")\n";
    if (plant == "closeless" || plant == "closeable") {
        const std::string close = plant == "closeless" ? "" : "destroyCollection('explorerPlant')";
        script += "createGuiDialogBox(\"dialog_explorerPlant\", 0, 0, 320, 150, \"Planted fault\", \"centre\", \"\")\n"
                  "gui_setAttribute(\"dialog_explorerPlant\", \"modal\", \"1\")\n"
                  "gui_setCurrentDialogForm(\"dialog_explorerPlant\")\n"
                  "createGuiButton(\"button_explorerPlantClose\", 200, 110, 100, 26, \"Close\", \"" + close + "\")\n"
                  "gui_setCancelElement(\"button_explorerPlantClose\")\n";
    } else {
        // A dialog with one button whose handler holds the fault (or its sound twin).
        std::string handler;
        if (plant == "overread" || plant == "inbounds") {
            plantReadsPast = plant == "overread";
            g_scriptManager->registerFunction(&plantedShow, "explorerPlant_show");
            handler = "explorerPlant_show()";
        } else if (plant == "error") {
            handler = "console('ERROR (explorerPlant::show): the planted fault\\\\n')";
        } else {
            handler = "console('explorerPlant::show: pressed\\\\n')";
        }
        script += "createGuiDialogBox(\"dialog_explorerPlant\", 0, 0, 240, 110, \"Planted fault\", \"centre\", \"\")\n"
                  "gui_setCurrentDialogForm(\"dialog_explorerPlant\")\n"
                  "createGuiButton(\"button_explorerPlantShow\", 70, 60, 100, 26, \"Show\", \"" + handler + "\")\n";
    }
    script += "gui_setCurrentDialogForm(\"\")\nsetCollection(\"general\")\n";
    g_scriptManager->runString(script);
}

// ---------------------------------------------------------------------------------------------

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double residentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

bool shownOnScreen(simGuiElement* e) {
    for (simGuiElement* p = e; p; p = p->getParent())
        if (!p->isVisible() || p->getAlpha() <= 0.01f) return false;
    return true;
}

bool inside(simGuiElement* e, const simGuiElement* dialog) {
    for (simGuiElement* p = e->getParent(); p; p = p->getParent())
        if (p == dialog) return true;
    return false;
}

bool interactive(simGuiElement* e) {
    // A bar that seeks when it is dragged (the recorder's) is a control.
    if (auto* bar = dynamic_cast<simGuiProgressBar*>(e)) return bar->scrubbable;
    static const std::set<std::string> passive = {"simGuiLabel",      "simGuiImage",      "simGuiGroupFrame",
                                                  "simGuiProgressBar", "simGuiDialogBox", "simGuiMenu",
                                                  "simGuiRadioButtonGroup"};
    return passive.count(e->getTypeName()) == 0;
}

bool isButton(simGuiElement* e) {
    return e->getTypeName() == "simGuiButton" || dynamic_cast<simGuiCustomButton*>(e) != nullptr;
}

// The rectangle a click on the element lands in (a custom button's hit area where it has one).
void clickArea(simGuiElement* e, int& x, int& y, int& w, int& h) {
    x = e->getX(), y = e->getY(), w = std::max(1, e->getWidth()), h = std::max(1, e->getHeight());
    if (auto* c = dynamic_cast<simGuiCustomControl*>(e)) {
        if (c->hitRect[2] > c->hitRect[0] && c->hitRect[3] > c->hitRect[1]) {
            x += int(c->hitRect[0]), y += int(c->hitRect[1]);
            w = std::max(1, int(c->hitRect[2] - c->hitRect[0])), h = std::max(1, int(c->hitRect[3] - c->hitRect[1]));
        }
    }
}

simGuiDialogBox* liveModal() {
    if (!g_guiManager || !g_guiManager->modalDialog) return nullptr;
    simGuiDialogBox* d = g_guiManager->modalDialog;
    if (!g_guiManager->isElement(d) || !d->isVisible()) return nullptr;
    return d;
}

// The enabled buttons of a modal dialog (its title-bar buttons among them): the ways out.
std::vector<simGuiElement*> waysOut(simGuiDialogBox* dialog) {
    std::vector<simGuiElement*> out;
    const std::string prefix = dialog->getName() + "_button_";
    for (simGuiElement* e : g_guiManager->getInputList()) {
        if (!e->isEnabled() || !shownOnScreen(e) || !isButton(e)) continue;
        if (inside(e, dialog) || e->getName().compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    }
    return out;
}

int wayRank(const std::string& name) {
    std::string n = name;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* w : {"cancel", "close", "exit", "ok", "done", "finish", "back", "no", "yes"})
        if (n.find(w) != std::string::npos) return 0;
    return 1;
}

}  // namespace

std::string explorerEscape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c <= ' ' || c >= 0x7f || c == '%' || c == '#') out += utils::format("%%%02X", c);
        else out += char(c);
    }
    return out.empty() ? "%" : out;
}

std::string explorerUnescape(const std::string& text) {
    if (text == "%") return std::string();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool explorerExpectedError(const std::string& line, const std::string& stepVerb, std::string& reason,
                           const std::string& loaderReason) {
    for (const expectedError& e : expectedErrors()) {
        if (line.find(e.text) == std::string::npos) continue;
        if (*e.after && loaderReason.find(e.after) == std::string::npos) continue;
        if (!e.verbs.empty() && std::find(e.verbs.begin(), e.verbs.end(), stepVerb) == e.verbs.end()) continue;
        reason = e.reason;
        return true;
    }
    return false;
}

namespace {

class explorerRun {
public:
    explicit explorerRun(const explorerOptions& o) : options(o), pick(o.seed) {}

    explorerResult run();

private:
    // The program.
    bool startProgram(bool first);
    void frame(bool draw);
    void settle(int n = 3);
    void moveMouse(int x, int y);
    // Steps.
    std::string nextStep();
    void perform(const std::string& line);
    void check(const std::string& verb);
    void fail(const std::string& why);
    std::string typedText();
    std::string elementStep(simGuiElement* dialog);
    std::string recorderStep(simGuiElement* bar);
    void secondPilot(int seconds);
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(pick); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(pick) < p; }

    explorerOptions options;
    explorerResult result;
    std::mt19937 pick;
    std::unique_ptr<flightSession> session;
    std::unique_ptr<std::ofstream> stepsOut;
    uint8_t channels[8] = {128, 128, 0, 128, 0, 0, 0, 0};
    bool unplugged = false, transmitterOff = false;
    // A second interface beside the first (a second pilot's transmitter, for split screen): its
    // pilot holds the sticks centred with the throttle closed.
    bool secondPlugged = false;
    uint8_t secondChannels[8] = {128, 128, 0, 128, 0, 0, 0, 0};
    size_t logRead = 0;
    std::string loaderReason;  // the loader's last ">> " line since the last error
    long stepIndex = 0;
    int messageBoxes = 0;
    std::string currentStep;
    // The modal dialog on top, the steps it has been there, and the ways out tried on it.
    simGuiDialogBox* modal = nullptr;
    std::string modalName;
    float modalCreated = 0;
    std::atomic<bool> inFrame{false};
    std::atomic<double> frameStartCpuMs{0};
    int modalSteps = 0;
    std::set<std::string> triedOut;
    double warmRssMb = 0;
    uint16_t sessionPorts[2] = {0, 0};  // server and client, chosen at the first start
};

bool explorerRun::startProgram(bool first) {
    session.reset();
    flightRunOptions o;
    o.programFolder = options.programFolder;
    o.userFolder = options.userFolder;
    o.transmitter = "interval 10\ncalibration 0 128 255\n0 128 128 0 128 0 0 0 0\n";
    o.drawEvery = 1;
    // Nothing leaves the computer: the update server and the master server are this computer's,
    // on ports where nothing answers.
    o.extraOptions = "options.updates_serverAddress = \"http://127.0.0.1:9\"\n"
                     "options.multiplayer_masterServerIp = \"127.0.0.1\"\n";
    // A session is hosted and joined on ports free when the run began, not the fixed ones that
    // another program on this computer (a test beside it) may hold.
    if (sessionPorts[0] == 0)
        for (uint16_t& port : sessionPorts) port = netFreeLoopbackUdpPort();
    o.extraOptions += utils::format("options.multiplayer_serverPort = %d\noptions.multiplayer_clientPort = %d\n",
                                    int(sessionPorts[0]), int(sessionPorts[1]));
    o.prepareUserFolder = first && options.start != "fresh";
    o.calibrated = true;
    o.sticks = [this](double, zarnApplication&, uint8_t c[8]) { std::copy(channels, channels + 8, c); };
    o.secondSticks = [this](double, zarnApplication&, uint8_t c[8]) { std::copy(secondChannels, secondChannels + 8, c); };
    // A second interface plugged in before the program quit is there when it starts again.
    if (secondPlugged) o.secondTransmitter = o.transmitter;
    if (first && options.start == "fresh") {
        // The folder as a first start without a display leaves it: the default settings copied,
        // English and the first-run set-up done (its language screen waits inside the start-up,
        // before any step could answer it); no calibration of the interface, the helper dialogs
        // and the quit question on.
        namespace fs = std::filesystem;
        std::error_code error;
        const std::string user = options.userFolder + "/CorvaneSim";
        fs::create_directories(user, error);
        fs::copy(options.programFolder + "/resources/defaultSettings", user,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        std::string defaults;
        platformFiles::readFile(user + "/Settings/options.sim", defaults);
        platformFiles::writeFileAtomically(user + "/Settings/options.sim",
                                           defaults + "\noptions.language = \"English\"\noptions.initialSetup = 0\n" + o.extraOptions);
    }
    logRead = 0;
    loaderReason.clear();
    modal = nullptr;
    modalSteps = 0;
    triedOut.clear();
    session = std::make_unique<flightSession>(o);
    if (!session->started()) return false;
    if (first) plantFault(options.plant);
    if (unplugged) session->unplugInterface();
    if (transmitterOff) session->stopTransmitter();
    settle(5);
    check("start");
    return true;
}


void explorerRun::frame(bool draw) {
    const auto begin = std::chrono::steady_clock::now();
    const double cpuBegin = processCpuMs();
    frameStartCpuMs.store(cpuBegin);
    inFrame.store(true);
    session->frame(draw);
    // A frame is as slow as the shorter of its time on the clock and the processor time it took:
    // on a machine busy with other work the clock alone would blame the program for the wait.
    const double ms = std::min(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count(),
                               processCpuMs() - cpuBegin);
    inFrame.store(false);
    ++result.frames;
    result.slowestFrameMs = std::max(result.slowestFrameMs, ms);
    if (options.frameLimitMs > 0 && ms > options.frameLimitMs && !result.failed)
        fail(utils::format("a frame took %.0f ms (limit %.0f ms)", ms, options.frameLimitMs));
}

void explorerRun::settle(int n) {
    for (int i = 0; i < n && session->app->isRunning(); ++i) frame(i == n - 1);
}

void explorerRun::moveMouse(int x, int y) {
    g_input->postMouseMoveTo(x, y);
}

void explorerRun::fail(const std::string& why) {
    if (result.failed) return;
    result.failed = true;
    result.failure = why;
    if (stepsOut) {
        *stepsOut << "# FAILED at step " << stepIndex << ": " << why << "\n";
        stepsOut->flush();
    }
}

std::string explorerRun::typedText() {
    switch (uniform(0, 6)) {
        case 0: return "Explorer " + std::to_string(uniform(0, 999));
        case 1: return std::string(size_t(uniform(200, 2000)), char('a' + uniform(0, 25)));
        case 2: {
            std::string s;
            for (int i = uniform(1, 12); i > 0; --i) s += char(uniform(0x80, 0xff));
            return s;
        }
        case 3: return "\"quoted' \\\" ]] -- ";
        case 4: return "../../outside";
        case 5: return "..\\a/b:c*?<>|";
        default: return std::to_string(uniform(-100000, 100000)) + (chance(0.5) ? ".5e9" : "");
    }
}

// A click or drag on an interactive element of the dialog: a random point inside it.
std::string explorerRun::elementStep(simGuiElement* dialog) {
    std::vector<simGuiElement*> candidates;
    for (simGuiElement* e : g_guiManager->getInputList())
        if (e->isEnabled() && shownOnScreen(e) && interactive(e) && (!dialog || inside(e, dialog) || e == dialog))
            candidates.push_back(e);
    if (candidates.empty()) return std::string();
    simGuiElement* e = candidates[size_t(uniform(0, int(candidates.size()) - 1))];
    int x, y, w, h;
    clickArea(e, x, y, w, h);
    const int px = x + uniform(0, w - 1), py = y + uniform(0, h - 1);
    const std::string name = " # " + e->getName();
    const std::string type = e->getTypeName();
    // A bar seeks only from a press strictly inside it.
    if (type == "simGuiProgressBar")
        return utils::format("drag %d %d %d %d", x + uniform(1, std::max(1, w - 2)), py, x + uniform(0, w - 1), py) + name;
    if ((type == "simGuiSlider" || type == "simGuiWheel" || type == "simGuiDialogBox" || type == "simGuiScrollBar") &&
        chance(0.6))
        return utils::format("drag %d %d %d %d", px, py, px + uniform(-200, 200), py + uniform(-120, 120)) + name;
    if (chance(0.1)) return utils::format("double %d %d", px, py) + name;
    if (chance(0.05)) return utils::format("click %d %d 2", px, py) + name;
    return utils::format("click %d %d", px, py) + name;
}

// The flight recorder through the bar that shows it (its panel, or the tuition bar while a
// tuition video plays): record, play and pause, stop, loop, the view modes, rewind and
// fast-forward held down, save and load (their dialogs are then the frontmost), the speed and
// colour drop-downs, the in and out points and seeking along its status bar; and, while it
// records or plays, the pause hotkey.
std::string explorerRun::recorderStep(simGuiElement* bar) {
    const zarnHotkey& pause = g_zarnOptions ? g_zarnOptions->hotkeys[0] : zarnHotkey();
    if (g_flightRecorder && g_flightRecorder->recordingState != vxFlightRecorder::idle && pause.keyCode > 0 && chance(0.15))
        return utils::format("key %d", pause.keyCode) + (pause.ctrl ? " ctrl" : "") + (pause.shift ? " shift" : "") +
               " # the pause hotkey while the recorder runs";
    static const char* const controls[] = {
        "record", "play", "stop", "loop", "spectate", "fly", "freeLook", "rewind", "fastforward", "save", "load",
        "speed", "colour", "setIn", "clearIn", "setOut", "clearOut", "status", "slider_speed", "colour_A",
        "tuitionMode_play", "tuitionMode_stop", "tuitionMode_rewind", "tuitionMode_fastforward",
        "tuitionMode_status", "tuitionMode_showTransmitter", "tuitionMode_playCommentary"};
    std::vector<simGuiElement*> shown;
    for (const char* c : controls) {
        simGuiElement* e = g_guiManager->getElement(std::string("flightRecorder_") + c);
        if (e && e->isEnabled() && shownOnScreen(e) && inside(e, bar)) shown.push_back(e);
    }
    if (shown.empty()) return std::string();
    simGuiElement* e = shown[size_t(uniform(0, int(shown.size()) - 1))];
    int x, y, w, h;
    clickArea(e, x, y, w, h);
    const int px = x + w / 2, py = y + h / 2;
    const std::string name = e->getName(), note = " # " + name;
    if (name.find("rewind") != std::string::npos || name.find("fastforward") != std::string::npos)
        return utils::format("hold %d %d %d", px, py, uniform(5, 120)) + note;
    if (dynamic_cast<simGuiProgressBar*>(e) || e->getTypeName() == "simGuiSlider")
        return utils::format("drag %d %d %d %d", x + uniform(1, std::max(1, w - 2)), py, x + uniform(0, w - 1), py) + note;
    return utils::format("click %d %d", px, py) + note;
}

std::string explorerRun::nextStep() {
    const int width = 1024, height = 768;  // the flight runner's window
    // A modal dialog that has stayed a while: try its ways out, one after another.
    if (simGuiDialogBox* d = liveModal()) {
        if (d == modal && modalSteps >= 8) {
            if (!triedOut.count("esc")) return "key 27 # a way out of " + d->getName();
            std::vector<simGuiElement*> ways = waysOut(d);
            std::stable_sort(ways.begin(), ways.end(),
                             [](simGuiElement* a, simGuiElement* b) { return wayRank(a->getName()) < wayRank(b->getName()); });
            for (simGuiElement* e : ways) {
                if (triedOut.count(e->getName())) continue;
                int x, y, w, h;
                clickArea(e, x, y, w, h);
                return utils::format("click %d %d # a way out of ", x + w / 2, y + h / 2) + d->getName() + ": " + e->getName();
            }
        }
    }
    // An open combo box: an item of its list.
    for (simGuiElement* e : g_guiManager->getInputList())
        if (auto* combo = dynamic_cast<simGuiComboBox*>(e))
            if (combo->open && shownOnScreen(combo) && chance(0.7)) {
                const int rows = std::max(1, combo->visibleItems);
                return utils::format("click %d %d # an item of ", combo->getX() + combo->getWidth() / 2,
                                     combo->listTop + uniform(0, rows * std::max(14, combo->getHeight()) - 1)) +
                       combo->getName();
            }
    // The flight recorder: a control of its bar while one is shown and no modal dialog is over it.
    if (!liveModal()) {
        simGuiElement* bar = nullptr;
        for (const char* name : {"flightRecorder_tuitionMode_dialog", "flightRecorderDialog"}) {
            simGuiElement* e = g_guiManager->getElement(name);
            if (!bar && e && shownOnScreen(e)) bar = e;
        }
        if (bar && chance(0.2)) {
            std::string step = recorderStep(bar);
            if (!step.empty()) return step;
        }
    }
    // While the program hosts a session: now and then a second pilot joins it and flies a while.
    if (g_zarnNetwork && g_zarnNetwork->getServer() && chance(0.08))
        return utils::format("pilot2 %d # a flight runner joins the session", uniform(10, 40));
    const int roll = uniform(0, 99);
    // The menu bar takes no input while a modal dialog is open.
    if (roll < 14 && !g_guiManager->modalDialog) {
        // A main-menu entry: any enabled entry of a shown menu bar.
        std::vector<std::pair<std::string, std::string>> entries;
        for (simGuiElement* e : g_guiManager->getDrawList()) {
            auto* bar = dynamic_cast<simGuiMenuBar*>(e);
            if (!bar || !bar->isVisible() || bar->hidden) continue;
            std::vector<simGuiMenuBarItem*> pending(bar->items.begin(), bar->items.end());
            while (!pending.empty()) {
                simGuiMenuBarItem* item = pending.back();
                pending.pop_back();
                if (!item->enabled) continue;
                if (item->children.empty()) entries.emplace_back(bar->getName(), item->name);
                pending.insert(pending.end(), item->children.begin(), item->children.end());
            }
        }
        if (!entries.empty()) {
            std::sort(entries.begin(), entries.end());
            // The recorder's panel, opened more often than one entry among all would be.
            const std::pair<std::string, std::string> open("mainMenuBar", "gui_menu_flightRecorder_open");
            if (std::binary_search(entries.begin(), entries.end(), open) && chance(0.15))
                return "menu " + open.first + " " + open.second;
            // And the hosting of a session, which a second pilot may then join.
            const std::pair<std::string, std::string> host("mainMenuBar", "gui_menu_multiplayer_createSession");
            if (std::binary_search(entries.begin(), entries.end(), host) && chance(0.1))
                return "menu " + host.first + " " + host.second;
            const auto& entry = entries[size_t(uniform(0, int(entries.size()) - 1))];
            return "menu " + explorerEscape(entry.first) + " " + explorerEscape(entry.second);
        }
    }
    if (roll < 48) {
        simGuiElement* target = liveModal();
        if (!target) {
            std::vector<simGuiElement*> dialogs;
            for (simGuiElement* e : g_guiManager->getInputList())
                if (dynamic_cast<simGuiDialogBox*>(e) && shownOnScreen(e)) dialogs.push_back(e);
            if (!dialogs.empty()) target = chance(0.7) ? dialogs.front() : dialogs[size_t(uniform(0, int(dialogs.size()) - 1))];
        }
        std::string step = elementStep(target);
        if (!step.empty()) return step;
    }
    if (roll < 56) {
        std::string text = typedText();
        return "type " + explorerEscape(text);
    }
    if (roll < 66) {
        static const int keys[] = {27, 13, 9, 37, 38, 39, 40, 32, 8, 46, 33, 34, 36, 35, 19, 112, 113, 114, 115, 116};
        const int key = keys[uniform(0, int(sizeof keys / sizeof *keys) - 1)];
        return utils::format("key %d", key) + (chance(0.1) ? " shift" : "");
    }
    if (roll < 72 && g_zarnOptions) {
        const zarnHotkey& h = g_zarnOptions->hotkeys[uniform(0, zarnHotkey::count - 1)];
        if (h.keyCode > 0)
            return utils::format("key %d", h.keyCode) + (h.ctrl ? " ctrl" : "") + (h.shift ? " shift" : "") + " # a hotkey";
    }
    if (roll < 80) {
        const int x = uniform(0, width - 1), y = uniform(0, height - 1);
        if (chance(0.3)) return utils::format("drag %d %d %d %d", x, y, uniform(0, width - 1), uniform(0, height - 1));
        if (chance(0.15)) return utils::format("wheel %d %d %d", x, y, uniform(0, 1));
        return utils::format("click %d %d %d", x, y, chance(0.8) ? 0 : 2);
    }
    if (roll < 89) {
        std::string s = "sticks";
        for (int c = 0; c < 8; ++c) {
            int v = channels[c];
            if (chance(0.5)) v = c < 4 ? uniform(0, 255) : (chance(0.5) ? 0 : 255);
            s += " " + std::to_string(v);
        }
        return s;
    }
    if (roll < 90) return unplugged ? "plug" : "unplug";
    if (roll < 91) return secondPlugged ? "unplug2" : "plug2";
    if (roll < 92) return transmitterOff ? "txon" : "txoff";
    return "fly " + std::to_string(uniform(10, 300));
}

void explorerRun::perform(const std::string& text) {
    std::string line = text;
    const size_t comment = line.find(" #");
    if (comment != std::string::npos) line.erase(comment);
    std::vector<std::string> w = words(line);
    if (w.empty() || w[0][0] == '#') return;
    const std::string& verb = w[0];
    currentStep = verb;
    auto number = [&](size_t i) { return i < w.size() ? std::atoi(w[i].c_str()) : 0; };
    // A click tries a way out only when the button can take it: a button ignores every click in
    // the first 250 ms of its life (so that the click that made a box never presses the box's
    // own buttons), so a click that early says nothing of whether the button closes its box.
    auto noteWayOut = [&](int x, int y) {
        simGuiDialogBox* d = liveModal();
        if (!d) return;
        for (simGuiElement* e : waysOut(d)) {
            if (e->millisecondsSinceCreation() <= 250) continue;
            int ex, ey, ew, eh;
            clickArea(e, ex, ey, ew, eh);
            if (ex <= x && x < ex + ew && ey <= y && y < ey + eh) triedOut.insert(e->getName());
        }
    };
    if (verb == "menu" && w.size() >= 3) {
        // An entry is picked as a pilot picks it: not while a modal dialog keeps the menu bar from
        // taking input (the bar is filtered out then), when the entry does nothing.
        auto* bar = dynamic_cast<simGuiMenuBar*>(g_guiManager->getElement(explorerUnescape(w[1])));
        simGuiMenuBarItem* item = bar ? bar->findItem(explorerUnescape(w[2]), true, true) : nullptr;
        const bool barTakesInput = !(g_guiManager->modalDialog && bar && bar->modalFilter);
        if (item && item->enabled && barTakesInput) item->activate();
        settle();
    } else if (verb == "key" && w.size() >= 2) {
        const int code = number(1);
        const bool ctrl = std::find(w.begin(), w.end(), "ctrl") != w.end();
        const bool shift = std::find(w.begin(), w.end(), "shift") != w.end();
        if (code == 27 && liveModal()) triedOut.insert("esc");
        simKeyboard* k = g_input->keyboard;
        if (ctrl) k->onKey(17, true);
        if (shift) k->onKey(16, true);
        k->onKey(code, true);
        frame(false);
        k->onKey(code, false);
        if (shift) k->onKey(16, false);
        if (ctrl) k->onKey(17, false);
        settle();
    } else if (verb == "type" && w.size() >= 2) {
        for (unsigned char c : explorerUnescape(w[1])) g_input->keyboard->onCharacter(c);
        settle();
    } else if ((verb == "click" || verb == "double") && w.size() >= 3) {
        const int x = number(1), y = number(2), button = std::max(0, std::min(2, number(3)));
        // Only the left button presses a button.
        moveMouse(x, y);
        frame(false);
        // Noted as the button goes down, at the age the button sees the press.
        if (button == 0) noteWayOut(x, y);
        for (int i = 0; i < (verb == "double" ? 2 : 1) && session->app->isRunning(); ++i) {
            g_input->mouse->setButton(button, true);
            frame(false);
            g_input->mouse->setButton(button, false);
            frame(false);
        }
        settle();
    } else if (verb == "drag" && w.size() >= 5) {
        const int x0 = number(1), y0 = number(2), x1 = number(3), y1 = number(4);
        moveMouse(x0, y0);
        frame(false);
        g_input->mouse->setButton(0, true);
        frame(false);
        for (int i = 1; i <= 6 && session->app->isRunning(); ++i) {
            moveMouse(x0 + (x1 - x0) * i / 6, y0 + (y1 - y0) * i / 6);
            frame(false);
        }
        g_input->mouse->setButton(0, false);
        settle();
    } else if (verb == "hold" && w.size() >= 4) {
        // The left button held down on a point for a number of frames (the recorder's rewind
        // and fast-forward act while they are held).
        const int x = number(1), y = number(2), n = std::max(1, std::min(600, number(3)));
        moveMouse(x, y);
        frame(false);
        noteWayOut(x, y);
        g_input->mouse->setButton(0, true);
        for (int i = 0; i < n && session->app->isRunning() && !result.failed; ++i) frame(i % 5 == 4);
        g_input->mouse->setButton(0, false);
        settle();
    } else if (verb == "wheel" && w.size() >= 4) {
        moveMouse(number(1), number(2));
        g_input->mouse->onWheel(number(3) != 0);
        settle();
    } else if (verb == "sticks" && w.size() >= 9) {
        for (int c = 0; c < 8; ++c) channels[c] = uint8_t(std::max(0, std::min(255, number(size_t(c) + 1))));
        settle();
    } else if (verb == "unplug") {
        unplugged = true;
        session->unplugInterface();
        settle();
    } else if (verb == "plug") {
        unplugged = false;
        session->plugInterface();
        settle();
    } else if (verb == "plug2") {
        secondPlugged = true;
        session->plugSecondInterface();
        settle();
    } else if (verb == "unplug2") {
        secondPlugged = false;
        session->unplugSecondInterface();
        settle();
    } else if (verb == "txoff") {
        transmitterOff = true;
        session->stopTransmitter();
        settle();
    } else if (verb == "txon") {
        transmitterOff = false;
        session->startTransmitter();
        settle();
    } else if (verb == "pilot2" && w.size() >= 2) {
        secondPilot(std::max(5, std::min(120, number(1))));
    } else if (verb == "fly") {
        const int n = std::max(1, std::min(3000, number(1)));
        for (int i = 0; i < n && session->app->isRunning() && !result.failed; ++i) frame(i % 5 == 4 || i == n - 1);
    }
}

// A second pilot: the flight runner program, started beside this one, joins the session this
// program hosts on the loopback address and flies the standard flight for the step's seconds, as
// another pilot on this computer would; this program runs its frames meanwhile, kept to the real
// clock, since the other program keeps to it. The step fails when the other program fails (a
// crash or a sanitizer report in it) or does not end. Its timing is the real clock's, so a
// replay of it is not frame for frame the same. Without a hosted session the step does nothing.
void explorerRun::secondPilot(int seconds) {
    zarnNetworkServer* server = g_zarnNetwork ? g_zarnNetwork->getServer() : nullptr;
    if (!server) {
        settle();
        return;
    }
    namespace fs = std::filesystem;
    const std::string folder = options.userFolder + "/second-pilot";
    std::error_code error;
    fs::create_directories(folder + "/runtime", error);
    // The other program gets its settings through its environment: a port of its own, this
    // session's password, a name, and nothing that leaves the computer; and a runtime folder of
    // its own, so that its one-instance lock does not meet this program's.
    const std::string environment[][2] = {
        {"CORVANE_FLIGHT_SESSION", utils::format("join:127.0.0.1:%d", int(server->localPort))},
        {"CORVANE_FLIGHT_OPTIONS",
         utils::format("options.multiplayer_clientPort = %d\n", int(netFreeLoopbackUdpPort())) +
             "options.multiplayer_pilotName = \"Second pilot\"\n"
             "options.multiplayer_password = " + simScriptManager::quoteText(server->password) + "\n"
             "options.updates_serverAddress = \"http://127.0.0.1:9\"\n"
             "options.multiplayer_masterServerIp = \"127.0.0.1\"\n"},
        {"CORVANE_FLIGHT_DRAW_EVERY", "10"},
        {"CORVANE_FLIGHT_LOG", folder + "/diagnostic.log"},
        {"XDG_RUNTIME_DIR", folder + "/runtime"},
    };
    std::vector<std::pair<std::string, std::string>> saved;
    for (const auto& e : environment) {
        const char* was = std::getenv(e[0].c_str());
        saved.emplace_back(e[0], was ? was : "");
        ::setenv(e[0].c_str(), e[1].c_str(), 1);
    }
    pid_t pid = -1;
    std::string why;
    const std::string program = fs::absolute(options.programFolder + "/flightRunner", error).string();
    const bool started = platformShell::startProgram(program,
                                                     {std::to_string(seconds), "standard", folder + "/flight.csv"}, why, &pid);
    for (const auto& e : saved) {
        if (e.second.empty()) ::unsetenv(e.first.c_str());
        else ::setenv(e.first.c_str(), e.second.c_str(), 1);
    }
    if (!started) {
        fail("the second pilot's program did not start: " + why);
        return;
    }
    const auto begin = std::chrono::steady_clock::now();
    const double beginMs = session->elapsedMs();
    auto realMs = [&]() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count(); };
    const double limitMs = (seconds + 120) * 1000.0;
    int status = 0;
    bool ended = false;
    long frames = 0;
    while (!ended && realMs() < limitMs) {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (ended) break;
        if (session->app->isRunning() && !result.failed) {
            frame(++frames % 10 == 0);
            const double ahead = session->elapsedMs() - beginMs - realMs();
            if (ahead > 1) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ahead));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        fail(utils::format("the second pilot's program did not end within %d s of its %d s flight", int(limitMs / 1000) - seconds,
                           seconds));
        return;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(WIFEXITED(status) ? utils::format("the second pilot's program failed (exit code %d)", WEXITSTATUS(status))
                               : utils::format("the second pilot's program ended on signal %d", WTERMSIG(status)));
    else if (session->app->isRunning())
        settle();
}

void explorerRun::check(const std::string& verb) {
    // New ERROR lines of the diagnostic log.
    std::string log;
    if (g_console && platformFiles::readFile(g_console->getPath(), log)) {
        if (log.size() < logRead) logRead = 0;
        size_t at = logRead;
        while (at < log.size()) {
            size_t end = log.find('\n', at);
            if (end == std::string::npos) break;  // a line still being written
            const std::string line = log.substr(at, end - at);
            at = end + 1;
            if (line.compare(0, 3, ">> ") == 0) loaderReason = line;
            if (line.find("ERROR") == std::string::npos) continue;
            std::string reason;
            if (!explorerExpectedError(line, verb, reason, loaderReason))
                fail("an unexplained error in the log: " + line);
            else if (stepsOut)
                *stepsOut << "# expected: " << line << " (" << reason << ")\n";
            loaderReason.clear();
        }
        logRead = at;
    }
    // The modal dialog on top, and whether every way out of it has been tried.
    simGuiDialogBox* d = liveModal();
    // A box closed and another made in its place may get the same address and name: its age
    // tells them apart.
    if (d != modal || (d && (d->getName() != modalName || d->creationTime != modalCreated))) {
        modal = d;
        modalName = d ? d->getName() : std::string();
        modalCreated = d ? d->creationTime : 0;
        modalSteps = 0;
        triedOut.clear();
    } else if (d) {
        ++modalSteps;
        if (triedOut.count("esc")) {
            bool all = true;
            for (simGuiElement* e : waysOut(d)) all = all && triedOut.count(e->getName()) > 0;
            if (all) {
                std::string tried;
                for (const std::string& t : triedOut) tried += " " + t;
                fail("a modal dialog that no action can close: " + modalName + " (tried:" + tried + ")");
            }
        }
    }
    // Memory: warmed up after the first 200 steps, then bounded.
    const double rss = residentMb();
    result.peakRssMb = std::max(result.peakRssMb, rss);
    if (stepIndex <= 200) warmRssMb = std::max(warmRssMb, rss);
    else if (options.memoryLimitMb > 0 && rss > warmRssMb + options.memoryLimitMb)
        fail(utils::format("the memory grew from %.0f MB to %.0f MB", warmRssMb, rss));
}

explorerResult explorerRun::run() {
    namespace fs = std::filesystem;
    std::vector<std::string> replay;
    if (!options.replayFile.empty()) {
        std::ifstream in(options.replayFile);
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> w = words(line);
            // The header names how the run started.
            if (w.size() >= 8 && w[0] == "#" && w[1] == "explorer" && w[2] == "seed") {
                options.seed = uint32_t(std::strtoul(w[3].c_str(), nullptr, 10));
                options.start = w[5];
                options.plant = w[7] == "none" ? std::string() : w[7];
                continue;
            }
            if (!w.empty() && w[0][0] != '#') replay.push_back(line);
        }
        options.steps = long(replay.size());
    }
    result.seed = options.seed;
    // The program is the one a pilot starts: the flight runner installs the application's core
    // subsystems for each start, and the run adds once what the program's main adds beside them
    // (the update check, the in-flight widgets, the flight recorder with the tuition videos).
    installUpdateServices();
    installWidgetServices();
    installRecorderServices();
    std::error_code error;
    fs::create_directories(options.userFolder, error);
    if (!options.stepsFile.empty()) {
        stepsOut = std::make_unique<std::ofstream>(options.stepsFile);
        *stepsOut << "# explorer seed " << options.seed << " start " << options.start << " plant "
                  << (options.plant.empty() ? "none" : options.plant) << "\n";
        stepsOut->flush();
    }
    // Message boxes are answered at once: a button picked from the step and the box's place in
    // it, so that a replay (and a replay of fewer steps) answers each the same.
    platformMessageBox::installSink([this](const platformMessageBox::request& r) {
        static const int answers[][3] = {{1, 1, 1}, {1, 2, 1}, {0, 0, 0}, {6, 7, 2}, {6, 7, 6}};
        const int style = r.style <= 4 ? int(r.style) : 0;
        const uint32_t mix = uint32_t(std::hash<std::string>()(currentStep + r.text)) + uint32_t(messageBoxes++);
        int answer = answers[style][mix % 3];
        if (answer == 0) answer = platformMessageBox::defaultResult(r);
        if (stepsOut) *stepsOut << "# message box \"" << explorerEscape(r.title) << "\" answered " << answer << "\n";
        return answer;
    });
    // Programs on this computer find each other on the loopback broadcast address only.
    netPeer::setBroadcastAddress("127.255.255.255");
    // The session list's peer takes any free port instead of the program's fixed one, which a
    // run beside this one (or another program on this computer) may hold: the program's refusal
    // of a held port is told to the pilot, and would fail the run for what another did.
    zarnNetworkMasterClient::setLocalPort(0);
    // A frame that never ends cannot be timed after it: a watchdog ends the run when one has
    // taken five times the limit of processor time, with the steps written so far.
    std::atomic<bool> watching{true};
    std::thread watchdog([this, &watching]() {
        while (watching.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const double limit = options.frameLimitMs > 0 ? options.frameLimitMs * 5 : 0;
            if (limit > 0 && inFrame.load() && processCpuMs() - frameStartCpuMs.load() > limit) {
                const std::string why = utils::format("a frame did not end within %.0f ms of processor time", limit);
                if (stepsOut) *stepsOut << "# FAILED at step " << stepIndex << ": " << why << "\n" << std::flush;
                std::printf("explorer: seed %u: FAILED: %s\nexplorer: seed %u failed; its steps are in %s\n", options.seed,
                            why.c_str(), options.seed, options.stepsFile.c_str());
                std::fflush(stdout);
                std::_Exit(1);
            }
        }
    });
    const auto begin = std::chrono::steady_clock::now();
    result.started = startProgram(true);
    if (!result.started) fail("the program did not start");
    while (!result.failed && stepIndex < options.steps) {
        if (options.seconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() > options.seconds)
            break;
        ++stepIndex;
        messageBoxes = 0;
        const std::string line = replay.empty() ? nextStep() : replay[size_t(stepIndex - 1)];
        currentStep = words(line).empty() ? std::string() : words(line)[0];
        if (stepsOut) {
            *stepsOut << line << "\n";
            stepsOut->flush();
        }
        if (options.verbose) std::printf("step %ld: %s\n", stepIndex, line.c_str()), std::fflush(stdout);
        perform(line);
        ++result.steps;
        if (!result.failed) check(currentStep);
        if (!result.failed && !session->app->isRunning()) {
            // The pilot quit: start the program again on the folder it left, as a pilot does.
            ++result.restarts;
            if (stepsOut) *stepsOut << "# the program quit; started again on its folder\n";
            session.reset();
            if (!startProgram(false)) fail("the program did not start again on the folder it left");
        }
    }
    session.reset();
    watching.store(false);
    watchdog.join();
    platformMessageBox::installSink(nullptr);
    if (stepsOut) {
        *stepsOut << "# end: " << result.steps << " steps, " << result.frames << " frames"
                  << (result.failed ? ", failed: " + result.failure : std::string(", passed")) << "\n";
        stepsOut->flush();
    }
    return result;
}

}  // namespace

explorerResult runExplorer(const explorerOptions& options) {
    explorerRun run(options);
    return run.run();
}
