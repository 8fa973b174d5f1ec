#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/simConsole.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/core/simResources.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/sound/simSoundeffect.h"
#include "tests/app/models/modelFlight.h"

// Models a pilot installed beside the shipped ones, in a program folder of their own (the staged
// one copied, with the pilot's model added below "objects/aircraft").
using namespace modelFlight;

namespace {

namespace fs = std::filesystem;

// The staged program's resources copied into the folder, and the pilot's model "<name>" in
// "objects/aircraft/<category>/<name>/": its script, and a shipped model's geometry and paint
// (the files below the program folder named by `stock` without extension) under the model's own
// name.
void installModel(const std::string& program, const std::string& name, const std::string& script,
                  const std::string& stockFiles = "/resources/objects/aircraft/fixedWing/pittsSpecial/pittsSpecial",
                  const std::string& category = "fixedWing") {
    fs::copy(std::string(CORVANE_PROGRAM_DIR) + "/resources", program + "/resources", fs::copy_options::recursive);
    const std::string stock = program + stockFiles;
    const std::string folder = program + "/resources/objects/aircraft/" + category + "/" + name + "/";
    fs::create_directories(folder);
    fs::copy_file(stock + ".geo", folder + name + ".geo");
    fs::copy_file(stock + ".bmp", folder + name + ".bmp");
    testSupport::writeFile(folder + name + ".vxm", script);
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

// A model whose script cannot fly it (its create leaves no type table in its entry, or its type
// has no update function) is removed by its first update with the error in the log, once: the
// pilot's slot does not build it again and again. The pilot's choice stays as it was, and the
// next model the pilot chooses flies.
TEST(UserModelScript, AModelItsScriptCannotFlyIsRemovedOnce) {
    struct unflyable {
        const char* how;
        const char* entries;  // after the type table's geometry and version
        const char* entry;    // what create leaves in objectList[index]
        const char* logged;
    };
    const unflyable cases[] = {
        {"no update function", "", "{type = t}", "ERROR (zarnObject::update): no update function found\n"},
        {"no type table in the entry", "function t.update(index, dt) end\n", "{}",
         "ERROR (zarnObject::update): no attribute table found\n"},
    };
    for (const unflyable& c : cases) {
        SCOPED_TRACE(c.how);
        testSupport::tempFolder program, user;
        installModel(program.path(), "homeBuilt",
                     std::string("objectType = objectType or {}\nobjectList = objectList or {}\n"
                                 "local t = {}\nobjectType[\"homeBuilt\"] = t\n"
                                 "t.geometry = \"homeBuilt.geo\"\nt.version = \"2.00.a\"\nt.scale = 1.0\n") +
                         c.entries +
                         "function t.create(index, role)\n"
                         "  object_initialise(index, 1.0)\n"
                         "  object_addBody(index, \"fuselage\", 25, 0, 0, 0, \"fuselage\", 0)\n"
                         "  objectList[index] = " +
                         c.entry + "\nend\n");
        flight f;
        f.model = "homeBuilt";
        f.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
        f.siteWind = false;
        flightRunOptions o = optionsFor(f, user.path());
        o.programFolder = program.path();
        o.quitAtEnd = false;
        flightSession session(o);
        ASSERT_TRUE(session.started());
        session.frames(300);

        const std::string log = testSupport::readFile(g_console->getPath());
        EXPECT_EQ(countOf(log, "Creating model:\n  homeBuilt\n"), 1u);
        EXPECT_EQ(countOf(log, c.logged), 1u);
        EXPECT_EQ(session.app->getModel(0), nullptr);
        EXPECT_EQ(session.app->getPlayerModel(0).modelName, "homeBuilt") << "the pilot's choice is kept";

        // The pilot chooses the biplane on the aircraft selection screen: it is built and flies.
        ASSERT_EQ(g_scriptManager->runString("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')"), 0);
        session.frames(3);
        auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("treeAircraft"));
        ASSERT_NE(tree, nullptr);
        simGuiTreeViewBoxItem* biplane = tree->findItem("pittsSpecial");
        ASSERT_NE(biplane, nullptr);
        tree->setSelectedItem(biplane, true, true);
        ASSERT_EQ(g_scriptManager->runString("func_selectAircraft_accept()"), 0);
        session.frames(100);
        zarnObject* m = session.app->getModel(0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->modelSelection.modelName, "pittsSpecial");
        EXPECT_FALSE(m->isQueued());
    }
}

// A pilot's copy of the helicopter drawn half as large again ("scale" 1.5 in its script): its
// geometry is scaled, and the rotors still turn about their own hubs. Each rotor's leaf is turned
// about its node's pivot; were the pivots left at the unscaled size, the tail rotor's hub would
// swing round a circle some 40 across and the blades would wobble about the mast.
TEST(UserModelScript, AScaledHelicoptersRotorsTurnAboutTheirHubs) {
    testSupport::tempFolder program, user;
    std::string script = testSupport::readFile(std::string(CORVANE_PROGRAM_DIR) +
                                               "/resources/objects/aircraft/helicopters/kestrelHeli/kestrelHeli.vxm");
    for (size_t at = script.find("kestrelHeli"); at != std::string::npos; at = script.find("kestrelHeli", at))
        script.replace(at, 11, "bigKestrel");
    const size_t scaleLine = script.find("heli.scale = 1.0");
    ASSERT_NE(scaleLine, std::string::npos);
    script.replace(scaleLine, 16, "heli.scale = 1.5");
    installModel(program.path(), "bigKestrel", script,
                 "/resources/objects/aircraft/helicopters/kestrelHeli/kestrelHeli", "helicopters");

    flight f;
    f.model = "bigKestrel";
    f.siteWind = false;
    // Idle, then the engine on with the collective low: the head spools up on the ground.
    f.transmitter = transmitter({"0 128 128 0 128 0 0 0 0", "500 128 128 255 128 0 100 0 0"});
    flightRunOptions o = optionsFor(f, user.path());
    o.programFolder = program.path();
    o.quitAtEnd = false;
    flightSession session(o);
    ASSERT_TRUE(session.started());
    zarnObject* m = session.app->getModel(0);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->geometry, nullptr);
    ASSERT_DOUBLE_EQ(m->geometry->scale, 1.5);

    double worstShift = 0, tailRotorTurn = 0;
    for (int frame = 0; frame < 400; ++frame) {
        session.frames(1);
        ASSERT_EQ(session.app->getModel(0), m);
        tailRotorTurn = std::max(tailRotorTurn, std::fabs(m->tailRotorAngle));
        for (const char* rotor : {"mainRotor", "tailRotor"}) {
            const simHeirachyNode* node = m->geometry->findNode(rotor);
            ASSERT_NE(node, nullptr);
            // The hub: the middle of the rotor's drawn box, in the model's drawing (both rotors
            // are built round their hubs).
            const simVector3 hub(node->bounds.centre.x, node->bounds.centre.y, node->bounds.centre.z);
            std::vector<simSceneLeaf*> leaves;
            m->findLeaves(rotor, leaves);
            ASSERT_FALSE(leaves.empty());
            for (const simSceneLeaf* leaf : leaves) {
                const simVector3 turned = simVec3TransformCoord(hub, leaf->preTransform);
                worstShift = std::max(worstShift, double(std::hypot(turned.x - hub.x, turned.y - hub.y, turned.z - hub.z)));
            }
        }
    }
    EXPECT_GT(m->mainRotorAngle, 20) << "the head spooled up and the blades turned";
    EXPECT_GT(tailRotorTurn, 1) << "the tail rotor turned";
    EXPECT_LT(worstShift, 0.01) << "the rotors' hubs stay where they are drawn";
}

// A pilot's model whose models share one table of what they do (its update, its impact sounds
// and its fuel), named by each model's entry as its type, beside a small table of its own that
// only loads it. It sits on the field and is pressed onto the ground at a speed: a hard contact
// plays the shared table's crash sound, a softer one its soft-crash sound, a gentle one nothing;
// and its fuel runs out after the shared table's time (0.005 minutes). The sounds and the fuel
// are those of the table the model flies by.
TEST(UserModelScript, ImpactSoundsAndFuelComeFromTheTypeTheModelFliesBy) {
    testSupport::tempFolder program, user;
    installModel(program.path(), "homeBuilt",
                 "objectType = objectType or {}\nobjectList = objectList or {}\n"
                 "local family = {ImpactSound_crash = \"pittsImpact.wav\", ImpactSound_softCrash = \"balloon_pop.wav\"}\n"
                 "family.Maximum_fuel_flight_time = 0.005\n"
                 "function family.update(index, dt) end\n"
                 "local t = {}\nobjectType[\"homeBuilt\"] = t\n"
                 "t.geometry = \"homeBuilt.geo\"\nt.version = \"2.00.a\"\nt.scale = 1.0\n"
                 "function t.create(index, role)\n"
                 "  object_initialise(index, 1.0)\n"
                 "  object_addBody(index, \"fuselage\", 25, 0, 0, 0, \"fuselage\", 0)\n"
                 "  object_addBodyShape(index, \"fuselage\", \"fuselage\", \"box\")\n"
                 "  object_finaliseShapes(index, 0, 0, 0)\n"
                 "  object_loadSoundEffect(index, \"pittsImpact.wav\")\n"
                 "  object_loadSoundEffect(index, \"balloon_pop.wav\")\n"
                 "  objectList[index] = {type = family}\n"
                 "end\n");
    flight f;
    f.model = "homeBuilt";
    f.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
    f.siteWind = false;
    flightRunOptions o = optionsFor(f, user.path());
    o.programFolder = program.path();
    o.quitAtEnd = false;
    flightSession session(o);
    ASSERT_TRUE(session.started());
    session.frames(150);  // settled on the ground
    zarnObject* m = session.app->getModel(0);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->inContact);
    EXPECT_TRUE(m->outOfFuel) << "after " << m->flightTime << " ms";
    auto* crash = dynamic_cast<simSoundeffect*>(g_resources->getResource("pittsImpact.wav", false));
    auto* soft = dynamic_cast<simSoundeffect*>(g_resources->getResource("balloon_pop.wav", false));
    ASSERT_TRUE(crash && soft);

    struct impact {
        float speed;  // cm/s down onto the ground
        bool crashSound, softSound;
    };
    const impact impacts[] = {{1500, true, false}, {700, false, true}, {300, false, false}};
    for (const impact& c : impacts) {
        SCOPED_TRACE(c.speed);
        // A sound is heard when an instance of it starts (one of an earlier impact may still
        // be playing).
        const std::vector<simSoundeffectInstance*> crashBefore = crash->getInstances(), softBefore = soft->getInstances();
        auto started = [](const simSoundeffect* effect, const std::vector<simSoundeffectInstance*>& before) {
            for (simSoundeffectInstance* i : effect->getInstances())
                if (std::find(before.begin(), before.end(), i) == before.end()) return true;
            return false;
        };
        bool crashHeard = false, softHeard = false;
        m->simDynamicObject::setLinearVelocity(simDynamicMath::vec3(0, -c.speed, 0), false);
        for (int i = 0; i < 100; ++i) {
            session.frames(1);
            crashHeard = crashHeard || started(crash, crashBefore);
            softHeard = softHeard || started(soft, softBefore);
        }
        EXPECT_EQ(crashHeard, c.crashSound);
        EXPECT_EQ(softHeard, c.softSound);
        ASSERT_EQ(session.app->getModel(0), m) << "the model stays";
    }
}

// A pilot's glider thrown from the hand whose script gives its fuselage a new collision box once
// it flies (a part set up anew in flight): the ray that finds the ground under the model passes
// the model's own shapes, the new one too, and meets the field below, where the model's shadow
// lies.
TEST(UserModelScript, TheGroundUnderAModelIsTheFieldNotItsOwnNewShape) {
    testSupport::tempFolder program, user;
    installModel(program.path(), "homeBuilt",
                 "objectType = objectType or {}\nobjectList = objectList or {}\n"
                 "local t = {}\nobjectType[\"homeBuilt\"] = t\n"
                 "t.geometry = \"homeBuilt.geo\"\nt.version = \"2.00.a\"\nt.scale = 1.0\nt.handLaunched = 1\n"
                 "function t.update(index, dt)\n"
                 "  if not objectList[index].rebuilt then\n"
                 "    object_destroyBodyShape(index, \"fuselage\", \"fuselage\")\n"
                 "    object_addBodyShape(index, \"fuselage\", \"fuselage\", \"box\")\n"
                 "    object_finaliseShapes(index, 0, 0, 0)\n"
                 "    objectList[index].rebuilt = 1\n"
                 "  end\n"
                 "end\n"
                 "function t.create(index, role)\n"
                 "  object_initialise(index, 1.0)\n"
                 "  object_addBody(index, \"fuselage\", 25, 0, 0, 0, \"fuselage\", 0)\n"
                 "  object_addBodyShape(index, \"fuselage\", \"fuselage\", \"box\")\n"
                 "  object_finaliseShapes(index, 0, 0, 0)\n"
                 "  objectList[index] = {type = t}\n"
                 "end\n",
                 "/resources/objects/aircraft/fixedWing/pittsSpecial/pittsSpecial", "gliders");
    flight f;
    f.model = "homeBuilt";
    f.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
    f.siteWind = false;
    flightRunOptions o = optionsFor(f, user.path());
    o.programFolder = program.path();
    o.quitAtEnd = false;
    flightSession session(o);
    ASSERT_TRUE(session.started());
    zarnObject* m = session.app->getModel(0);
    ASSERT_NE(m, nullptr);
    // Thrown from 200 above its spot: while it falls, the point found below stays on the field
    // (it does not fall with the model) and lies far under it.
    double fieldHeight = -10000;
    int measured = 0;
    for (int i = 0; i < 20; ++i) {
        session.frames(1);
        ASSERT_EQ(session.app->getModel(0), m);
        if (m->inContact || m->groundHit.y <= -10000) continue;
        if (++measured == 1) fieldHeight = m->groundHit.y;
        EXPECT_NEAR(m->groundHit.y, fieldHeight, 1) << "frame " << i << ", the model at " << m->position.y;
        EXPECT_GT(m->position.y - m->groundHit.y, 100) << "frame " << i;
    }
    EXPECT_GT(measured, 10);
}

// A pilot's glider whose collision box has a crash function that takes the box away when it
// strikes (a part that breaks off): thrown from the hand, it strikes the field, its script's
// function runs once with the box's name, the box is gone and the program flies on.
TEST(UserModelScript, ACrashFunctionTakesAwayTheShapeThatStruck) {
    testSupport::tempFolder program, user;
    installModel(program.path(), "homeBuilt",
                 "objectType = objectType or {}\nobjectList = objectList or {}\n"
                 "local t = {}\nobjectType[\"homeBuilt\"] = t\n"
                 "t.geometry = \"homeBuilt.geo\"\nt.version = \"2.00.a\"\nt.scale = 1.0\nt.handLaunched = 1\n"
                 "function t.update(index, dt) end\n"
                 "struck = {}\n"
                 "function homeBuilt_struck(index, shape)\n"
                 "  struck[#struck + 1] = shape\n"
                 "  object_destroyBodyShape(index, \"fuselage\", shape)\n"
                 "end\n"
                 "function t.create(index, role)\n"
                 "  object_initialise(index, 1.0)\n"
                 "  object_addBody(index, \"fuselage\", 25, 0, 0, 0, \"fuselage\", 0)\n"
                 "  object_addBodyShape_crashFunction(index, \"fuselage\", \"fuselage\", \"box\", \"homeBuilt_struck\")\n"
                 "  object_setBodyShapeRobustness(index, \"fuselage\", \"fuselage\", 1)\n"
                 "  object_finaliseShapes(index, 0, 0, 0)\n"
                 "  objectList[index] = {type = t}\n"
                 "end\n",
                 "/resources/objects/aircraft/fixedWing/pittsSpecial/pittsSpecial", "gliders");
    flight f;
    f.model = "homeBuilt";
    f.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
    f.siteWind = false;
    flightRunOptions o = optionsFor(f, user.path());
    o.programFolder = program.path();
    o.quitAtEnd = false;
    flightSession session(o);
    ASSERT_TRUE(session.started());
    zarnObject* m = session.app->getModel(0);
    ASSERT_NE(m, nullptr);
    simDynamicObjectBody* fuselage = m->getBody("fuselage");
    ASSERT_NE(fuselage, nullptr);
    for (int i = 0; i < 100 && scriptNumber("#struck") == 0; ++i) session.frames(1);
    EXPECT_EQ(scriptNumber("#struck"), 1);
    g_scriptManager->runString("struckName = struck[1]");
    EXPECT_EQ(scriptNumber("struckName == 'fuselage' and 1 or 0"), 1);
    EXPECT_EQ(fuselage->getShape("fuselage"), nullptr);
    session.frames(20);
    EXPECT_EQ(scriptNumber("#struck"), 1);
}
