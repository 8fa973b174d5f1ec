#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "platform/files/platformFiles.h"
#include "tests/support/testSupport.h"

// A script host, a resource cache, a log in a temporary folder and a message-box sink: what
// the script and resource tests need, without an application.
struct scriptFixture {
    scriptFixture() {
        console = new simConsole(false, folder.file("test.log"));
        logStart = testSupport::readFile(folder.file("test.log")).size();
        scripts = new simScriptManager();
        resources = new simResources();
    }
    ~scriptFixture() {
        delete resources;
        delete scripts;
        delete console;
    }
    // What was logged since the fixture was made (or since the last clearLog).
    std::string log() const { return testSupport::readFile(folder.file("test.log")).substr(logStart); }
    void clearLog() { logStart = testSupport::readFile(folder.file("test.log")).size(); }
    std::vector<std::string> seriousErrors() const {
        std::vector<std::string> texts;
        for (const auto& r : boxes.shown) texts.push_back(r.text);
        return texts;
    }
    // Runs Lua source and fails the test when it does not run.
    void run(const std::string& source) const {
        ASSERT_EQ(scripts->runString(source), 0) << source;
    }
    double globalNumber(const std::string& name) const {
        scripts->getGlobal(name);
        double v = scripts->isNumber(0, 1) ? scripts->getNumber(0, 1) : -99999;
        scripts->pop(1);
        return v;
    }
    std::string globalString(const std::string& name) const {
        scripts->getGlobal(name);
        std::string v = scripts->isString(0, 1) ? scripts->getString(0, 1) : "<none>";
        scripts->pop(1);
        return v;
    }

    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    simConsole* console = nullptr;
    simScriptManager* scripts = nullptr;
    simResources* resources = nullptr;
    size_t logStart = 0;
};
