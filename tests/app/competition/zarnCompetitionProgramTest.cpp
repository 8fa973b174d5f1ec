#include <gtest/gtest.h>

#include "app/competition/zarnCompetition.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnObject.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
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
    simGuiElement* label = g_guiManager->getElement("label_roundTime");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "Round starting...");
    session.frames(600);
    EXPECT_EQ(zarnCompetition::current()->getRoundState(), 2);
    EXPECT_EQ(label->getText().rfind("Round time: ", 0), 0u) << label->getText();
    EXPECT_FALSE(zarnCompetition::current()->getBalloons().empty());
    EXPECT_NE(app->getModel(0), nullptr);  // the pilot's model came back for the round
    host.addCompetitionScore(0, 30);
    EXPECT_EQ(zarnCompetition::current()->getScore(0), 30);
    zarnCompetition::current()->showScoreboard();
    EXPECT_NE(g_guiManager->getElement("table_scores"), nullptr);
    simGuiElement* row = g_guiManager->getElement("label_playerScore");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getText(), "30");
    EXPECT_EQ(label->getText(), "Round complete");
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_scoreboard_playAgain", {}));
    EXPECT_EQ(zarnCompetition::current()->getRoundState(), 1);
    EXPECT_EQ(g_guiManager->getElement("dialog_scoreboard"), nullptr);
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_scoreboard_finished", {}));
    EXPECT_EQ(host.getCompetitionMode(), 0);
    EXPECT_TRUE(zarnCompetition::current()->getBalloons().empty());
    EXPECT_EQ(g_guiManager->getElement("label_roundTime"), nullptr);
}
