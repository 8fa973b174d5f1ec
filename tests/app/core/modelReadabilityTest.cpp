#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/core/zarnApplication.h"
#include "app/core/zarnCamera.h"
#include "app/model/zarnObject.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/core/simConsole.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/core/runningProgram.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// How large the pilot sees the model: "pittsSpecial" (1.2 m span) on "flyingField" at 1024 x 768,
// placed at the distances a pilot flies, 20 degrees above the pilot's eye, and followed by the
// pilot's camera with its automatic zoom. The pixels the model covers are found by drawing the
// frame with the model and again with the model moved out of sight, the camera left as it was.
namespace {

struct span {
    int width = 0, height = 0;  // of the box around the pixels the model changes
    double zoom = 0;            // the camera's effective zoom
};

class readableModel : public runningProgram {
protected:
    // Without a shadow map, and with the model casting no planar shadow onto the ground (as a
    // script's object_setShadowNode makes a node cast none), the model's own pixels are the only
    // ones that change.
    void SetUp() override {
        start("options.default_shadowQuality = \"Lowest\"\n");
        if (zarnObject* model = app->getModel(0))
            for (simSceneLeaf* leaf : model->leaves) leaf->castsShadow = false;
    }

    // Puts the model there, still, and draws it there (as a step of the physics would).
    static void place(zarnObject& model, float x, float y, float z, float yaw) {
        model.setOrientation(yaw, 0);
        model.setPosition(x, y, z, true);
        for (simDynamicObjectBody* b : model.bodies) {
            if (!b) continue;
            b->refresh();
            b->updateDrawingState(false, 0);
        }
    }

    // The model at the distance (m) from the pilot's eye, level, its nose turned by `heading`
    // degrees from the line of sight; the size of what it covers on the screen.
    span measure(double metres, double heading) {
        zarnObject* model = app->getModel(0);
        zarnCamera* camera = app->playerCameras[0];
        const double azimuth = std::atan2(-1800.0, 2500.0);  // toward the field's start position
        const double elevation = 20 * 3.14159265 / 180;
        const double d = metres * 100;
        const float x = float(d * std::cos(elevation) * std::sin(azimuth));
        const float y = float(160 + d * std::sin(elevation));
        const float z = float(d * std::cos(elevation) * std::cos(azimuth));
        place(*model, x, y, z, float(azimuth * 180 / 3.14159265 + heading));
        camera->followTarget(true);
        app->redraw();
        const frameCapture::picture with = frameCapture::lastFrame();
        place(*model, x, -100000, z, float(azimuth * 180 / 3.14159265 + heading));
        app->redraw();
        const frameCapture::picture without = frameCapture::lastFrame();
        span s;
        s.zoom = camera->getEffectiveZoom();
        if (with.rgb.size() != without.rgb.size() || with.rgb.empty()) return s;
        int x0 = with.width, y0 = with.height, x1 = -1, y1 = -1;
        for (int py = 0; py < with.height; ++py)
            for (int px = 0; px < with.width; ++px) {
                const uint8_t* a = with.at(px, py);
                const uint8_t* b = without.at(px, py);
                int diff = 0;
                for (int k = 0; k < 3; ++k) diff = std::max(diff, std::abs(int(a[k]) - int(b[k])));
                if (diff <= 24) continue;
                x0 = std::min(x0, px), x1 = std::max(x1, px);
                y0 = std::min(y0, py), y1 = std::max(y1, py);
            }
        if (x1 >= 0) s.width = x1 - x0 + 1, s.height = y1 - y0 + 1;
        return s;
    }
};

}  // namespace

// The table of sizes at two headings (turned 90 degrees from the line of sight, and along it),
// from 30 to 200 m. The longest side of the box the model covers must stay readable: at least
// the pixels below (the sizes reached, less about a fifth for another Mesa build).
TEST_F(readableModel, SizeOnScreenAgainstDistance) {
    struct row {
        double metres;
        int leastPixels;
    } rows[] = {{30, 28}, {50, 40}, {75, 26}, {100, 19}, {150, 12}, {200, 10}};
    std::string table = "distance m | zoom | heading 90: w x h px | heading 0: w x h px\n";
    for (const row& r : rows) {
        span across = measure(r.metres, 90);
        span along = measure(r.metres, 0);
        char line[160];
        std::snprintf(line, sizeof(line), "%10.0f | %4.1f | %10d x %-9d | %9d x %d\n", r.metres, across.zoom,
                      across.width, across.height, along.width, along.height);
        table += line;
        EXPECT_GE(std::max(across.width, across.height), r.leastPixels) << r.metres << " m";
        EXPECT_GE(std::max(along.width, along.height), r.leastPixels) << r.metres << " m";
        EXPECT_NEAR(across.zoom, std::min(9.0, std::max(3.9, (r.metres * 100 - 2000) * 0.004)), 0.3) << r.metres;
    }
    std::printf("%s", table.c_str());
    RecordProperty("sizes", table);
}

// The model's own zoom addition is added to the automatic zoom: near the pilot, where the
// automatic zoom is at its least, it makes a small model larger on the screen.
TEST_F(readableModel, TheModelsZoomAdditionEnlargesItNearby) {
    span plain = measure(30, 90);
    app->getModel(0)->zoomAddition = 2;
    span added = measure(30, 90);
    EXPECT_NEAR(added.zoom, plain.zoom + 2, 0.05);
    EXPECT_GT(added.width, plain.width * 3 / 2);
}
