#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/zarnCamera.h"
#include "app/core/zarnGraphics.h"
#include "app/model/zarnObject.h"
#include "app/recorder/vxFlightRecorder.h"
#include "engine/scene/simScene.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/recorder/recordingFixture.h"
#include "tests/engine/gui/guiImageTest.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// A played model drawn in the running program as the live one is: lit, and casting its shadow
// on the field through the shadow map, at the "High" and the default "Medium" shadow quality.
namespace {

// The live model standing at its start, recorded by the recorder's own frame capture and moved
// to 8 m in front of the pilot's camera, paused in playback at 100 ms in spectate
// view (the camera turns to it).
void playInFrontOfThePilot(flightSession& s) {
    zarnObject* live = s.app->getModel(0);
    ASSERT_NE(live, nullptr);
    zarnCamera* camera = s.app->playerCameras[0];
    ASSERT_NE(camera, nullptr);
    simVector3 look = camera->getLookVector();
    look.y = 0;
    look = simVec3Normalize(look);
    const simVector3 target = camera->getPosition() + look * 800.0f;
    // Two metres up, as a model flying low past the pilot: its shadow lies on the field apart
    // from it.
    const simVector3 offset(target.x - float(live->position.x), 200, target.z - float(live->position.z));
    ASSERT_TRUE(playRecordedCopy(live, offset, 1));
}

// How many pixels of the picture are darker than in the other by more than 24 in every channel.
int darkerPixels(const frameCapture::picture& a, const frameCapture::picture& b) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
        if (a.rgb[i] + 24 < b.rgb[i] && a.rgb[i + 1] + 24 < b.rgb[i + 1] && a.rgb[i + 2] + 24 < b.rgb[i + 2]) ++n;
    return n;
}

}  // namespace

TEST(RecorderPlaybackImage, APlayedModelCastsItsShadowAsTheLiveOneDoes) {
    for (const char* quality : {"High", "Medium"}) {
        testSupport::tempFolder user;
        flightRunOptions o =
            recorderProgram(user.path(), std::string("options.default_shadowQuality = \"") + quality + "\"\n", 1);
        o.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";  // idle: the model stands at its start
        flightSession s(o);
        ASSERT_TRUE(s.started());
        // The model settles on its wheels, the loading screen goes; of these frames only the last
        // is drawn, as nothing looks at the others (drawing is most of a frame's time here).
        for (int i = 1; i <= 150; ++i) s.frame(i == 150);
        playInFrontOfThePilot(s);
        s.frames(3);
        // Its nodes count among the casters the shadow map is fitted round.
        vxFlightRecorderModel* played = g_flightRecorder->getModel(0);
        ASSERT_NE(played, nullptr);
        ASSERT_FALSE(played->nodeBounds.empty());
        const simBoundingBox& node = played->nodeBounds[0];
        bool counted = false;
        for (const simBoundingBox& v : g_scene->shadower.casterVolumes) counted = counted || (v.min == node.min && v.max == node.max);
        EXPECT_TRUE(counted) << quality;
        const frameCapture::picture withShadow = frameCapture::lastFrame();
        ASSERT_EQ(withShadow.width, 800);
        // The same frame without the played model's shadow: its shadow is what darkens the field.
        zarnGraphics::extraDrawing& x = g_zarnGraphics->extras;
        auto opaque = x.recorderPlayback;
        auto planar = x.recorderPlaybackPass;
        x.recorderPlayback = nullptr;
        x.recorderPlaybackPass = nullptr;
        s.frames(1);
        const frameCapture::picture without = frameCapture::lastFrame();
        x.recorderPlayback = opaque;
        x.recorderPlaybackPass = planar;
        EXPECT_GT(darkerPixels(withShadow, without), 400) << quality;
        // Nothing else darker: the lit models' own shading moves by a pixel at most where the
        // shadow map is fitted round one caster less.
        EXPECT_LE(darkerPixels(without, withShadow), 4) << quality;
        const std::string name = std::string("played_model_shadow_") + quality;
        frameCapture::keep(withShadow, name);
        guiTest::compareWithReferenceFile(withShadow.rgb, 800, 600,
                                          std::string(CORVANE_SOURCE_DIR) + "/tests/app/recorder/reference/" + name + ".png",
                                          name);
    }
}
