#include <memory>
#include <string>

#include "app/model/zarnObject.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simMaterial.h"
#include "engine/scene/simMaterialRecord.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneRenderer.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/models/modelFlight.h"

// The paint scheme the pilot chose is the paint of the model flown in the program: the
// "blue" scheme that ships with "pittsSpecial" is drawn on the live model, while the shared
// geometry keeps the model's own paint for every other use of it.
using namespace modelFlight;

namespace {

struct restingModel {
    frameCapture::picture picture;
    int leaves = 0, schemeLeaves = 0, baseLeaves = 0;
    bool geometryKeepsItsPaint = false;
};

restingModel restingPitts(const std::string& scheme) {
    restingModel out;
    testSupport::tempFolder folder;
    flight f;
    f.model = "pittsSpecial";
    f.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
    f.siteWind = false;
    f.extraOptions = "options.default_model_1 = { \"pittsSpecial\", \"Default\", \"" + scheme + "\" }\n";
    flightRunOptions o = optionsFor(f, folder.path());
    o.quitAtEnd = false;
    flightSession session(o);
    EXPECT_TRUE(session.started());
    if (!session.started()) return out;
    while (session.elapsedMs() < 1000) session.frame(false);
    session.frame(true);
    // The model on its start, about 25 m in front of the pilot: the rectangle around it.
    const frameCapture::picture frame = frameCapture::lastFrame();
    if (frame.width < 1024 || frame.height < 768) return out;
    out.picture.width = 96;
    out.picture.height = 48;
    for (int y = 364; y < 412; ++y)
        for (int x = 467; x < 563; ++x)
            for (int k = 0; k < 3; ++k) out.picture.rgb.push_back(frame.at(x, y)[k]);
    frameCapture::keep(frameCapture::lastFrame(), "pittsSpecial_" + scheme);
    zarnObject* model = session.app->getModel(0);
    EXPECT_NE(model, nullptr);
    if (!model || !model->geometry) return out;
    EXPECT_EQ(model->modelSelection.schemeName, scheme);
    const std::string base = model->basePaintTexture();
    const auto state = [](const std::string& name) {
        return reinterpret_cast<uintptr_t>(simMaterial::findTexture ? simMaterial::findTexture(name) : nullptr);
    };
    const uintptr_t baseTexture = state(base), schemeTexture = state("pittsSpecial#blue.bmp");
    EXPECT_NE(baseTexture, 0u) << base;
    for (const simSceneLeaf* leaf : model->leaves) {
        if (leaf->kind != 0 || !leaf->renderable) continue;
        ++out.leaves;
        if (leaf->states[simSceneRenderer::texture0] == schemeTexture && schemeTexture) ++out.schemeLeaves;
        if (leaf->states[simSceneRenderer::texture0] == baseTexture) ++out.baseLeaves;
    }
    // The geometry's materials hold the model's own paint again once the leaves are made.
    out.geometryKeepsItsPaint = true;
    for (const auto& record : model->geometry->materials) {
        const simMaterial* material = record ? record->drawing.get() : nullptr;
        if (material && reinterpret_cast<uintptr_t>(material->getTexture(0)) == schemeTexture)
            out.geometryKeepsItsPaint = false;
    }
    return out;
}

}  // namespace

TEST(PaintScheme, TheChosenSchemeIsDrawnOnTheLiveModel) {
    const restingModel own = restingPitts("Default");
    const restingModel blue = restingPitts("blue");
    ASSERT_GT(own.leaves, 0);
    EXPECT_EQ(own.schemeLeaves, 0);
    EXPECT_GT(own.baseLeaves, 0) << "the model's own paint";
    EXPECT_EQ(blue.schemeLeaves, own.baseLeaves) << "every leaf of the model's paint shows the scheme";
    EXPECT_EQ(blue.baseLeaves, 0);
    EXPECT_TRUE(blue.geometryKeepsItsPaint);
    // The pictures differ where the model stands, and the painted one matches its reference.
    ASSERT_EQ(own.picture.rgb.size(), blue.picture.rgb.size());
    int differing = 0;
    for (size_t i = 0; i < own.picture.rgb.size(); i += 3) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(own.picture.rgb[i + k]) - int(blue.picture.rgb[i + k])));
        if (d > 24) ++differing;
    }
    EXPECT_GT(differing, 40) << "the scheme changes the model's colour on the screen";
    frameCapture::expectNearReference(blue.picture, "model_pittsSpecial_blue_rest");
}
