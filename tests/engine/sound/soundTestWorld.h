#pragma once
#include <memory>
#include <string>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simOptions.h"
#include "engine/sound/simSound.h"
#include "tests/support/wavWriter.h"
#include "tests/support/testSupport.h"

// What every sound test runs in: a manual clock, a message-box sink, an application (for the
// deferred deletions) whose settings go to a temporary folder, and a console whose log the
// test can read.
class soundTestWorld {
public:
    explicit soundTestWorld(const std::string& extraArguments = std::string()) {
        simApplication::setProcessCommandLine("/tmp/corvane/CorvaneSim -SETTINGSPATH " + folder.path() + " " + extraArguments);
        application.reset(new simApplication(simVersion(1, 0, 'a'), "soundTest", nullptr, true, 60.0f));
        console.reset(new simConsole(false, "log.txt"));
    }
    ~soundTestWorld() {
        console.reset();
        application.reset();
        simApplication::setProcessCommandLine(std::string());
    }
    std::string writeWav(const std::string& name, const std::string& bytes) {
        testSupport::writeFile(folder.file(name), bytes);
        return folder.file(name);
    }
    std::string log() const { return testSupport::readFile(console->getPath()); }
    // One application update's worth of sound: 17 ms pass, the system updates, queued
    // deletions run.
    void step(double ms = 17.0) {
        clock.advanceMs(ms);
        if (g_sound) g_sound->update();
        application->deletePendingObjects();
    }

    testSupport::tempFolder folder;
    testSupport::manualClock clock;
    testSupport::messageBoxRecorder messageBoxes;
    std::unique_ptr<simApplication> application;
    std::unique_ptr<simConsole> console;
};
