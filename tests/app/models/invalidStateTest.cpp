#include <ode/ode.h>

#include <cmath>
#include <string>

#include "engine/core/simConsole.h"
#include "tests/app/models/modelFlight.h"

// A model whose physics state stops being a number (a blow-up of the solver) is built again at its
// start and the pilot flies on: the program does not end in the physics step before the model
// goes, and the log tells of it without a message box (a model that blows up again and again
// would raise one after another).
using namespace modelFlight;

TEST(InvalidPhysicsState, TheModelIsBuiltAgainAndTheFlightGoesOn) {
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    flight f;
    f.model = "pittsSpecial";
    f.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
    f.siteWind = false;
    flightRunOptions o = optionsFor(f, folder.path());
    o.quitAtEnd = false;
    flightSession session(o);
    ASSERT_TRUE(session.started());
    session.frames(50);
    zarnObject* m = session.app->getModel(0);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->mainBody(), nullptr);
    const double madeAt = m->creationTime;

    dBodySetLinearVel(m->mainBody()->getODEBody(), std::nan(""), 0, 0);
    bool rebuilt = false;
    for (int i = 0; i < 300 && !rebuilt; ++i) {
        session.frames(1);
        zarnObject* now = session.app->getModel(0);
        rebuilt = now && now->creationTime != madeAt && now->mainBody();
    }
    ASSERT_TRUE(rebuilt);
    session.frames(50);
    zarnObject* now = session.app->getModel(0);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(simDynamicMath::isValidVector(now->position));
    // The script, given the value in its update before the world found it, reports the force
    // it could not apply (once); the reset itself raises no box.
    for (const auto& shown : boxes.shown) EXPECT_EQ(shown.text, "LUA_object_addBodyForce - invalid value");
    const std::string log = testSupport::readFile(g_console->getPath());
    EXPECT_NE(log.find("ERROR (zarnObject): the model's physics state became invalid; the model is reset\n"),
              std::string::npos);
}
