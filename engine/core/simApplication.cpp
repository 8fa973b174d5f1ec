/*
 * Runs the program from start-up to shutdown around one simApplication object, which the rest of
 * the engine reaches through g_application. The constructor reads the command line, checks for
 * another instance and makes the first managers; createWindow, createSystems and initialise then
 * add the window and the services held in g_services. After that run repeats update and redraw
 * until running is cleared: update turns elapsed time into fixed steps, which read input, dispatch
 * window messages and move objects, and redraw draws, waits and presents. Work that must not
 * happen in the middle of a step is queued and carried out after the steps.
 */
#include "engine/core/simApplication.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/core/simConsole.h"
#include "engine/core/simEngineScriptFunctions.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simOptions.h"
#include "engine/core/simProfiler.h"
#include "engine/core/simResources.h"
#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/simUpdateObject.h"
#include "engine/core/utils.h"
#include "platform/files/platformFiles.h"
#include "platform/random/platformRandom.h"
#include "platform/thread/platformThread.h"
#include "platform/time/platformClock.h"
#include "platform/window/platformKeys.h"
#include "platform/window/platformEvents.h"
#include "platform/window/platformVideo.h"
#include "platform/window/platformWindow.h"
#include "platform/window/platformWindowClass.h"

simApplication* g_application = nullptr;
simServices g_services;

namespace {
// When this is not empty, getProcessCommandLine returns it instead of asking the system, so it has
// to be set before the constructor runs to have an effect there.
std::string processCommandLine;

// The profiler may be absent, so the loop's timing calls go through this pair. Each begin needs an
// end with the same name.
void profilerBegin(const char* name) {
    if (g_profiler) g_profiler->begin(name);
}
void profilerEnd(const char* name) {
    if (g_profiler) g_profiler->end(name);
}
}  // namespace

simMessageLogEntry::simMessageLogEntry(const std::string& t, int ty)
    : type(ty), text(t), time(static_cast<float>(platformClock::milliseconds())) {}

// ---------------------------------------------------------------------------------------------
// Command line

void simApplication::setProcessCommandLine(const std::string& commandLineText) { processCommandLine = commandLineText; }

// A text set beforehand wins. Otherwise arguments such as -A and my dir come back as the quoted
// program path followed by -A "my dir", a form that splitCommandLine can take apart again.
std::string simApplication::getProcessCommandLine() {
    if (!processCommandLine.empty()) return processCommandLine;
    // Rebuild the command line from the process's arguments, quoting those with blanks, with
    // the program's full path first so that the program folder is found wherever it starts.
    std::string text = "\"" + platformFiles::executablePath() + "\"";
    std::string raw;
    if (platformFiles::readFile("/proc/self/cmdline", raw)) {
        // The arguments in this file each end with a zero byte. Starting at the first one skips
        // the program's own name, already written as a full path, and the size test ends the walk
        // at the last zero byte.
        size_t start = raw.find('\0');
        while (start != std::string::npos && start + 1 < raw.size()) {
            size_t end = raw.find('\0', start + 1);
            std::string arg = raw.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
            text += " ";
            if (arg.empty() || arg.find(' ') != std::string::npos) text += "\"" + arg + "\"";
            else text += arg;
            start = end;
        }
    }
    return text;
}

// Quotes switch blank-splitting off and on and are themselves dropped: -A "my dir" gives the
// tokens -A and my dir. Empty tokens are not kept, even quoted ones, which is why the constructor
// may look at a token's first character without a check.
std::vector<std::string> simApplication::splitCommandLine(const std::string& text) {
    std::vector<std::string> tokens;
    std::string current;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            if (!current.empty()) tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) tokens.push_back(current);
    return tokens;
}

// The first switch with this name wins. An absent switch gives the text NULL, while one given
// without a value gives an empty string, so callers can tell the two apart.
std::string simApplication::getCommandLineValue(const std::string& name) const {
    for (const auto& a : commandLine)
        if (a.name == name) return a.value;
    return "NULL";
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

simApplication::simApplication(const simVersion& v, const std::string& name, platformInstance* inst,
                               bool allowSeveralInstances, float rate) {
    g_console = nullptr;
    version = v;
    g_application = this;
    title = name + " v" + version.toText();

    std::vector<std::string> tokens = splitCommandLine(getProcessCommandLine());
    // The first token is the program's path, so the switches are read from index 1 on.
    if (!tokens.empty()) programFolder = utils::getFolder(tokens[0]);
    for (size_t i = 1; i < tokens.size(); ++i) {
        // A token starting with a dash opens a new entry and any other token becomes the value of
        // the latest one. With -A one two the value ends as two, and a word before the first
        // switch is ignored.
        if (tokens[i][0] == '-') commandLine.push_back({tokens[i], std::string()});
        else if (!commandLine.empty()) commandLine.back().value = tokens[i];
    }
    std::string settingsPath = getCommandLineValue("-SETTINGSPATH");
    settingsFolder = platformFiles::settingsRootFolder(settingsPath == "NULL" ? nullptr : settingsPath.c_str());
    instanceClass = instanceClassName(title, settingsFolder);

    // A second instance brings the first one forward and leaves with a failed status. The
    // managers, clocks and script functions below are then not set up, so the status must be
    // checked before the object is used further.
    if (!allowSeveralInstances && platformWindowClass::existsElsewhere(instanceClass)) {
        platformWindowClass::activateOther(instanceClass);
        setStatus(false, "simApplication_multipleProgramInstance");
        return;
    }
    localDataFolder = platformFiles::localDataFolder();

    windowClassAtom = 0;
    statusOk = true;
    statusReason = "Initial Reason";
    loadingTitle.clear();
    running = true;
    inputTaken = paused = loading = false;

    platformRandom::seed(static_cast<uint32_t>(std::time(nullptr)));
    _registerClass(inst);

    // The pointers are not kept here: the destructor deletes these three through g_profiler,
    // g_scriptManager and g_resources.
    new simProfiler();
    new simScriptManager();
    new simResources();

    clockStopwatch.start();
    frameLimiterStopwatch.start();
    // _clockStep adds the difference between the stopwatch and lastClockReading, so the last
    // reading must start at zero together with the freshly started stopwatch.
    dynamicsTime = accumulator = lastClockReading = 0;
    fixedStepRate = rate;

    registerScriptFunctions();
}

// The name joins the title with a hash of the settings folder, so copies of the program that use
// different settings folders get different names and do not block one another.
std::string simApplication::instanceClassName(const std::string& name, const std::string& folder) {
    // The folder as the file system knows it (one folder named two ways is one folder), hashed
    // (FNV-1a) so that the lock's file name stays short whatever the path.
    std::string canonical = platformFiles::canonicalFolder(folder);
    uint64_t hash = 1469598103934665603ull;
    // Walking as unsigned char keeps bytes above 127 from being sign-extended, which would change
    // the hash. The multiplication wraps at 64 bits, which is well defined for unsigned numbers.
    for (unsigned char c : canonical) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen hexadecimal digits for 64 bits, plus the closing zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return name + " " + hex;
}

std::unique_ptr<platformThread> simApplication::createThread(std::function<void()> body) {
    return std::make_unique<platformThread>(std::move(body));
}

void simApplication::_registerClass(platformInstance* inst) {
    instance = inst;
    // The class lock is what lets a second instance find this one. When it cannot be taken
    // (another process holds it, or its file cannot be made) the failure is reported and
    // start-up goes on with the status unchanged.
    windowClassAtom = title.empty() ? 0 : platformWindowClass::registerClass(instanceClass);
    // A zero value is also what tells the destructor that there is no class to unregister.
    if (windowClassAtom == 0) reportSeriousError("simApplication::_registerClass - window-class not registered");
}

void simApplication::registerScriptFunctions() { simRegisterEngineScriptFunctions(); }

// Takes the engine down in a fixed order, with the gui before the graphics. Service pointers are
// set to null right after deletion, so code that tests them during the remaining steps finds them
// gone. g_application stays set until the very end because destructors may still reach the lists
// through it.
simApplication::~simApplication() {
    simLog("Destroying engine:\n");
    delete g_services.gui;
    g_services.gui = nullptr;
    // Messages still queued at the end (a session's last packets) are not carried out.
    for (simDeferredMessage* m : deferredMessages) delete m;
    deferredMessages.clear();
    // Update functions still listed at the end (a dialog's watcher left open when the program
    // ends) go with the engine; those queued for deletion are left to the queue. Each one's
    // destructor takes it off the list, so a copy is walked.
    const std::vector<simUpdateFunction*> leftUpdates(updateFunctions.begin(), updateFunctions.end());
    for (simUpdateFunction* f : leftUpdates)
        if (!f->isQueued()) delete f;
    delete g_services.network;
    g_services.network = nullptr;
    delete g_input;
    delete g_resources;
    delete g_services.graphics;
    g_services.graphics = nullptr;
    delete g_scriptManager;
    delete g_options;
    delete g_services.physics;
    g_services.physics = nullptr;
    delete g_services.sound;
    g_services.sound = nullptr;
    if (g_profiler) {
        simProfiler* p = g_profiler;
        p->clear();
        delete p;
    }
    if (windowClassAtom != 0) platformWindowClass::unregisterClass(instanceClass);
    // Only a window made by createWindow is deleted here; one that was handed in stays with its
    // owner.
    if (ownsWindow) {
        delete window;
        window = nullptr;
    }
    simLog("Engine destroyed\n");
    g_application = nullptr;
}

void simApplication::release(const std::string& collectionName, bool anyCollection) {
    simResourceParent::release(collectionName, anyCollection);
}

// Attaches the given window, or makes a new one when given null. Ownership is noted only for the
// new one, and a window that fails to open is deleted at once so that the check below sees null.
void simApplication::createWindow(platformWindow* existing) {
    if (existing) {
        window = existing;
    } else {
        auto* w = new platformWindow();
        if (w->create(title, 0, 0, 100, 100, true)) {
            window = w;
            ownsWindow = true;
        } else {
            delete w;
        }
    }
    if (!window) {
        if (g_console) g_console->printWindowOnly(platformVideo::lastError() + "\n");
        reportSeriousError("simApplication::createWindow - window creation/attachment failed");
    }
}

// Creates only what does not exist yet, so parts installed beforehand are kept. The options come
// first because the sound library is chosen from them, and a failed status after the graphics ends
// the work before anything else is made.
void simApplication::createSystems() {
    simLog("Creating engine systems:\n");
    if (!g_options) {
        new simOptions();
        g_options->load("options.sim");
    }
    simSystemFactory* factory = g_services.factory;
    if (!g_services.graphics && factory) {
        factory->createGraphics();
        if (!statusOk) return;
    }
    // The simInput constructor has to set g_input itself, since the next line reads through it.
    if (!g_input) new simInput();
    if (!g_input->mouse) new simMouse();
    if (!g_input->keyboard) new simKeyboard();
    if (!g_services.physics && factory) factory->createPhysics(1e-14f, 0.5f, 1e-14f, 0.5f);
    if (!g_services.gui && factory) factory->createGui();
    if (!g_services.manipulators && factory) factory->createManipulators();
    const std::string& lib = g_options->default_soundLibrary;
    // Any other library name leaves the program without a sound service, which updateClock allows
    // for.
    if ((lib == "OpenAL" || lib == "DirectSound" || lib == "XAudio") && factory) factory->createSound(lib);
    simLog("Engine systems created\n\n");
}

void simApplication::initialise() {
    simLog("Initialising engine:\n");
    if (!g_input || !g_input->mouse || !g_input->keyboard) reportSeriousError("no input subSystem");
    if (!g_console) reportSeriousError("no console subSystem");
    if (!g_profiler) reportSeriousError("no profiler subSystem");
    if (!g_services.graphics) reportSeriousError("no baseGraphics subSystem");
    else g_services.graphics->createEngineFonts();
    if (g_profiler) {
        // These are the names that run, update and redraw pass to the profiler, so renaming a
        // timer means changing both places.
        for (const char* t : {"Update", "Redraw", "Fixed timesteps", "Physics", "Graphics", "Network"})
            g_profiler->createTimer(t);
    }
    simLog("Engine initialised\n\n");
}

// Only failures are printed, and only when there is a console. The status is stored either way,
// and createSystems reads it to learn whether the graphics came up.
void simApplication::setStatus(bool ok, const std::string& reason) {
    if (!ok && g_console) g_console->print("failed: " + reason + "\n");
    statusOk = ok;
    statusReason = reason;
}

double simApplication::getSimulationSpeed() {
    // The option is a percentage: 50 gives 0.5, and without options the speed is 1.0.
    return g_options ? g_options->default_simulationSpeed / 100.0 : 1.0;
}

// ---------------------------------------------------------------------------------------------
// Loading progress, message log and text entry

void simApplication::beginLoading(int stepCount, bool shown, const std::string& loadTitle) {
    // A load started inside another is ignored, so the outer one keeps its title and step count.
    if (loading) return;
    loadingTitle = loadTitle;
    loading = true;
    loadingScreenShown = shown;
    loadingStep = 0;
    loadingStepCount = stepCount;
    loadingLastDraw = static_cast<float>(platformClock::milliseconds());
}

// Moves the progress on and redraws the loading screen from time to time. Step 0 advances by one,
// -1 jumps to the end and any other number is taken as the position itself.
void simApplication::updateLoadingProgress(int step, bool force) {
    if (!loading) return;
    // The main loop stands still while something loads: every step serves the network, so that
    // a long load in a session (the host's new flying site) keeps its connections answered. A
    // step reached from inside that service (nothing loads there today) does not serve it again.
    if (g_services.network && !servingNetworkWhileLoading) {
        servingNetworkWhileLoading = true;
        g_services.network->update();
        servingNetworkWhileLoading = false;
    }
    if (step == 0) ++loadingStep;
    else if (step == -1) loadingStep = loadingStepCount;
    else loadingStep = step;
    // With 8 steps, an advance from 8 would give 9 and is held at 8, so the bar never passes full.
    if (loadingStep > loadingStepCount) loadingStep = loadingStepCount;
    float now = static_cast<float>(platformClock::milliseconds());
    // Without force the screen is drawn only when more than 500 ms have passed since the last
    // drawing, so many short steps do not slow the load down.
    if (!force && now - loadingLastDraw <= 500) return;
    loadingLastDraw = now;
    // The count test avoids a division by zero; step 3 of 12 sets the bar to 0.25.
    if (g_services.gui && loadingStepCount != 0)
        g_services.gui->setElementValue("loadingProgress", static_cast<float>(loadingStep) / static_cast<float>(loadingStepCount));
    if (g_services.graphics && g_services.graphics->hasRenderer())
        g_services.graphics->drawLoadingScreen(loadingScreenElements);
}

void simApplication::endLoading() {
    // Clearing the flag first makes later updateLoadingProgress calls return at once and lets
    // beginLoading start a new load.
    loading = false;
    if (g_services.gui) g_services.gui->fadeOutElements(loadingScreenElements, 500);
    loadingScreenElements.clear();
}

void simApplication::addMessage(const simMessageLogEntry& entry) {
    // Only a repeat of the latest text is dropped; the same text after a different one is logged
    // again.
    if (!messageLog.empty() && messageLog.back().text == entry.text) return;
    messageLog.push_back(entry);
    // The 501st entry pushes out the oldest, which moves every index that getMessage takes down by
    // one.
    if (messageLog.size() > 500) messageLog.pop_front();
}

// Index 0 is the oldest entry, and an index outside the log gives null. The pointer leads into the
// log itself, so it must not be kept once that entry may have been dropped.
const simMessageLogEntry* simApplication::getMessage(int n) const {
    if (n < 0 || n >= static_cast<int>(messageLog.size())) return nullptr;
    auto it = messageLog.begin();
    std::advance(it, n);
    return &*it;
}

// The first call opens an empty line and the next one closes it. On closing, the line is passed on
// only if submit is set and something was typed.
void simApplication::toggleTextEntry(bool submit) {
    if (!textEntryActive) {
        textEntryActive = true;
        textEntryLine.clear();
        return;
    }
    textEntryActive = false;
    if (submit && !textEntryLine.empty()) onTextEntered(simMessageLogEntry(textEntryLine, 2));
}

// Only the low byte of the key picks out the two special codes: 8 removes the last character and
// 16 adds nothing. Other keys go through keyToCharacter with the shift state, and a zero result
// adds nothing.
void simApplication::enterTextKey(int key) {
    int low = key & 0xFF;
    if (low == 8) {
        if (!textEntryLine.empty()) textEntryLine.pop_back();
        return;
    }
    if (low == 16) return;
    bool shift = g_input && g_input->keyboard && g_input->keyboard->isKeyDown(pk::shift);
    char c = utils::keyToCharacter(key, shift);
    if (c != 0) textEntryLine += c;
}

// ---------------------------------------------------------------------------------------------
// Lists

void simApplication::addUpdateObject(simUpdateObject* o, bool atFront) {
    if (atFront) updateObjects.push_front(o);
    else updateObjects.push_back(o);
}

void simApplication::removeUpdateObject(simUpdateObject* o) { updateObjects.remove(o); }

// The entry is set to null and not erased, because this can be called while deletePendingObjects
// walks the same list by index, and erasing would shift the entries under it.
void simApplication::forgetPendingDelete(simSafeDeleteObject* o) {
    for (auto& p : pendingDeletes)
        if (p == o) p = nullptr;
}

void simApplication::deletePendingObjects() {
    if (pendingDeletes.empty()) return;
    // The size is read again on every round, so objects queued by a destructor during the walk are
    // deleted too. An index stays usable when the list grows, where an iterator might not.
    for (size_t i = 0; i < pendingDeletes.size(); ++i) {
        simSafeDeleteObject* o = pendingDeletes[i];
        if (o) {
            // Emptied before the delete, so that the list no longer holds the pointer while the
            // destructor runs.
            pendingDeletes[i] = nullptr;
            delete o;
        }
    }
    pendingDeletes.clear();
}

void simApplication::executeDeferredMessages() {
    // Messages posted while the walk runs are appended and reached in the same walk.
    while (!deferredMessages.empty()) {
        simDeferredMessage* m = deferredMessages.front();
        // Taken off the list before it runs, so the message being executed is not in the list that
        // its own code may change.
        deferredMessages.pop_front();
        m->execute();
        delete m;
    }
}

void simApplication::removeUpdateFunction(simUpdateFunction* f) { updateFunctions.remove(f); }
void simApplication::removeInputEventFunction(simInputEventFunction* f) { inputEventFunctions.remove(f); }

simUpdateFunction* simApplication::findUpdateFunction(simUpdateFunction::callbackType cb) const {
    for (auto* f : updateFunctions)
        if (f->callback == cb && !f->isQueued()) return f;
    return nullptr;
}

simInputEventFunction* simApplication::findInputEventFunction(simInputEventFunction::callbackType cb) const {
    for (auto* f : inputEventFunctions)
        if (f->callback == cb) return f;
    return nullptr;
}

void simApplication::runUpdateFunctions() {
    // A callback may add or queue functions; walk a copy and skip those deleted meanwhile.
    std::vector<simUpdateFunction*> copy(updateFunctions.begin(), updateFunctions.end());
    for (auto* f : copy) {
        // The search compares pointers only, so a function deleted by an earlier callback is
        // skipped without being read.
        if (std::find(updateFunctions.begin(), updateFunctions.end(), f) == updateFunctions.end()) continue;
        if (f->isQueued()) continue;
        if (f->stopwatch.getElapsed() >= f->interval) {
            // The stopwatch restarts before the callback, so the callback's own running time
            // counts towards the next interval. An interval of 0 makes the function due at every
            // fixed step.
            f->stopwatch.reset();
            f->stopwatch.start();
            f->callback(&f->arguments);
        }
    }
}

void simApplication::runInputEventFunctions(const simInputEvent& event) {
    // Walks a copy for the same reason as runUpdateFunctions: a callback may change the list while
    // the event is being handed round.
    std::vector<simInputEventFunction*> copy(inputEventFunctions.begin(), inputEventFunctions.end());
    for (auto* f : copy) {
        if (std::find(inputEventFunctions.begin(), inputEventFunctions.end(), f) == inputEventFunctions.end()) continue;
        if (!f->isQueued()) f->callback(event, &f->arguments);
    }
}

// ---------------------------------------------------------------------------------------------
// Main loop

void simApplication::run() {
    simLog("Entering program runtime...\n");
    frameLimiterStopwatch.start();
    while (running) {
        if (g_profiler) g_profiler->newFrame();
        profilerBegin("Update");
        update();
        profilerEnd("Update");
        profilerBegin("Redraw");
        redraw();
        profilerEnd("Redraw");
        platformClock::sleep(0);
    }
    simLog("Exiting program runtime...\n");
}

// Adds the time since the last reading to the accumulator, in milliseconds. It also lets the mouse
// be taken again, so it belongs at the start of a frame, before the input is handled.
void simApplication::_clockStep() {
    if (g_input && g_input->mouse) g_input->mouse->takenThisFrame = false;
    accumulator += clockStopwatch.getElapsed() - lastClockReading;
    lastClockReading = clockStopwatch.getElapsed();
}

// Advances the simulation by whole fixed steps and carries the remainder over. At 100 steps a
// second a step is 10 ms: with 35 ms accumulated, three steps run and 5 ms stay for the next
// frame.
void simApplication::update() {
    _clockStep();
    updateClock();
    // After a stall of more than 250 ms the backlog is thrown away, not caught up: 300 ms becomes
    // 0 and no fixed step runs in that frame.
    if (accumulator > 250) accumulator = 0;
    profilerBegin("Fixed timesteps");
    firstStepOfFrame = true;
    // Must be worked out before the loop uses up the accumulator. Only a frame with more than one
    // step's worth of time ends the hold, and it does so after everything else in the frame.
    bool releaseHold = 1000.0 / getFixedStepRate() < accumulator;
    while (1000.0 / getFixedStepRate() <= accumulator) {
        platformClock::sleep(0);
        fixedUpdate();
        firstStepOfFrame = false;
        accumulator -= 1000.0 / getFixedStepRate();
        dynamicsTime += 1000.0 / getFixedStepRate();
    }
    profilerEnd("Fixed timesteps");
    frameStep();
    // Messages run after the steps and before the deletions, so objects that a message adds to the
    // pending list still go in the same frame.
    executeDeferredMessages();
    // Objects queued for deletion go first: a resource only they still hold (an old flying
    // site's meshes) is released with them, never while they can still use it.
    deletePendingObjects();
    if (g_resources) g_resources->collectGarbage(false);
    if (g_services.network) {
        profilerBegin("Network");
        g_services.network->update();
        profilerEnd("Network");
    }
    if (releaseHold) held = false;
}

void simApplication::updateClock() {
    // Takes in the time that has passed since update's own clock step, so the steps work from a
    // fresh reading.
    _clockStep();
    if (g_services.sound) g_services.sound->update();
}

// One fixed step: input, window messages, objects, timed functions, then physics, which therefore
// sees what the updates changed in this step.
void simApplication::fixedUpdate() {
    if (g_input) g_input->poll();
    // The old presses are cleared before the messages are pumped. The other way round, keys
    // arriving in this step would be wiped before any object could see them.
    if (g_input && g_input->keyboard) g_input->keyboard->clearPressed();
    pumpMessages();
    // An update may delete objects of the list only through safeDelete (after the steps), but
    // it may add new ones: walk a snapshot, skipping objects that left the list meanwhile.
    std::vector<simUpdateObject*> copy(updateObjects.begin(), updateObjects.end());
    for (auto* o : copy) {
        if (std::find(updateObjects.begin(), updateObjects.end(), o) == updateObjects.end()) continue;
        o->update();
    }
    runUpdateFunctions();
    if (g_services.physics) g_services.physics->update();
}

void simApplication::frameStep() {
    // The part of a step left in the accumulator is passed as a fraction: 5 ms left of a 10 ms
    // step gives 0.5. Drawing can thus fall between two physics states.
    if (g_services.physics) g_services.physics->interpolate(accumulator / (1000.0 / getFixedStepRate()));
    if (g_services.graphics) g_services.graphics->updateCameras();
}

// Draws first, then waits if the frame was quick, and presents last, so the wait falls between
// drawing and showing the picture.
void simApplication::redraw() {
    simGraphicsService* graphics = g_services.graphics;
    profilerBegin("Graphics");
    if (graphics) graphics->redraw();
    profilerEnd("Graphics");
    frameLimiterStopwatch.stop();
    simWindowService* w = graphics ? graphics->getWindowObject() : nullptr;
    if (w && w->getVsync()) {
        int rate = w->isFullscreen() ? graphics->getDesktopRefreshRate() : w->getFullscreenRefreshRate();
        float r = static_cast<float>(rate);
        if (r > 0) {
            // The factor 1.2 makes the target shorter than a refresh period: at 60 Hz it is 1000 /
            // 72, about 13.9 ms, against 16.7 ms.
            double target = 1000.0 / (r * 1.2f);
            double reading = frameLimiterStopwatch.getElapsed();
            if (reading < target) {
                // The wait sleeps in whole milliseconds (serving the network every millisecond
                // when there is one) and yields only through the last part of a millisecond:
                // waiting must not cost the processor time the frame's drawing needs. A round of
                // the wait that the clock did not see pass cannot measure the rest of it: the wait
                // ends there instead of yielding for ever.
                double wait = target - reading;
                simStopwatch s;
                s.start();
                // Starts below zero so that a first reading of exactly 0 does not end the wait.
                double before = -1.0;
                for (double elapsed; (elapsed = s.getElapsed()) < wait;) {
                    if (elapsed <= before) break;
                    before = elapsed;
                    if (g_services.network) {
                        g_services.network->update();
                        // Serving the network takes time as well, so the clock is read again
                        // before the rest is worked out.
                        elapsed = s.getElapsed();
                    }
                    double left = wait - elapsed;
                    // With 2.7 ms left this sleeps 1 ms when there is a network and 2 ms when
                    // there is none, then the loop measures again.
                    if (left >= 1.0) platformClock::sleep(g_services.network ? 1u : static_cast<uint32_t>(left));
                    else if (left > 0) platformClock::sleep(0);
                }
            }
        }
    }
    profilerBegin("Graphics");
    if (graphics) {
        graphics->present();
    } else {
        // With no graphics service to present, the stopwatch is restarted here for the next frame.
        frameLimiterStopwatch.reset();
        frameLimiterStopwatch.start();
    }
    profilerEnd("Graphics");
}

void simApplication::pumpMessages() {
    // This answers the activateOther call that a second instance makes in its constructor: the
    // window is restored and raised.
    if (platformWindowClass::takeActivationRequest(instanceClass) && window) {
        window->restore();
        window->raise();
    }
    platformMessage m;
    while (platformEvents::peek(m)) {
        // Leaves the pump without dispatching; messages behind this one wait for the next call.
        if (m.id == pmQuit) break;
        windowProc(m);
    }
}

// ---------------------------------------------------------------------------------------------
// Window procedure

void simApplication::_pauseRule() {
    // A session with a client is not paused, and neither is a simulation that is already paused or
    // held.
    bool client = g_services.network && g_services.network->hasClient();
    if (!isPausedOrHeld() && !client) pause();
}

// Turns each window message into calls on the window, keyboard or mouse objects. Any of these may
// be missing early or late in the program's life, so every use is guarded. All messages return 0,
// known or not.
intptr_t simApplication::windowProc(const platformMessage& m) {
    simWindowService* w = g_services.graphics ? g_services.graphics->getWindowObject() : nullptr;
    simKeyboard* keyboard = g_input ? g_input->keyboard : nullptr;
    simMouse* mouse = g_input ? g_input->mouse : nullptr;
    switch (m.id) {
        case pmSize:
            if (w && (!w->isFullscreen() || w->getWindowState() == 0)) {
                // The state numbers are 0 minimized, 1 restored, 2 maximized and 3 for anything
                // else. Only a change of state is passed on here; the end of a drag is handled
                // under pmExitSizeMove.
                int state = m.wParam == pm::sizeRestored ? 1 : m.wParam == pm::sizeMinimized ? 0
                          : m.wParam == pm::sizeMaximized ? 2 : 3;
                if (state != w->getWindowState()) w->onSizeChanged();
            }
            return 0;
        case pmActivate:
            // A fullscreen window that loses activation is minimized, so that it does not cover
            // what the user switched to.
            if (w && w->isFullscreen() && pm::lowWord(m.wParam) == static_cast<int>(pm::activeInactive)) {
                simLog("User switched away from the application\n");
                w->setWindowState(0);
                w->applyChanges();
            }
            return 0;
        case pmClose:
            // The system ending the program is not asked anything; the user closing the window
            // is asked what quit asks.
            if (m.wParam == pm::closeBySystem) stopRunning();
            else quit();
            return 0;
        case pmDisplayChange:
            if (g_services.graphics && g_services.graphics->hasRenderer()) g_services.graphics->refreshDesktopMode();
            return 0;
        case pmKeyDown:
            if (keyboard) keyboard->onKey(static_cast<int>(m.wParam), true);
            return 0;
        case pmKeyUp:
            // Releasing the left Windows key in fullscreen pauses if allowed and minimizes. The
            // release still reaches the keyboard below, so the key does not stay marked as down.
            if (static_cast<int>(m.wParam) == pk::lwin && w && w->isFullscreen()) {
                _pauseRule();
                w->setWindowState(0);
                w->applyChanges();
            }
            if (keyboard) keyboard->onKey(static_cast<int>(m.wParam), false);
            return 0;
        case pmChar:
            if (keyboard) keyboard->onCharacter(static_cast<int>(m.wParam));
            return 0;
        case pmSysKeyDown:
            // Alt with Enter switches between fullscreen and window, and the new mode is written
            // to the options.
            if (static_cast<int>(m.wParam) == pk::ret) {
                if (w) {
                    _pauseRule();
                    w->setFullscreen(!w->isFullscreen());
                    w->applyChanges();
                    if (g_options) g_options->default_fullscreen = w->isFullscreen();
                }
            } else if (static_cast<int>(m.wParam) == pk::menu) {
                if (keyboard) keyboard->onAlt(true);
            }
            return 0;
        case pmSysKeyUp:
            if (static_cast<int>(m.wParam) == pk::menu && keyboard) keyboard->onAlt(false);
            return 0;
        case pmCommand:
            if (pm::lowWord(m.wParam) == static_cast<int>(pm::commandCancel)) quit();
            return 0;
        case pmSysCommand:
            return 0;
        case pmMouseMove:
            if (mouse) {
                mouse->onMove(pm::signedLow(m.lParam), pm::signedHigh(m.lParam));
                // A move without capture marks all three buttons as up, so a button whose release
                // was never delivered does not stay pressed.
                if (!isMouseCaptured()) {
                    mouse->setButton(simMouse::left, false);
                    mouse->setButton(simMouse::right, false);
                    mouse->setButton(simMouse::middle, false);
                }
            }
            return 0;
        case pmLButtonDown: case pmLButtonUp:
            if (mouse) mouse->setButton(simMouse::left, m.id == pmLButtonDown);
            return 0;
        case pmRButtonDown: case pmRButtonUp:
            if (mouse) mouse->setButton(simMouse::right, m.id == pmRButtonDown);
            return 0;
        case pmMButtonDown: case pmMButtonUp:
            if (mouse) mouse->setButton(simMouse::middle, m.id == pmMButtonDown);
            return 0;
        case pmMouseWheel:
            // The high word holds a signed wheel step read as unsigned: -120 shows up as a number
            // far above 32000, while 120 stays below. The flag is therefore true for a negative
            // step.
            if (mouse) mouse->onWheel(static_cast<unsigned>(pm::highWord(m.wParam)) > 32000);
            return 0;
        case pmMouseLeave:
            if (mouse) mouse->onLeave();
            return 0;
        case pmDeviceChange:
            onDeviceChange();
            return 0;
        case pmExitSizeMove:
            // Covers resizing by dragging, where the window stays in the same state and pmSize
            // reports nothing.
            if (w) w->onSizeChanged();
            return 0;
        default:
            return 0;
    }
}
