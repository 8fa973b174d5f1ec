#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/core/frameCapture.h"
#include "tests/app/models/modelPilots.h"
#include "tests/app/models/modelPixels.h"

// Each of the other kinds of model as the pilot sees it from the standpoint (the drawing of the
// whole program, offscreen), on its start and in flight or under way, against small reference
// pictures kept beside the program's other pictures: the rectangle of the window around the
// model at full size, as the painted biplane's picture shows it.
using namespace modelFlight;

namespace {

struct pictureCase {
    const char* model;
    const char* transmitter;
    double restMs, movingMs;  // when the two pictures are taken
    std::function<void(double, zarnApplication&)> pilot;
};

}  // namespace

TEST(ModelPictures, EachModelAtRestAndMovingLooksAsItShould) {
    auto heliPilot = std::make_shared<hoverPilot>();
    heliPilot->from = 4000;
    auto gliderPilot = std::make_shared<glidePilot>();
    // The rest pictures are taken once the loading screen has faded out (500 ms); the glider is
    // thrown from the pilot's hand at the start, so its first picture is of its first glide.
    const pictureCase cases[] = {
        {"kestrelHeli", "interval 10\n0 128 128 0 128 0 0 0 0\n500 128 128 255 128 0 100 0 0\n", 1000, 9000,
         [heliPilot](double ms, zarnApplication& app) { (*heliPilot)(ms, app); }},
        {"skylarkGlider", "interval 10\n0 128 128 0 128 0 0 0 0\n", 1000, 2500,
         [gliderPilot](double ms, zarnApplication& app) { (*gliderPilot)(ms, app); }},
        {"otterBoat", "interval 10\n0 128 128 0 128 0 0 0 0\n3000 128 128 255 128 0 0 0 0\n", 2000, 5000, nullptr},
    };
    for (const pictureCase& c : cases) {
        SCOPED_TRACE(c.model);
        testSupport::tempFolder folder;
        flight f;
        f.model = c.model;
        f.transmitter = c.transmitter;
        f.siteWind = false;
        flightRunOptions o = optionsFor(f, folder.path());
        o.quitAtEnd = false;
        flightSession session(o);
        ASSERT_TRUE(session.started());
        for (double shot : {c.restMs, c.movingMs}) {
            const std::string name = std::string("model_") + c.model + (shot == c.restMs ? "_rest" : "_moving");
            SCOPED_TRACE(name);
            while (session.elapsedMs() < shot) {
                session.frame(false);
                if (c.pilot) c.pilot(session.elapsedMs(), *session.app);
            }
            session.frame(true);
            const frameCapture::picture frame = frameCapture::lastFrame();
            ASSERT_GE(frame.width, modelPictureWidth);
            ASSERT_GE(frame.height, modelPictureHeight);
            frameCapture::keep(frame, std::string(c.model) + "_" + std::to_string(int(shot)));
            // The model is on the screen (not under the loading screen) and the picture is the
            // rectangle of the frame around it at full size: the model is whole inside it, spans
            // at least a quarter of its width or height, and at least 1 % of its pixels are the
            // model's.
            const modelPixels model = modelPixelsOf(frame, *session.app);
            if (!model.found()) {
                ADD_FAILURE() << "the model is not on the screen";
                continue;
            }
            const int left = std::clamp((model.x0 + model.x1 - modelPictureWidth) / 2, 0, frame.width - modelPictureWidth);
            const int top = std::clamp((model.y0 + model.y1 - modelPictureHeight) / 2, 0, frame.height - modelPictureHeight);
            frameCapture::picture p;
            p.width = modelPictureWidth;
            p.height = modelPictureHeight;
            for (int y = top; y < top + modelPictureHeight; ++y)
                for (int x = left; x < left + modelPictureWidth; ++x) p.rgb.insert(p.rgb.end(), frame.at(x, y), frame.at(x, y) + 3);
            EXPECT_TRUE(left <= model.x0 && model.x1 <= left + modelPictureWidth && top <= model.y0 &&
                        model.y1 <= top + modelPictureHeight)
                << "the model reaches out of its picture";
            EXPECT_TRUE(4 * (model.x1 - model.x0) >= modelPictureWidth || 4 * (model.y1 - model.y0) >= modelPictureHeight)
                << "the model is " << model.x1 - model.x0 << " x " << model.y1 - model.y0 << " pixels";
            EXPECT_GE(100 * model.at.size(), size_t(modelPictureWidth * modelPictureHeight))
                << "the model covers " << model.at.size() << " of the picture's pixels";
            // Every part is lit, in the sun or in the site's ambient light: none is drawn black
            // (a material with an empty texture slot is, whatever its colour).
            int black = 0;
            for (const auto& [x, y] : model.at)
                if (std::max({frame.at(x, y)[0], frame.at(x, y)[1], frame.at(x, y)[2]}) < 8) ++black;
            EXPECT_EQ(black, 0) << "pixels of the model drawn black";
            frameCapture::expectNearReference(p, name);
        }
    }
}
