#include <gtest/gtest.h>

#include "app/competition/zarnCompetition.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnObject.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// The competition in the running program: the model host's mode entries reach it, a round
// counts down and runs, and the balloons of a bursting round appear.
TEST(zarnCompetitionProgram, ABalloonRoundRunsInTheProgram) {
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = folder.path();
    o.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
    o.quitAtEnd = false;
    o.drawEvery = 25;
    flightSession session(o);
    ASSERT_TRUE(session.started());
    session.frames(30);
    zarnApplication* app = session.app;
    ASSERT_NE(zarnCompetition::current(), nullptr);
    zarnModelHost& host = *app;
    EXPECT_EQ(host.getCompetitionMode(), 0);
    host.setCompetitionMode(1);
    EXPECT_EQ(host.getCompetitionMode(), 1);
    session.frames(10);
    EXPECT_EQ(zarnCompetition::current()->getRoundState(), 1);
    session.frames(600);
    EXPECT_EQ(zarnCompetition::current()->getRoundState(), 2);
    EXPECT_FALSE(zarnCompetition::current()->getBalloons().empty());
    EXPECT_NE(app->getModel(0), nullptr);  // the pilot's model came back for the round
    host.addCompetitionScore(0, 30);
    EXPECT_EQ(zarnCompetition::current()->getScore(0), 30);
    host.setCompetitionMode(0);
    EXPECT_TRUE(zarnCompetition::current()->getBalloons().empty());
}
