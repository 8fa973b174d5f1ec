/*
 * Compares the updates screen and its download progress box with stored reference pictures. The
 * test serves a listing of three packages, starts the program, opens the screen and keeps the last
 * frame drawn. For the progress box, an update object watches the label while the install call
 * runs and keeps a frame from the middle of the download. Both frames are cut to the dialog and
 * scaled down before they are compared.
 */
#include <gtest/gtest.h>

#include "engine/core/simUpdateObject.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/updates/updatesTestSupport.h"

namespace {

const char* const referenceFolder = "tests/app/updates/reference";

// The updates dialog's rectangle (720 x 520, centred in the 1024 x 768 window): the flight view
// around it brightens with the time the program has run, which is not what is compared here.
frameCapture::picture dialogPart(const frameCapture::picture& full) {
    frameCapture::picture out;
    // A 1024 x 768 frame gives the corner (152, 124). An empty frame gives (-360, -260), and the
    // result is then an empty picture.
    const int x0 = (full.width - 720) / 2, y0 = (full.height - 520) / 2;
    if (x0 < 0 || y0 < 0) return out;
    out.width = 720;
    out.height = 520;
    for (int y = 0; y < out.height; ++y)
        out.rgb.insert(out.rgb.end(), full.at(x0, y0 + y), full.at(x0, y0 + y) + out.width * 3);
    return out;
}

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
        // Moves the manual clock on by 10 ms a step, because the test cannot do so itself while
        // the install call is running.
        clock.advanceMs(10);
        simGuiElement* label = g_guiManager->getElement("label_progress");
        // The 15 characters compared are exactly "Downloading 2/3", so text after the count does
        // not matter. The check for an empty frame keeps the first match from being overwritten by
        // later ones.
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
    frameCapture::expectNearReference(frameCapture::downsized(dialogPart(screen), 4), "updatesScreen", referenceFolder);

    // Has to exist before the install call, since the progress box is shown during that call.
    progressFrameKeeper keeper(p.sim->clock);
    p.sim->clock.advanceMs(10);
    p.call("func_updates_onInstall");
    ASSERT_FALSE(keeper.frame.rgb.empty());
    frameCapture::keep(keeper.frame, "updatesProgress");
    frameCapture::expectNearReference(frameCapture::downsized(dialogPart(keeper.frame), 4), "updatesProgress",
                                      referenceFolder);
}
