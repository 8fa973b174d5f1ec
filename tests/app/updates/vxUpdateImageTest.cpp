#include <gtest/gtest.h>

#include "engine/core/simUpdateObject.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/updates/updatesTestSupport.h"

namespace {

const char* const referenceFolder = "tests/app/updates/reference";

// The listing of two kinds: one program update, two models.
void serveTwoKinds(updatesProgram& p) {
    std::vector<updatesProgram::package> packages;
    const char* lines[][2] = {{"p1.crv", "CLASS=PROGRAM;FILENAME=p1.crv;DESCRIPTION=Program update 2.01;DATE=05/01/09;SIZE=6"},
                              {"m1.crv", "CLASS=MODEL;FILENAME=m1.crv;DESCRIPTION=Trainer model;DATE=01/01/09;SIZE=6"},
                              {"m2.crv", "CLASS=MODEL;FILENAME=m2.crv;DESCRIPTION=Glider model;DATE=02/01/09;SIZE=6"}};
    for (const auto& l : lines) {
        updatesProgram::package k;
        k.name = l[0];
        k.body = testSupport::httpTestServer::patternBody(5000);
        k.listingLine = l[1];
        packages.push_back(k);
    }
    p.serve(packages);
}

// Keeps the frame drawn when the download progress box first shows the second package.
class progressFrameKeeper : public simUpdateObject {
public:
    explicit progressFrameKeeper(testSupport::manualClock& clock) : clock(clock) {}
    void update() override {
        clock.advanceMs(10);
        simGuiElement* label = g_guiManager->getElement("label_progress");
        if (frame.rgb.empty() && label && label->getText().compare(0, 15, "Downloading 2/3") == 0)
            frame = frameCapture::lastFrame();
    }
    std::string getTypeName() const override { return "progressFrameKeeper"; }
    testSupport::manualClock& clock;
    frameCapture::picture frame;
};

}  // namespace

TEST(UpdatesScreenImage, TheTableOfTwoKindsAndTheDownloadProgressBox) {
    updatesProgram p;
    serveTwoKinds(p);
    p.start(false, "01/01/01");
    ASSERT_TRUE(p.sim->started());
    p.openScreen();
    p.sim->frames(3);
    frameCapture::picture screen = frameCapture::lastFrame();
    frameCapture::keep(screen, "updatesScreen");
    frameCapture::expectNearReference(frameCapture::downsized(screen, 4), "updatesScreen", referenceFolder);

    progressFrameKeeper keeper(p.sim->clock);
    p.sim->clock.advanceMs(10);
    p.call("func_updates_onInstall");
    ASSERT_FALSE(keeper.frame.rgb.empty());
    frameCapture::keep(keeper.frame, "updatesProgress");
    frameCapture::expectNearReference(frameCapture::downsized(keeper.frame, 4), "updatesProgress", referenceFolder);
}
