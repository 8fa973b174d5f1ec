#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/zarnApplication.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// The real program on "flyingField" with "pittsSpecial" (or the model given), flown by a scripted
// transmitter that sends neutral sticks and no throttle, on the manual clock; started by start(),
// which runs 30 frames and checks that the model and the pilot's camera are there. Of those
// frames only the last is drawn: nothing looks at the others, and drawing is most of a frame's
// time without a graphics card.
class runningProgram : public ::testing::Test {
protected:
    void start(const std::string& extraOptions = std::string(), const std::string& model = "pittsSpecial") {
        flightRunOptions o;
        o.model = model;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
        o.quitAtEnd = false;
        o.extraOptions = extraOptions;
        session = std::make_unique<flightSession>(o);
        ASSERT_TRUE(session->started());
        app = session->app;
        for (int i = 1; i <= 30; ++i) session->frame(i == 30);
        ASSERT_NE(app->getModel(0), nullptr);
        ASSERT_NE(app->playerCameras[0], nullptr);
    }
    void TearDown() override { session.reset(); }

    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    std::unique_ptr<flightSession> session;
    zarnApplication* app = nullptr;
};
