#include <gtest/gtest.h>

#include <string>

#include "app/competition/vxStreamer.h"
#include "app/competition/zarnCompetition.h"
#include "app/competition/zarnCompetitionDrawing.h"
#include "app/competition/zarnLayoutMode.h"
#include "app/competition/zarnTrainingMode.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnGraphics.h"
#include "app/model/zarnObject.h"
#include "engine/scene/simCamera.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/scene/simScene.h"
#include "tests/app/core/frameCapture.h"
#include "tests/engine/gui/guiImageTest.h"
#include "tests/app/competition/competitionProgram.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

namespace {

std::string reference(const std::string& name) {
    return std::string(CORVANE_SOURCE_DIR) + "/tests/app/competition/reference/" + name + ".png";
}

// A quarter-size copy of the frame (every fourth pixel of every fourth row).
std::vector<uint8_t> quarter(const frameCapture::picture& p) {
    std::vector<uint8_t> out;
    for (int y = 0; y < p.height; y += 4)
        for (int x = 0; x < p.width; x += 4) out.insert(out.end(), p.at(x, y), p.at(x, y) + 3);
    return out;
}


// A point between the pilot's camera and the model: `along` of the way, lifted by `up`.
simDynamicMath::vec3 towardsModel(float along, float up, float side) {
    const simVector3 c = g_scene->cameras.mainCamera->getPosition();
    const simDynamicMath::vec3 m = zarnModelHost::current().getModel(0)->getPosition();
    const simDynamicMath::vec3 camera(c.x, c.y, c.z);
    simDynamicMath::vec3 p = camera + (m - camera) * along;
    p.y += up;
    p.x += side;
    return p;
}

void compare(flightSession& s, const std::string& name) {
    s.frame(true);
    const frameCapture::picture frame = frameCapture::lastFrame();
    ASSERT_EQ(frame.width, 800);
    frameCapture::keep(frame, name);
    guiTest::compareWithReferenceFile(quarter(frame), 200, 150, reference(name), name);
}

}  // namespace

// A balloon round: the countdown panel, then the three balloons and the score under the view.
TEST(CompetitionImages, ABalloonRoundAgainstItsReferences) {
    competitionProgram program(50);
    ASSERT_TRUE(program.session->started());
    flightSession& s = *program.session;
    zarnModelHost::current().setCompetitionMode(1);
    s.frames(50);
    compare(s, "balloon_countdown");
    s.frames(300);
    zarnCompetition* c = zarnCompetition::current();
    ASSERT_EQ(c->getRoundState(), 2);
    ASSERT_NE(zarnModelHost::current().getModel(0), nullptr);
    c->clearObjects();
    for (int d = 0; d < 3; ++d) ASSERT_TRUE(c->addBalloon(d, towardsModel(0.5f, 150.0f + 60 * d, -150.0f + 150 * d)));
    c->addScore(0, 20);
    compare(s, "balloon_round");
}

// A bomb round: a falling bomb over the target ring.
TEST(CompetitionImages, ABombRoundAgainstItsReference) {
    competitionProgram program(50);
    ASSERT_TRUE(program.session->started());
    flightSession& s = *program.session;
    zarnModelHost::current().setCompetitionMode(6);
    s.frames(350);
    zarnCompetition* c = zarnCompetition::current();
    ASSERT_EQ(c->getRoundState(), 2);
    const simDynamicMath::vec3 target = towardsModel(0.6f, 0, 0);
    const float at[3] = {float(target.x), 0.5f, float(target.z)};
    c->setBombTarget(at);
    ASSERT_NE(zarnCompetitionDrawing::texture("autorotation_ring.bmp"), nullptr);
    ASSERT_TRUE(c->addBomb(0, towardsModel(0.5f, 150, 0), simDynamicMath::vec3(300, -200, 0)));
    compare(s, "bomb_round");
    // The target behind the pilot: the indicator at the side of the screen instead of the ring.
    const simDynamicMath::vec3 behind = towardsModel(-1.0f, 0, 0);
    const float back[3] = {float(behind.x), 0.5f, float(behind.z)};
    c->setBombTarget(back);
    compare(s, "bomb_targetBehind");
    // The end of the round: the scoreboard with the pilot's row.
    c->addScore(0, 57);
    c->showScoreboard();
    compare(s, "bomb_scoreboard");
    // The scoreboard leaves the round's toolbar free beside it, its settings in reach.
    simGuiElement* board = g_guiManager->getElement("dialog_scoreboard");
    simGuiElement* toolbar = g_guiManager->getElement("dialog_bombDropToolbar");
    ASSERT_TRUE(board && toolbar);
    EXPECT_TRUE(board->getY() >= toolbar->getY() + toolbar->getHeight() || board->getX() >= toolbar->getX() + toolbar->getWidth() ||
                board->getX() + board->getWidth() <= toolbar->getX())
        << "the scoreboard at (" << board->getX() << "," << board->getY() << ") covers the toolbar";
}

// The landing ring of landing training and the F3C layout lines on the field.
TEST(CompetitionImages, TheLandingRingAndTheLayoutLinesAgainstTheirReferences) {
    competitionProgram program(50);
    ASSERT_TRUE(program.session->started());
    flightSession& s = *program.session;
    // The model is rebuilt at the layout's start, on the spot, where the pilot looks.
    zarnLayoutMode::current()->setMode(2);
    zarnModelHost::current().destroyModelInSlot(0);
    s.frames(40);
    compare(s, "layout_f3c");
    zarnLayoutMode::current()->setMode(1);
    zarnModelHost::current().destroyModelInSlot(0);
    s.frames(40);
    compare(s, "layout_landingTarget");
}

// Streamer cutting: the model takes off with its two wing streamers trailing behind it.
TEST(CompetitionImages, StreamersBehindAFlyingModelAgainstTheirReference) {
    competitionProgram program(50, "interval 10\n0 128 128 0 128 0 0 0 0\n4000 128 128 255 128 0 0 0 0\n");
    ASSERT_TRUE(program.session->started());
    flightSession& s = *program.session;
    zarnModelHost::current().setCompetitionMode(2);
    s.frames(650);
    ASSERT_NE(vxStreamerManager::current(), nullptr);
    EXPECT_EQ(vxStreamerManager::current()->streamers.size(), 2u);
    for (vxStreamer* streamer : vxStreamerManager::current()->streamers) {
        EXPECT_EQ(streamer->elements.size(), 4u);  // the options' shortest length, 1000
        int joints = 0;
        for (auto* e : streamer->elements) joints += e->joint != nullptr;
        EXPECT_GT(joints, 1);
    }
    compare(s, "streamers");
    // The program's cut handler: the streamer falls free and the cutting pilot's slot scores 100.
    vxStreamerManager* manager = vxStreamerManager::current();
    vxStreamer* cut = manager->streamers[0];
    ASSERT_TRUE(manager->onCut);
    manager->onCut(*cut, 1);
    EXPECT_FALSE(cut->attached);
    EXPECT_EQ(zarnCompetition::current()->getScore(1), 100);
    s.frames(600);  // gone 5 s after the cut
    for (vxStreamer* left : manager->streamers) EXPECT_TRUE(left->attached);
}

namespace {

// How many pixels of the picture are darker than in the other by more than 24 in every channel.
int darkerPixels(const frameCapture::picture& a, const frameCapture::picture& b) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
        if (a.rgb[i] + 24 < b.rgb[i] && a.rgb[i + 1] + 24 < b.rgb[i + 1] && a.rgb[i + 2] + 24 < b.rgb[i + 2]) ++n;
    return n;
}

}  // namespace

// The streamers behind a flying model cast their shadows on the field as the model does: the
// same frame without the streamers' shadow pass leaves the field lighter where they lie.
TEST(CompetitionImages, StreamersCastTheirShadowsOnTheField) {
    competitionProgram program(50, "interval 10\n0 128 128 0 128 0 0 0 0\n4000 128 128 255 128 0 0 0 0\n");
    ASSERT_TRUE(program.session->started());
    flightSession& s = *program.session;
    zarnModelHost::current().setCompetitionMode(2);
    s.frames(650);
    ASSERT_NE(vxStreamerManager::current(), nullptr);
    ASSERT_EQ(vxStreamerManager::current()->streamers.size(), 2u);
    // Paused, as a pilot pauses to look: the frames differ only by what is left out.
    s.app->pause();
    s.frames(100);
    const frameCapture::picture with = frameCapture::lastFrame();
    zarnGraphics::extraDrawing& x = g_zarnGraphics->extras;
    auto shadows = x.streamerShadows;
    x.streamerShadows = nullptr;
    s.frame(true);
    const frameCapture::picture without = frameCapture::lastFrame();
    x.streamerShadows = shadows;
    EXPECT_GT(darkerPixels(with, without), 15);
    EXPECT_LE(darkerPixels(without, with), 1);
}
