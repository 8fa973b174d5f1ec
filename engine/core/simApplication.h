#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/simResourceParent.h"
#include "engine/core/simStopwatch.h"
#include "engine/core/simDeferredMessage.h"
#include "engine/core/simInputEventFunction.h"
#include "engine/core/simUpdateFunction.h"
#include "engine/core/simVersion.h"

class platformInstance;
class platformWindow;
class simDynamicObject;
class simGuiElement;
class platformThread;
class simSafeDeleteObject;
class simUpdateObject;
struct platformMessage;

struct simCommandLineArgument {
    std::string name;  // keeps its leading "-"
    std::string value;
};

struct simMessageLogEntry {
    simMessageLogEntry() = default;
    simMessageLogEntry(const std::string& text, int type);
    int type = 0;
    std::string text;
    float time = 0;
};

// The engine's application object: window class and window, command line, folders, the
// fixed-step main loop, the lists of per-step objects and callbacks, deferred messages and
// pending deletions, loading progress, the message log and the typed text line.
class simApplication : public simResourceParent {
public:
    // instance is an opaque owner handle kept for the window class (unused on this platform).
    simApplication(const simVersion& version, const std::string& name, platformInstance* instance,
                   bool allowSeveralInstances, float fixedStepRate);
    ~simApplication() override;

    // Virtual operations, in the order the engine defines them.
    void release(const std::string& collectionName, bool anyCollection) override;
    virtual void createWindow(platformWindow* existing);
    virtual void createSystems();
    virtual void initialise();
    virtual void update();
    virtual void updateClock();
    virtual void frameStep();
    virtual void prePhysicsStep() {}
    virtual void postPhysicsStep() {}
    virtual void fixedUpdate();
    virtual void redraw();
    virtual void onDeviceChange() {}
    virtual void quit() { running = false; }
    // The physics world reports an object one of whose bodies reached a state that is not a number.
    virtual void notifyObject(simDynamicObject* object) {}
    virtual bool isMouseCaptured() { return true; }
    virtual void beginLoading(int stepCount, bool loadingScreenShown, const std::string& title);
    virtual double getFixedStepRate() { return fixedStepRate; }
    virtual double getSimulationSpeed();
    virtual void endLoading();
    virtual void updateLoadingProgress(int step, bool force);
    virtual void addMessage(const simMessageLogEntry& entry);
    virtual void onTextEntered(const simMessageLogEntry& entry) {}
    virtual void holdSimulation() { held = true; }
    virtual void pause() { paused = true; }
    virtual void unpause() { paused = false; }

    void setStatus(bool ok, const std::string& reason);
    bool getStatus() const { return statusOk; }
    const std::string& getStatusReason() const { return statusReason; }
    std::string getCommandLineValue(const std::string& name) const;
    std::string getSettingsFolder() const { return settingsFolder; }
    std::string getLocalDataFolder() const { return localDataFolder; }
    std::string getProgramFolder() const { return programFolder; }
    std::string getTitle() const { return title; }
    // The name of the single-instance lock: the title and the settings folder the program runs
    // on. Two programs on one computer with settings folders of their own both run; a second
    // start on the same folder finds the first.
    static std::string instanceClassName(const std::string& title, const std::string& settingsFolder);
    std::string getInstanceClassName() const { return instanceClass; }
    const simVersion& getVersion() const { return version; }
    double getAccumulatedTime() const { return accumulator; }
    double getDynamicsTime() const { return dynamicsTime; }
    bool isPausedOrHeld() const { return paused || held; }
    bool isPaused() const { return paused; }
    bool isHeld() const { return held; }
    bool isRunning() const { return running; }
    // Ends the main loop after the current frame, without the confirmation of quit.
    void stopRunning() { running = false; }
    bool isFirstStepOfFrame() const { return firstStepOfFrame; }
    bool isLoading() const { return loading; }
    const simMessageLogEntry* getMessage(int n) const;
    int getMessageCount() const { return static_cast<int>(messageLog.size()); }
    void toggleTextEntry(bool submit);
    void enterTextKey(int key);
    bool isTextEntryActive() const { return textEntryActive; }
    const std::string& getTextEntryLine() const { return textEntryLine; }
    void run();
    void pumpMessages();
    // Starts a thread (the USB interface reader is its only user); the caller joins it.
    std::unique_ptr<platformThread> createThread(std::function<void()> body);
    // The window procedure: handles one message, returns the procedure's result.
    intptr_t windowProc(const platformMessage& message);
    platformWindow* getWindow() const { return window; }
    bool hasWindowClass() const { return windowClassAtom != 0; }
    const std::vector<simCommandLineArgument>& getCommandLine() const { return commandLine; }
    bool getInputTaken() const { return inputTaken; }
    void setInputTaken(bool taken) { inputTaken = taken; }

    // Lists of per-step objects and callbacks.
    void addUpdateObject(simUpdateObject* object, bool atFront);
    void removeUpdateObject(simUpdateObject* object);
    const std::list<simUpdateObject*>& getUpdateObjects() const { return updateObjects; }
    void queuePendingDelete(simSafeDeleteObject* object) { pendingDeletes.push_back(object); }
    void forgetPendingDelete(simSafeDeleteObject* object);
    void deletePendingObjects();
    void postDeferredMessage(simDeferredMessage* message) { deferredMessages.push_back(message); }
    void executeDeferredMessages();
    void addUpdateFunction(simUpdateFunction* function) { updateFunctions.push_back(function); }
    void removeUpdateFunction(simUpdateFunction* function);
    void addInputEventFunction(simInputEventFunction* function) { inputEventFunctions.push_back(function); }
    void removeInputEventFunction(simInputEventFunction* function);
    simUpdateFunction* findUpdateFunction(simUpdateFunction::callbackType callback) const;
    simInputEventFunction* findInputEventFunction(simInputEventFunction::callbackType callback) const;
    void runUpdateFunctions();
    void runInputEventFunctions(const simInputEvent& event);

    // The process command line as one text; tests set their own before constructing the
    // application. Empty means: build it from the running process (program path first).
    static void setProcessCommandLine(const std::string& commandLine);
    static std::string getProcessCommandLine();
    // Splits a command line into tokens (double quotes group, blanks separate).
    static std::vector<std::string> splitCommandLine(const std::string& text);

    // The engine's loading-screen elements (drawn and faded out through the GUI service).
    std::vector<simGuiElement*> loadingScreenElements;

    simStopwatch frameLimiterStopwatch;
    simStopwatch clockStopwatch;

protected:
    void registerScriptFunctions();
    void _registerClass(platformInstance* instance);
    void _clockStep();
    void _pauseRule();

    bool inputTaken = false;
    simVersion version;
    std::string programFolder;
    std::string title;
    std::string instanceClass;
    std::string settingsFolder;
    std::string localDataFolder;
    std::string loadingTitle;
    platformInstance* instance = nullptr;
    uint16_t windowClassAtom = 0;
    platformWindow* window = nullptr;
    bool ownsWindow = false;
    bool running = false;
    bool firstStepOfFrame = false;
    bool paused = false;
    bool held = false;
    bool loading = false;
    bool loadingScreenShown = false;
    bool textEntryActive = false;
    std::vector<simCommandLineArgument> commandLine;
    std::vector<simSafeDeleteObject*> pendingDeletes;
    std::list<simUpdateObject*> updateObjects;
    std::list<simMessageLogEntry> messageLog;
    std::list<simDeferredMessage*> deferredMessages;
    std::list<simUpdateFunction*> updateFunctions;
    std::list<simInputEventFunction*> inputEventFunctions;
    bool statusOk = false;
    std::string statusReason;
    std::string textEntryLine;
    int loadingStep = 0;
    int loadingStepCount = 0;
    float loadingLastDraw = 0;
    bool servingNetworkWhileLoading = false;
    double lastClockReading = 0;
    double accumulator = 0;
    double fixedStepRate = 100;
    double dynamicsTime = 0;
};

extern simApplication* g_application;
