/*
 * Loads small aircraft models, each made of a Lua script and a geometry file written by the test
 * itself, and checks what the loader builds, refuses or reports. A test writes the files through
 * the fixture, calls load with a name and a slot, then compares the result code, the model, the
 * host's slot, the log and the script's globals. The codes seen here are 0 for a loaded model, 1
 * for a refused version, 2 for a script, geometry or name that cannot be used, 3 for an occupied
 * start and -1 for a failure that is not retried. The installed host, the Lua globals and the
 * slot's remembered failure are shared state, so tests that load several times reset them or take
 * a new fixture.
 */
#include "tests/app/model/modelTestFixture.h"

#include <cmath>
#include <filesystem>

#include "engine/core/simResources.h"
#include "engine/scene/simSceneLeaf.h"
#include "platform/files/platformFiles.h"

using namespace modelTest;

namespace {

// A small model "name": a fuselage box and a wing box, one body per node.
void writeSmallModel(fixture& f, const std::string& name, const std::string& entries,
                     const std::string& create = "object_initialise(index, 1)\n"
                                                 "object_addBody(index, \"fuselage\", 25, 0, 0, 0, \"fuselage\", 0)\n"
                                                 "object_addBody(index, \"wing\", 5, 0, 0, 0, \"wing\", 0)\n"
                                                 "object_addBodyShape(index, \"fuselage\", \"fuselage\", \"box\")\n"
                                                 "object_finaliseShapes(index, 0, 0, 0)\n") {
    // The geometry is written as name.geo whatever the entries say. A test gets a missing geometry
    // by naming another file in its entries, not by leaving this one out.
    f.writeModel(name, modelScript(name, entries, create));
    f.writeGeometry(name, name + ".geo",
                    boxModel({{"fuselage", vec3(10, 10, 60), vec3(0, 0, 0)}, {"wing", vec3(80, 2, 15), vec3(0, 6, 5)}}));
}

// Scale 1 keeps the sizes and offsets of the box model as they are, so expected positions can be
// added up by hand. An empty version leaves the entry out altogether, which is how the script
// without a version is made.
std::string entriesWithVersion(const std::string& name, const std::string& version) {
    std::string e = "t.geometry = \"" + name + ".geo\"\nt.scale = 1\n";
    if (!version.empty()) e += "t.version = \"" + version + "\"\n";
    return e;
}

}  // namespace

TEST(ModelLoading, ResultsFollowVersionGeometryAndStartPosition) {
    struct loadCase {
        std::string name, version;
        bool geometry, startFree;
        int expected;
    };
    const loadCase cases[] = {
        {"current", "2.00.a", true, true, 0},
        {"oldestAccepted", "1.04.g", true, true, 0},
        {"noVersion", "", true, true, 1},
        {"tooOld", "1.04.f", true, true, 1},
        {"newerThanProgram", "2.00.z", true, true, 1},
        {"noGeometry", "2.00.a", false, true, 2},
        {"startOccupied", "2.00.a", true, false, 3},
    };
    for (const auto& c : cases) {
        // A new fixture for each case keeps error boxes, log text and a remembered failure of one
        // case out of the next.
        fixture f;
        std::string entries = entriesWithVersion(c.name, c.version);
        // The version stays valid here, so the load gets past the version check and the missing
        // geometry alone gives result 2.
        if (!c.geometry) entries = "t.geometry = \"missing.geo\"\nt.version = \"2.00.a\"\n";
        writeSmallModel(f, c.name, entries);
        f.host.startFree = c.startFree;
        // No case expects -5, so a load that never writes its result fails the comparison.
        int result = -5;
        zarnObject* m = f.load(c.name, 0, &result);
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(m != nullptr, c.expected == 0) << c.name;
        EXPECT_EQ(f.host.getModel(0), m) << c.name;  // a refused model leaves its slot empty
        // A version refusal shows exactly one box and also leaves the application's status false.
        // The size is asserted before the element is read, since indexing an empty vector is
        // undefined.
        if (c.expected == 1) {
            ASSERT_EQ(f.host.errorBoxes.size(), 1u) << c.name;
            EXPECT_NE(f.host.errorBoxes[0].find("not compatible with this version of Corvane"), std::string::npos);
            EXPECT_FALSE(f.app->getStatus());
        }
        if (c.expected == 2) {
            ASSERT_EQ(f.host.errorBoxes.size(), 1u);
            EXPECT_NE(f.host.errorBoxes[0].find("currentErrorCollection: There was a problem loading the model \"noGeometry\""),
                      std::string::npos);
            EXPECT_EQ(f.app->getStatusReason(), "ERROR: zarnObject::no geometry exists: noGeometry");
        }
        if (c.expected == 3) {
            EXPECT_NE(f.log().find(">> Initial position not clear\n"), std::string::npos);
        }
        if (c.expected == 0) {
            EXPECT_TRUE(f.host.errorBoxes.empty()) << c.name;
            EXPECT_NE(f.log().find("Creating model:\n  " + c.name + "\n  Default\n  Default\n"), std::string::npos);
            EXPECT_NE(f.log().find("Model created\n"), std::string::npos);
            EXPECT_EQ(f.app->getStatusReason(), "success");
        }
    }
}

// Covers three ways out of the aircraft folder: the model name, a link inside the folder and the
// geometry entry. The script outside sets a global, so the test can tell that it was not run and
// not merely that no model came back.
TEST(ModelLoading, NamesThatCouldLeaveTheFolderAreRefusedBeforeAnyFileIsRead) {
    fixture f;
    // A script outside the aircraft folder that would mark that it ran.
    testSupport::writeFile(f.program + "/resources/objects/evil.vxm", "evilRan = 1\n");
    // The names step upwards, use either kind of slash, hold a control character or are empty. The
    // length 2 is given for the one with the control character so that both of its characters are
    // taken.
    const std::string names[] = {"../evil", "..", "sub/evil", "sub\\evil", std::string("a\x01", 2), ""};
    for (const std::string& name : names) {
        int result = -5;
        EXPECT_EQ(f.load(name, 0, &result), nullptr);
        EXPECT_EQ(result, 2) << name;
        // A failed load is remembered for its slot, and a later load may then answer -1 without
        // trying. Forgetting it makes each name earn its own result 2.
        f.factory.forgetFailure(0);
    }
    // The fixture's number gives -99999 where the script has no such value, so this shows that
    // evilRan was never set.
    EXPECT_EQ(f.number("evilRan"), -99999);
    // A file inside the folder that links to a place outside it is not read.
    testSupport::writeFile(f.folder.file("outside.vxm"), "evilRan = 2\n");
    // The aircraft folder is made before the folder inside it, as no model has been written in
    // this test yet.
    platformFiles::createFolder(f.aircraftFolder());
    platformFiles::createFolder(f.aircraftFolder() + "/linked");
    // The link has the very name the loader looks for, and the model name itself is harmless. The
    // refusal therefore has to come from where the link leads.
    std::filesystem::create_symlink(f.folder.file("outside.vxm"), f.aircraftFolder() + "/linked/linked.vxm");
    EXPECT_EQ(f.load("linked", 0, nullptr), nullptr);
    EXPECT_EQ(f.number("evilRan"), -99999);
    f.factory.forgetFailure(0);
    // A geometry name that reaches out is refused as well.
    writeSmallModel(f, "sneaky", "t.geometry = \"../sneaky/sneaky.geo\"\nt.version = \"2.00.a\"\n");
    int result = -5;
    // The entry leads out of the model's folder and straight back to a geometry that was written.
    // Result 2 here is thus about the path, not about a file that is absent.
    EXPECT_EQ(f.load("sneaky", 0, &result), nullptr);
    EXPECT_EQ(result, 2);
}

// Loads one model four times with different choices. A choice that cannot be found must not stop
// the load: it becomes Default, is stored as such and, for a scheme, is reported in a message.
TEST(ModelLoading, SchemeAndVariantFallBackToDefaultWhenTheirFilesAreMissing) {
    fixture f;
    // applyDefaults counts its own calls in the type table, which lets each case check that it ran
    // exactly once, also after a variant fell back.
    writeSmallModel(f, "painted", entriesWithVersion("painted", "2.00.a") +
                                      "function t.applyDefaults() t.defaults = (t.defaults or 0) + 1 end\n");
    // A scheme is a bitmap named model#scheme and a variant a script named model_variant. The two
    // bytes are enough here for the scheme to count as present.
    testSupport::writeFile(f.aircraftFolder() + "/painted/painted#blue.bmp", std::string("BM", 2));
    testSupport::writeFile(f.aircraftFolder() + "/painted/painted_fast.vxv",
                           "function applyVariant() objectType[\"painted\"].fast = 1 end\n");

    struct selectionCase {
        std::string variant, scheme, expectedVariant, expectedScheme;
        double fastMark;
    };
    // The last row spells a path that would lead to the existing fast variant. It must fall back
    // like a missing one, so the fast mark stays unset.
    const selectionCase cases[] = {
        {"Default", "Default", "Default", "Default", -99999},
        {"fast", "blue", "fast", "blue", 1},
        {"missing", "missing", "Default", "Default", -99999},
        {"../painted/painted_fast", "../painted", "Default", "Default", -99999},
    };
    int slot = 0;
    for (const auto& c : cases) {
        // Without a fresh table the mark set by the fast case could still be there for the next
        // one, which expects -99999, and the count of applyDefaults could pass 1.
        f.run("objectType = {}");
        // The counts below are about this load alone, so what earlier loads stored has to go
        // first.
        f.host.stored.clear();
        f.host.start.position = vec3(1000.0f * slot, 0, 0);  // clear of the models loaded before
        zarnObject* m = f.load("painted", slot, nullptr, c.variant, c.scheme);
        ASSERT_NE(m, nullptr) << c.variant;
        EXPECT_EQ(m->modelSelection.variantName, c.expectedVariant);
        EXPECT_EQ(m->modelSelection.schemeName, c.expectedScheme);
        EXPECT_EQ(f.number("objectType.painted.fast"), c.fastMark) << c.variant;
        EXPECT_EQ(f.number("objectType.painted.defaults"), 1);
        // Default is stored only when it replaces another choice. Asking for Default outright
        // gives a count of 0, while asking for \"missing\" gives 1.
        bool fellBack = c.expectedVariant != c.variant;
        EXPECT_EQ(std::count(f.host.stored.begin(), f.host.stored.end(), "variant Default"), fellBack ? 1 : 0);
        EXPECT_EQ(std::count(f.host.stored.begin(), f.host.stored.end(), "scheme Default"),
                  c.expectedScheme != c.scheme ? 1 : 0);
        if (c.expectedScheme != c.scheme) {
            // In the last two cases both the variant and the scheme fall back, and the scheme's
            // message must still be the newest one.
            const simMessageLogEntry* last = f.app->getMessage(f.app->getMessageCount() - 1);
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->text, "Error loading scheme \"" + c.scheme +
                                      "\": You may need to download this scheme from the Corvane website");
        }
        ++slot;
    }
}

// Checks that a variant or a scheme is found in the settings folder as well as beside the model.
// The span tells which variant ran: 1 from the model's own script, 2.5 from the user's copy and 3
// from the one in the model's folder.
TEST(ModelLoading, TheUsersVariantsAndSchemesComeFromTheSettingsFolder) {
    fixture f;
    writeSmallModel(f, "user2", entriesWithVersion("user2", "2.00.a") + "t.span = 1\n");
    const std::string settings = simResources::getSearchBase(1);
    // The variant lies one folder deeper than variants itself, so finding it also shows that
    // subfolders are searched.
    platformFiles::createFolder(settings + "/variants/gliders");
    platformFiles::createFolder(settings + "/Schemes");
    // Written variants set the fields of newObjectType, whichever model's script ran last.
    testSupport::writeFile(settings + "/variants/gliders/user2_Copy.vxv",
                           "function applyVariant()\n\n  newObjectType.span = 2.500000\n\n\nend");
    testSupport::writeFile(f.aircraftFolder() + "/user2/user2_Shipped.vxv",
                           "function applyVariant() newObjectType.span = 3 end\n");
    testSupport::writeFile(settings + "/Schemes/user2#mine.bmp", std::string("BM", 2));
    struct userCase {
        std::string variant, scheme;
        double span;
        std::string expectedScheme;
    };
    const userCase cases[] = {
        {"Copy", "Default", 2.5, "Default"},
        {"Shipped", "mine", 3, "mine"},
        {"Missing", "Default", 1, "Default"},
    };
    int slot = 0;
    for (const userCase& c : cases) {
        // Both globals are emptied so that a span left by the case before cannot be taken for this
        // one's. The variants write to newObjectType but the check reads objectType.user2, so the
        // two must lead to the same table.
        f.run("objectType = {} newObjectType = {}");
        f.host.start.position = vec3(1000.0f * slot, 0, 0);
        // The slot is raised only after its old value is passed, so it matches the position set
        // just above: slot 2 starts at x 2000, away from the models still in slots 0 and 1.
        zarnObject* m = f.load("user2", slot++, nullptr, c.variant, c.scheme);
        ASSERT_NE(m, nullptr) << c.variant;
        EXPECT_EQ(f.number("objectType.user2.span"), c.span) << c.variant;
        EXPECT_EQ(m->modelSelection.schemeName, c.expectedScheme) << c.variant;
    }
}

// Follows one model from creation to removal, comparing the bodies, the leaves that are drawn, the
// Lua table and the host's slot.
TEST(ModelLoading, CreateBuildsBodiesThatCarryTheirNodesAndDestructionEmptiesTheSlot) {
    fixture f;
    f.host.start.position = vec3(100, 200, 300);
    // The suffix on the wing's node name is no part of the name that is looked up. The wing still
    // gets its body at the wing node and only the tie between leaf and body is left out.
    writeSmallModel(f, "small", entriesWithVersion("small", "2.00.a") + "t.Pilot = 0\n",
                    "object_initialise(index, 1)\n"
                    "object_addBody(index, \"fuselage\", 25, 0, 0, 0, \"fuselage\", 0)\n"
                    "object_addBody(index, \"wing\", 5, 0, 0, 0, \"wing_NO_ATTACH\", 0)\n"
                    "objectList[index] = {type = t, made = 1}\n");
    // Slot 3 rather than 0 shows that the index is really handed on to the script, the model and
    // the host.
    zarnObject* m = f.load("small", 3);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->index, 3);
    EXPECT_EQ(m->controlId, 3);
    EXPECT_EQ(f.host.getModel(3), m);
    EXPECT_EQ(f.number("objectList[3].made"), 1);
    ASSERT_EQ(m->bodies.size(), 2u);
    simDynamicObjectBody* fuselage = m->getBody("fuselage");
    simDynamicObjectBody* wing = m->getBody("wing");
    ASSERT_NE(fuselage, nullptr);
    ASSERT_NE(wing, nullptr);
    // The mass reaches the world times 0.04; the body sits where its node is drawn (start + 10 up).
    EXPECT_NEAR(fuselage->getMassRecord().mass, 1.0, 1e-6);
    vec3 p = fuselage->getPosition();
    EXPECT_NEAR(p.x, 100, 1e-3);
    EXPECT_NEAR(p.y, 210, 1e-3);
    EXPECT_NEAR(p.z, 300, 1e-3);
    // The wing node has the offset (0, 6, 5). Height is 200 + 10 + 6 = 216 and z is 300 + 5 = 305.
    vec3 w = wing->getPosition();
    EXPECT_NEAR(w.y, 216, 1e-3);
    EXPECT_NEAR(w.z, 305, 1e-3);
    // The fuselage's leaf follows its body as its root leaf; "_NO_ATTACH" leaves the wing's unbound.
    simSceneLeaf* fuselageLeaf = m->findLeaf("fuselage");
    simSceneLeaf* wingLeaf = m->findLeaf("wing");
    ASSERT_NE(fuselageLeaf, nullptr);
    ASSERT_NE(wingLeaf, nullptr);
    EXPECT_EQ(fuselageLeaf->followedBody, fuselage);
    EXPECT_TRUE(fuselageLeaf->rootLeaf);
    EXPECT_EQ(wingLeaf->followedBody, nullptr);
    // The first body handed the model its position.
    EXPECT_NEAR(m->position.y, 210, 1e-3);
    // Start angle 0 gives yaw 3.1415 and the heading 6.283 - 3.1415.
    EXPECT_NEAR(m->heading, 3.1415, 1e-4);

    // Counted before the removal so that the check can ask for exactly two fewer, whatever other
    // bodies the world holds.
    int bodiesBefore = f.dynamics->bodyCount;
    m->safeDelete();
    // The slot and the Lua entry are looked at only after a step has followed safeDelete. The
    // pointer m must not be used from here on.
    f.step();
    EXPECT_EQ(f.host.getModel(3), nullptr);
    EXPECT_EQ(f.number("objectList[3]"), -99999);
    // Asks Lua for the type itself, because a leftover table is not a number either and the check
    // above might not tell it from nil.
    EXPECT_EQ(f.number("type(objectList[3]) == 'nil' and 1 or 0"), 1);
    EXPECT_EQ(f.dynamics->bodyCount, bodiesBefore - 2);
    std::string log = f.log();
    EXPECT_NE(log.find("Destroying model...done\n"), std::string::npos);
}

// Sets attributes with right and wrong types in one script. A wrong type must leave its own
// attribute at the default without disturbing the others.
TEST(ModelLoading, AttributesAreReadByTypeAndKeepTheirDefaultsOtherwise) {
    fixture f;
    writeSmallModel(f, "attributes",
                    entriesWithVersion("attributes", "2.00.a") +
                        "t.scale = 2\nt.handLaunched = 1\nt.zoomAddition = 'far'\nt.Training_Gear = 1\n"
                        "t.allowsTrainingGear = 0\nt.modelSubClass = 'helicopter'\nt.pilotPosition = {1, 2, 3, 4}\n"
                        "t.LeftWingStreamer_Length = 1.5\nt.LeftWingStreamer_colour = {128, 10, 20, 30}\n"
                        "t.TailStreamer_Length = 'long'\n");
    zarnObject* m = f.load("attributes");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->scale, 2.0f);
    EXPECT_EQ(m->renderScale, 2.0f);
    EXPECT_FLOAT_EQ(m->trainingGearScale, 1.5f);
    EXPECT_TRUE(m->handLaunched);
    EXPECT_EQ(m->zoomAddition, 0.0f);       // a text is not a number: the default stays
    EXPECT_FALSE(m->trainingGearEnabled);   // allowsTrainingGear = 0 clears it again
    EXPECT_EQ(m->modelClass, 0);
    EXPECT_EQ(m->pilotPosition[3], 4.0f);
    // The left wing's streamer hangs from the left wing tip, at the geometry's greatest x (slot 1).
    EXPECT_EQ(m->streamers[1].length, 150.0f);
    // The colour's four numbers start with alpha, then red, and end with blue, so {128, 10, 20,
    // 30} gives alpha 128, red 10 and blue 30.
    EXPECT_EQ(m->streamers[1].colour.alpha, 128);
    EXPECT_EQ(m->streamers[1].colour.red, 10);
    EXPECT_EQ(m->streamers[1].colour.blue, 30);
    // The tail's length is given as a text, so it is not taken and both other slots stay at 0.
    EXPECT_EQ(m->streamers[0].length, 0.0f);
    EXPECT_EQ(m->streamers[2].length, 0.0f);
    // A hand-launched model starts 200 + 10 higher and is thrown forwards.
    EXPECT_NEAR(m->startSpot.position.y, 210, 1e-4);
    // Only a lower bound is checked, so the exact speed of the throw may change without breaking
    // this test.
    EXPECT_GT(m->mainBody()->getLinearVelocity().length(), 1400);
}

// Numbers a float cannot hold (too large, too small to stay above zero, not numbers) leave the
// attributes at their defaults instead of making them infinite or zero.
TEST(ModelLoading, NumbersBeyondAFloatKeepTheDefaults) {
    struct numberCase { const char* value; };
    // Lua counts in doubles, which hold 1e300 and 1e-300. A float ends near 3.4e38, so the first
    // would become infinite, and the second would become 0. The last two values are computed by
    // Lua as not a number and infinity.
    const numberCase cases[] = {{"1e300"}, {"-1e300"}, {"1e-300"}, {"0/0"}, {"1/0"}};
    for (const numberCase& c : cases) {
        fixture f;
        const std::string v = c.value;
        writeSmallModel(f, "huge",
                        entriesWithVersion("huge", "2.00.a") + "t.scale = " + v + "\nt.zoomAddition = " + v +
                            "\nt.pilotPosition = {" + v + ", 2, " + v + ", 4}\nt.LeftWingStreamer_Length = " + v +
                            "\nt.LeftWingStreamer_colour = {" + v + ", 10, " + v + ", 30}\n");
        zarnObject* m = f.load("huge");
        ASSERT_NE(m, nullptr) << v;
        // The entries first set the scale to 1 and a later line replaces it with the bad value.
        // The loader sees only the bad one and takes its own default of 1.25, not the earlier 1.
        EXPECT_EQ(m->scale, 1.25f) << v;
        EXPECT_EQ(m->zoomAddition, 0.0f) << v;
        for (float p : m->pilotPosition) EXPECT_TRUE(std::isfinite(p)) << v;
        // Each element of a list is judged by itself: the 2 and the red of 10 are kept although
        // their neighbours are refused.
        EXPECT_EQ(m->pilotPosition[1], 2.0f) << v;
        EXPECT_TRUE(std::isfinite(m->streamers[1].length)) << v;
        EXPECT_EQ(m->streamers[1].colour.red, 10) << v;
    }
}

// A load may be asked for on every frame. The failure is remembered for the slot, so the error box
// does not come up again each time.
TEST(ModelLoading, FailingDefaultModelIsNotRetriedAndShowsItsErrorOnce) {
    fixture f;
    writeSmallModel(f, "broken", "t.geometry = \"missing.geo\"\nt.version = \"2.00.a\"\n");
    int result = 0;
    // The result is overwritten by every call and holds that of the fifth load afterwards, which
    // is -1 for not tried.
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(f.load("broken", 0, &result), nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(f.host.errorBoxes.size(), 1u);
    EXPECT_TRUE(f.factory.hasFailed(0));
    // Another choice of the pilot is tried.
    f.factory.forgetFailure(0);
    // Once the failure is forgotten the model is really tried again, which gives the true result 2
    // and a second box.
    EXPECT_EQ(f.load("broken", 0, &result), nullptr);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(f.host.errorBoxes.size(), 2u);
}

// Runs scripts that fail while being read, in create or in update. Apart from the syntax error
// each one still loads with result 0, and the faulty call is dropped and reported.
TEST(ModelLoading, HostileScriptsAreReportedAndTheProgramGoesOn) {
    struct hostileCase {
        std::string name, script;
        int expected;
        std::string report;  // a serious error or log text that must appear
        size_t bodies;
    };
    // The percent sign holds the place of the model's name. Its single use is replaced by the
    // lambda below, so every case names its own geometry.
    const std::string good = "t.geometry = \"%.geo\"\nt.version = \"2.00.a\"\n";
    auto entries = [&](const std::string& n) {
        std::string e = good;
        e.replace(e.find('%'), 1, n);
        return e;
    };
    // The number of bodies shows how far create got. A refused addBody leaves 0, while a bad force
    // or velocity comes after the body was made and leaves 1.
    const hostileCase cases[] = {
        {"syntax", "objectType = {\nlocal = 5\n", 2, "error running script: syntax.vxm", 0},
        {"raises", modelScript("raises", entries("raises"), "object_initialise(index, 1)\nerror('boom')\n"), 0,
         "error running script: raises.create", 0},
        {"noCreate", "objectType = objectType or {}\nobjectType.noCreate = {geometry = 'noCreate.geo', version = '2.00.a'}\n", 0,
         "Model created", 0},
        {"wrongTypes",
         modelScript("wrongTypes", entries("wrongTypes"),
                     "object_initialise(index, 1)\nobject_addBody(index, 'b', {}, 0, 0, 0, 'fuselage', 0)\n"),
         0, "getNumber - invalid value", 0},
        {"missingNode",
         modelScript("missingNode", entries("missingNode"),
                     "object_initialise(index, 1)\nobject_addBody(index, 'b', 5, 0, 0, 0, 'nowhere', 0)\n"),
         0, "LUA_object_addBody - heirachyNode not found", 0},
        {"hugeMass",
         modelScript("hugeMass", entries("hugeMass"),
                     "object_initialise(index, 1)\nobject_addBody(index, 'b', 1e30, 0, 0, 0, 'fuselage', 0)\n"),
         0, "LUA_object_addBody - invalid mass", 0},
        {"nanValues",
         modelScript("nanValues", entries("nanValues"),
                     "object_initialise(index, 1)\nobject_addBody(index, 'b', 5, 0, 0, 0, 'fuselage', 0)\n"
                     "object_addBodyForce(index, 'b', 0, 0/0, 0, 0, 0, 0, 0)\n"
                     "object_setBodyLinearVelocity(index, 'b', 0, 1/0, 0, 0)\n"),
         0, "LUA_object_addBodyForce - invalid value", 1},
        {"updateRaises",
         modelScript("updateRaises", entries("updateRaises") + "function t.update() error('every step') end\n",
                     "object_initialise(index, 1)\nobject_addBody(index, 'b', 5, 0, 0, 0, 'fuselage', 0)\n"
                     "objectList[index] = {type = t}\n"),
         0, "error running script: updateRaises.update", 1},
        // A create that leaves objectList[index] without its type table: the first update
        // removes the model, though the script's own table has an update function.
        {"noTypeEntry",
         modelScript("noTypeEntry", entries("noTypeEntry") + "function t.update() end\n",
                     "object_initialise(index, 1)\nobject_addBody(index, 'b', 5, 0, 0, 0, 'fuselage', 0)\n"
                     "objectList[index] = {}\n"),
         0, "ERROR (zarnObject::update): no attribute table found\n", 1},
    };
    for (const auto& c : cases) {
        fixture f;
        f.writeModel(c.name, c.script);
        f.writeGeometry(c.name, c.name + ".geo", boxModel({{"fuselage", vec3(10, 10, 60), vec3(0, 0, 0)}}));
        int result = -5;
        zarnObject* m = f.load(c.name, 0, &result);
        EXPECT_EQ(result, c.expected) << c.name;
        // A report may land in the log or among the serious errors, so both are joined before
        // searching.
        std::string everything = f.log();
        for (const auto& e : f.errors()) everything += e + "\n";
        // The bodies are counted before any step, because stepping may remove the model and its
        // bodies with it.
        if (m) {
            EXPECT_EQ(m->bodies.size(), c.bodies) << c.name;
            f.step(20);  // the program goes on stepping the model
            // A model whose script has no update function has been removed meanwhile.
            m = f.host.getModel(0);
            // Only the pointer read again from the host may be used here, as the one from the load
            // can belong to a model that is gone.
            if (m) {
                // The not-a-number force and the infinite velocity must not have reached the
                // physics, where they would spoil the position within these steps.
                for (auto* b : m->bodies) EXPECT_TRUE(simDynamicMath::isValidVector(b->getPosition())) << c.name;
            }
            // Gathered anew because errors from update appear only while stepping, after the first
            // text was taken.
            everything = f.log();
            for (const auto& e : f.errors()) everything += e + "\n";
        }
        EXPECT_NE(everything.find(c.report), std::string::npos) << c.name << "\n" << everything;
        // Holds for every case, failed calls included. Values left behind by an error would pile
        // up on the Lua stack with each further call.
        EXPECT_EQ(lua_gettop(g_scriptManager->getState()), 0) << c.name;  // nothing left on the stack
    }
}

TEST(ModelLoading, GeometryThatDoesNotMatchTheScriptIsReported) {
    fixture f;
    // The script names nodes that this geometry lacks, and a file that is not a geometry at all.
    f.writeModel("mismatch", modelScript("mismatch", "t.geometry = 'mismatch.geo'\nt.version = '2.00.a'\n",
                                         "object_initialise(index, 1)\n"
                                         "object_addBody(index, 'fuselage', 25, 0, 0, 0, 'fuselage', 0)\n"
                                         "object_addBody(index, 'wing', 5, 0, 0, 0, 'wing', 0)\n"
                                         "object_addBodyShape(index, 'fuselage', 'canopy', 'box')\n"));
    f.writeGeometry("mismatch", "mismatch.geo", boxModel({{"fuselage", vec3(10, 10, 60), vec3(0, 0, 0)}}));
    zarnObject* m = f.load("mismatch");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->bodies.size(), 1u);
    // Kept in one variable because begin and end have to come from the same vector. The texts are
    // compared whole here, not searched for a part.
    auto errors = f.errors();
    EXPECT_NE(std::find(errors.begin(), errors.end(), "LUA_object_addBody - heirachyNode not found"), errors.end());
    EXPECT_NE(std::find(errors.begin(), errors.end(), "LUA_object_addBodyShape - node not found"), errors.end());

    f.writeModel("garbage", modelScript("garbage", "t.geometry = 'garbage.geo'\nt.version = '2.00.a'\n", ""));
    testSupport::writeFile(f.aircraftFolder() + "/garbage/garbage.geo", "not a geometry at all");
    int result = -5;
    // Slot 1 is used since slot 0 still holds the mismatch model. A file that is no geometry gives
    // the same result 2 as a missing one.
    EXPECT_EQ(f.load("garbage", 1, &result), nullptr);
    EXPECT_EQ(result, 2);
}

TEST(ModelLoading, TrainingModesLockTheModelAsTheirSetUpSays) {
    // Stands in for the fixture's host and answers with the mode and set-up of the case, whichever
    // argument it is asked with.
    struct trainingHost : testHost {
        int getTrainingMode() const override { return mode; }
        int getTrainingSetup(int) const override { return setup; }
        int mode = 0, setup = 0;
    };
    struct lockCase {
        int mode, setup;
        bool hold[3], lock[3];
    };
    // Each triple is in the order x, y, z. Mode 1 with set-up 0 holds x and y and locks the
    // rotation about y and z; set-up 9 still holds y but locks no rotation. Mode 2 leaves
    // everything free.
    const lockCase cases[] = {
        {1, 0, {1, 1, 0}, {0, 1, 1}}, {1, 2, {0, 1, 0}, {1, 0, 1}}, {1, 9, {0, 1, 0}, {0, 0, 0}},
        {3, 1, {1, 0, 0}, {0, 1, 1}}, {3, 3, {1, 0, 1}, {1, 0, 1}}, {2, 0, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        fixture f;
        trainingHost host;
        host.mode = c.mode;
        host.setup = c.setup;
        zarnModelHost::install(&host);
        writeSmallModel(f, "trainer", entriesWithVersion("trainer", "2.00.a"));
        zarnObject* m = f.load("trainer");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->holdX, c.hold[0]) << c.mode << "/" << c.setup;
        EXPECT_EQ(m->holdY, c.hold[1]) << c.mode << "/" << c.setup;
        EXPECT_EQ(m->holdZ, c.hold[2]) << c.mode << "/" << c.setup;
        EXPECT_EQ(m->rotationLockX, c.lock[0]) << c.mode << "/" << c.setup;
        EXPECT_EQ(m->rotationLockY, c.lock[1]) << c.mode << "/" << c.setup;
        EXPECT_EQ(m->rotationLockZ, c.lock[2]) << c.mode << "/" << c.setup;
        // Modes 1 and 3 also make the model unbreakable, whatever the set-up is.
        EXPECT_EQ(m->breakable, c.mode != 1 && c.mode != 3);
        // Deleted while the host it was loaded with is still installed and alive.
        delete m;
        // The local host is destroyed before the fixture, being declared after it. Putting the
        // fixture's host back keeps the installed pointer valid while the fixture is taken down.
        zarnModelHost::install(&f.host);
    }
}

TEST(ModelLoading, FirstBodyPointsTheSlotsCameraAtTheModelAndTheRecorderKnowsIt) {
    // Records the calls made by the model. The recorder count goes up and down, so a second add or
    // a forgotten removal shows as a wrong number.
    struct siteHost : testHost {
        bool hasFlyingSite() const override { return true; }
        bool isPositioningMode() const override { return positioning; }
        void pointCameraAt(int camera, zarnObject* model) override { cameras.push_back(camera); }
        void addToFlightRecorder(zarnObject*) override { ++recorded; }
        void removeFromFlightRecorder(zarnObject*) override { --recorded; }
        bool positioning = false;
        std::vector<int> cameras;
        int recorded = 0;
    };
    // The same load runs with positioning off and on. Positioning suppresses the camera call but
    // not the entry in the flight recorder.
    for (bool positioning : {false, true}) {
        fixture f;
        siteHost host;
        host.positioning = positioning;
        zarnModelHost::install(&host);
        writeSmallModel(f, "tracked", entriesWithVersion("tracked", "2.00.a"));
        zarnObject* m = f.load("tracked", 4);
        ASSERT_NE(m, nullptr);
        // Two bodies, one camera: the first body's.
        EXPECT_EQ(host.cameras, positioning ? std::vector<int>{} : std::vector<int>{4});
        EXPECT_EQ(host.recorded, 1);
        // The removal has to reach this host, so the model goes before the other host is installed
        // again.
        delete m;
        EXPECT_EQ(host.recorded, 0);
        zarnModelHost::install(&f.host);
    }
}

// A model's lights: the leaves of a material with a glow value are made as glow sources, so
// the scene's glow pass lights them (a model's night lights at dusk); the others are not.
TEST(ModelLoading, TheLeavesOfAGlowingMaterialAreGlowSources) {
    fixture f;
    f.writeModel("lit", modelScript("lit", entriesWithVersion("lit", "2.00.a"),
                                    "object_initialise(index, 1)\n"
                                    "object_addBody(index, \"fuselage\", 25, 0, 0, 0, \"fuselage\", 0)\n"
                                    "object_addBodyShape(index, \"fuselage\", \"fuselage\", \"box\")\n"
                                    "object_finaliseShapes(index, 0, 0, 0)\n"));
    // The plain fuselage stays in the model beside the lamp, so the test has leaves that must not
    // glow as well as one that must.
    geoWriter::model m = boxModel({{"fuselage", vec3(10, 10, 60), vec3(0, 0, 0)}});
    geoWriter::material light;
    light.name = "navigationLight";
    light.textures = {"none"};
    light.glow = 0.8f;
    m.materials.push_back(light);
    std::vector<geoWriter::vertex> lamp = geoWriter::boxTriangles(2, 2, 2);
    // Moves the lamp 40 along x, well out from the fuselage, which is 10 wide.
    for (auto& v : lamp) v.position[0] += 40;
    m.roots.push_back(geoWriter::makeMeshNode(m, "wingTipLight", lamp, 1));
    f.writeGeometry("lit", "lit.geo", m);
    zarnObject* model = f.load("lit");
    ASSERT_NE(model, nullptr);
    int lights = 0, others = 0;
    for (const simSceneLeaf* leaf : model->leaves) {
        // Leaves of another kind are passed over and count neither as lights nor as others.
        if (leaf->kind != 0) continue;
        // The leaf's own flag and the scene's list are checked separately, since a flagged leaf
        // that is not listed would be missed by a pass going through the list.
        const bool listed = std::find(f.scene->glowSources.begin(), f.scene->glowSources.end(), leaf) !=
                            f.scene->glowSources.end();
        if (leaf->name == "wingTipLight") {
            ++lights;
            EXPECT_TRUE(leaf->glowSource);
            EXPECT_TRUE(listed);
        } else {
            ++others;
            EXPECT_FALSE(leaf->glowSource) << leaf->name;
            EXPECT_FALSE(listed) << leaf->name;
        }
    }
    // Without these two counts the loop would also pass with no leaves at all, or with only one of
    // the two sorts.
    EXPECT_GT(lights, 0);
    EXPECT_GT(others, 0);
}
