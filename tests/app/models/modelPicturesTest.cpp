#include <memory>
#include <string>

#include "tests/app/core/frameCapture.h"
#include "tests/app/models/modelPilots.h"

// Each of the other kinds of model as the pilot sees it from the standpoint (the drawing of the
// whole program, offscreen), on its start and in flight or under way, against small reference
// pictures kept beside the program's other pictures.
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
    const pictureCase cases[] = {
        {"kestrelHeli", "interval 10\n0 128 128 0 128 0 0 0 0\n500 128 128 255 128 0 100 0 0\n", 1000, 9000,
         [heliPilot](double ms, zarnApplication& app) { (*heliPilot)(ms, app); }},
        {"skylarkGlider", "interval 10\n0 128 128 0 128 0 0 0 0\n", 30, 2500,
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
            while (session.elapsedMs() < shot) {
                session.frame(false);
                if (c.pilot) c.pilot(session.elapsedMs(), *session.app);
            }
            session.frame(true);
            frameCapture::picture p = frameCapture::downsized(frameCapture::lastFrame(), 8);
            frameCapture::keep(frameCapture::lastFrame(), std::string(c.model) + "_" + std::to_string(int(shot)));
            frameCapture::expectNearReference(p, std::string("model_") + c.model + (shot == c.restMs ? "_rest" : "_moving"));
        }
    }
}
