#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnObject.h"
#include "app/multiplayer/zarnSessionProgram.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simResources.h"
#include "engine/core/simUpdateFunction.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "platform/files/platformFiles.h"
#include "platform/window/platformMessage.h"
#include "tests/app/core/headlessSimulator.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// Player slots, flying-site selection, pause, quit and the chat line of the running program on
// the manual clock, flown by the scripted transmitter.
namespace {

class flyingProgram : public ::testing::Test {
protected:
    void SetUp() override {
        flightRunOptions o;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
        o.quitAtEnd = false;
        o.drawEvery = 25;  // these tests check the program's state, not its pictures
        session = std::make_unique<flightSession>(o);
        ASSERT_TRUE(session->started());
        app = session->app;
        session->frames(30);
        ASSERT_NE(app->getModel(0), nullptr);
    }
    void TearDown() override { session.reset(); }

    std::string userFolder() const { return folder.path() + "/CorvaneSim/"; }
    // A copy of the default site's file in the user's "Flying sites" folder.
    void copySiteAs(const std::string& name) {
        std::string source = std::string(CORVANE_PROGRAM_DIR) + "/resources/environments/flyingField/flyingField.vxf";
        platformFiles::createFolder(userFolder() + "Flying sites");
        std::filesystem::copy_file(source, userFolder() + "Flying sites/" + name + ".vxf",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    std::unique_ptr<flightSession> session;
    zarnApplication* app = nullptr;
};

}  // namespace

TEST_F(flyingProgram, SlotGettersAndTheFreeStartRule) {
    EXPECT_EQ(app->getModel(-1), nullptr);
    EXPECT_EQ(app->getModel(8), nullptr);
    EXPECT_EQ(app->getModelCount(), 1);
    EXPECT_EQ(app->getModel(0)->modelSelection.modelName, "pittsSpecial");
    // The model stands on "default 1".
    simDynamicMath::vec3 p = app->getModel(0)->getPosition();
    EXPECT_NEAR(p.x, -1800, 50);
    EXPECT_NEAR(p.z, 2500, 50);
    struct row {
        simDynamicMath::vec3 point;
        bool free;
    } rows[] = {
        {{300, 0, 0}, true},                       // exactly 300 from the pilot
        {{299.9f, 0, 0}, false},                   // within 300 of the pilot
        {{0, 0, -150}, false},
        {{p.x + 150, p.y, p.z}, false},            // beside the model
        {{p.x, p.y + 299, p.z}, false},
        {{p.x + 1000, p.y, p.z + 1000}, true},
    };
    for (const row& r : rows)
        EXPECT_EQ(app->isStartPositionFree(r.point, 300), r.free) << r.point.x << " " << r.point.y << " " << r.point.z;
}

TEST_F(flyingProgram, APlayersChoiceReplacesTheModelAndKeepsTheRecentList) {
    zarnObject* first = app->getModel(0);
    const auto recentBefore = g_zarnOptions->recentModels;
    app->setPlayerModel(0, zarnModelSelection("pittsSpecial", "Default", "Default"));
    session->frames(5);
    EXPECT_EQ(app->getModel(0), first) << "the same choice changes nothing";
    EXPECT_EQ(g_zarnOptions->recentModels, recentBefore);

    app->setPlayerModel(0, zarnModelSelection("pittsSpecial", "clipped", "Default"));
    EXPECT_TRUE(first->isQueued());
    session->frames(5);
    ASSERT_NE(app->getModel(0), nullptr);
    EXPECT_EQ(app->getModel(0)->modelSelection.variantName, "clipped");
    ASSERT_FALSE(g_zarnOptions->recentModels.empty());
    EXPECT_EQ(g_zarnOptions->recentModels.front(), zarnModelSelection("pittsSpecial", "clipped", "Default"));

    // Choices that are not stored: an empty name, a slot outside 0-7.
    app->setPlayerModel(0, zarnModelSelection("", "Default", "Default"));
    app->setPlayerModel(8, zarnModelSelection("other", "Default", "Default"));
    app->setPlayerModel(-1, zarnModelSelection("other", "Default", "Default"));
    EXPECT_EQ(g_zarnOptions->default_model[0].variantName, "clipped");

    // The seventh different choice pushes the oldest out of the six recent models.
    for (int i = 0; i < 7; ++i) app->setPlayerModel(0, zarnModelSelection("model" + std::to_string(i), "Default", "Default"));
    ASSERT_EQ(g_zarnOptions->recentModels.size(), 6u);
    EXPECT_EQ(g_zarnOptions->recentModels.front().modelName, "model6");
    EXPECT_EQ(g_zarnOptions->recentModels.back().modelName, "model1");
    // A model that cannot load falls back to the default model, which flies again.
    session->frames(5);
    ASSERT_NE(app->getModel(0), nullptr);
    EXPECT_EQ(app->getModel(0)->modelSelection.modelName, "pittsSpecial");
    EXPECT_EQ(g_zarnOptions->default_model[0].modelName, "pittsSpecial");
}

TEST_F(flyingProgram, AModelThatNeverLoadsIsNotTriedEveryFrame) {
    // The default model itself refused (its name stays the choice): one report, not one a frame.
    zarnModelInfo request;
    request.selection = zarnModelSelection("notInstalled", "Default", "Default");
    request.index = 5;
    request.spotIndex = 5;
    EXPECT_EQ(app->createModel(request), nullptr);
    EXPECT_EQ(g_zarnOptions->default_model[5].modelName, "pittsSpecial") << "results 1 and 2 fall back";
    g_zarnOptions->default_model[5] = request.selection;
    EXPECT_EQ(app->createModel(request), nullptr);
    std::string log;
    platformFiles::readFile(userFolder() + "diagnostic.log", log);
    size_t reports = 0;
    for (size_t at = log.find("Model creation failed"); at != std::string::npos;
         at = log.find("Model creation failed", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u);
}

// A session runs a model's script again when one of its pilots takes that model, and the script
// makes the model's table anew; the pilot's own model of that kind, flying meanwhile, reads its
// values from the new table from its next step on. Found by the explorer with a second pilot in
// a session: the flying model's script then failed on every step ("attempt to perform arithmetic
// on field 'rollAuthority' (a nil value)"), since the new table had none of its tuned values.
TEST_F(flyingProgram, AModelsScriptRunAgainByASessionLeavesTheFlyingModelFlying) {
    zarnObject* model = app->getModel(0);
    ASSERT_NE(model, nullptr);
    zarnSessionProgram sessionProgram;
    sessionProgram.runModelScript(model->modelSelection.modelName);
    session->frames(30);
    std::string log;
    platformFiles::readFile(userFolder() + "diagnostic.log", log);
    EXPECT_EQ(log.find("error running script"), std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_EQ(app->getModel(0), model);
}

TEST_F(flyingProgram, SiteSelection) {
    vxFlyingSite* site = app->flyingSite;
    zarnObject* model = app->getModel(0);
    ASSERT_NE(site, nullptr);
    ASSERT_EQ(app->currentFlyingSiteName, "flyingField");

    // The loaded site again: true at once, nothing touched.
    EXPECT_TRUE(app->loadFlyingSite("flyingField", true));
    EXPECT_EQ(app->flyingSite, site);
    EXPECT_FALSE(model->isQueued());

    // Names that cannot be a site file: false, the loaded site and its name stay.
    for (const char* name : {"noSuchSite", "../flyingField", "a/b", ""}) {
        EXPECT_FALSE(app->loadFlyingSite(name, true)) << name;
        EXPECT_EQ(app->flyingSite, site) << name;
        EXPECT_EQ(app->currentFlyingSiteName, "flyingField") << name;
        EXPECT_EQ(g_zarnOptions->default_flyingSite, "flyingField") << name;
    }
    session->frames(5);
    ASSERT_NE(app->getModel(0), nullptr) << "the models come back on the site that stayed";

    // A damaged file: false, no site, the name neither current nor saved, and asked again it
    // is tried again (not taken as loaded).
    platformFiles::createFolder(userFolder() + "Flying sites");
    testSupport::writeFile(userFolder() + "Flying sites/broken.vxf", "VELMORASTANDEX FLYING SITE\x01\x02");
    EXPECT_FALSE(app->loadFlyingSite("broken", false));
    EXPECT_EQ(app->flyingSite, nullptr);
    EXPECT_EQ(app->currentFlyingSiteName, "");
    EXPECT_EQ(g_zarnOptions->default_flyingSite, "flyingField");
    EXPECT_FALSE(app->loadFlyingSite("broken", false));
    session->frames(5);
    EXPECT_EQ(app->getModel(0), nullptr) << "no model without a site";

    // A site only the user has loads; six sites keep the five newest, a repeated one moves up.
    for (const char* name : {"userA", "userB", "userC", "userD", "userE"}) copySiteAs(name);
    EXPECT_TRUE(app->loadFlyingSite("flyingField", false));
    for (const char* name : {"userA", "userB", "userC", "userD", "userE"}) {
        EXPECT_TRUE(app->loadFlyingSite(name, false)) << name;
        EXPECT_EQ(app->currentFlyingSiteName, name);
        EXPECT_EQ(g_zarnOptions->default_flyingSite, name);
        session->frames(2);
    }
    auto& recent = g_zarnOptions->recentFlyingSites;
    ASSERT_EQ(recent.size(), 5u);
    EXPECT_EQ(recent.front(), "userE");
    EXPECT_EQ(recent.back(), "userA") << "flyingField was pushed out";
    EXPECT_TRUE(app->loadFlyingSite("userB", false));
    EXPECT_EQ(recent.size(), 5u);
    EXPECT_EQ(recent.front(), "userB");
    session->frames(5);
    ASSERT_NE(app->getModel(0), nullptr) << "the local model is built on the new site";
}

// A site the pilot keeps in a folder of its own below "Flying sites" (a pack of sites) is listed
// by the flying-site screen, and choosing it there loads it.
TEST_F(flyingProgram, ASiteInAFolderOfTheUsersSitesLoadsFromTheSiteScreen) {
    const std::string source = std::string(CORVANE_PROGRAM_DIR) + "/resources/environments/flyingField/flyingField.vxf";
    ASSERT_TRUE(platformFiles::createFolder(userFolder() + "Flying sites/Pack"));
    std::filesystem::copy_file(source, userFolder() + "Flying sites/Pack/userSite.vxf");
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_menu_selectScenery", {"mainMenuBar", "gui_menu_flyingsite_change"}));
    session->frames(2);
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("tree_flyingSites"));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->root->getChildCount(), 2) << "the program's sites and the user's";
    simGuiTreeViewBoxItem* userSites = tree->root->getChild(1);
    ASSERT_EQ(userSites->getChildCount(), 1);
    tree->setSelectedItem(userSites->getChild(0), true, true);
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_selectScenery_accept", {}));
    session->frames(5);
    EXPECT_EQ(app->currentFlyingSiteName, "userSite");
    ASSERT_NE(app->flyingSite, nullptr);
    EXPECT_EQ(g_zarnOptions->default_flyingSite, "userSite");
    EXPECT_EQ(g_zarnOptions->recentFlyingSites.front(), "userSite");
    // Asked again by name (the recent-sites menu does so), it is the site that is loaded.
    EXPECT_TRUE(app->loadFlyingSite("userSite", false));
    std::string log;
    platformFiles::readFile(userFolder() + "diagnostic.log", log);
    EXPECT_EQ(log.find("flying site not found"), std::string::npos);
    session->frames(5);
    ASSERT_NE(app->getModel(0), nullptr) << "the pilot's model is built on it";
}

TEST_F(flyingProgram, ASiteWithoutTexturesOfItsOwnDrawsWithoutTheLastSitesOnes) {
    // The default site's file alone in the user's folder: none of its panorama faces or its cube
    // map lies beside it. The default site's textures of those names go with that site.
    copySiteAs("loneCopy");
    ASSERT_NE(app->flyingSite, nullptr);
    ASSERT_NE(app->flyingSite->faceTextures[0], nullptr) << "the default site has its faces";
    ASSERT_TRUE(app->loadFlyingSite("loneCopy", false));
    ASSERT_NE(app->flyingSite, nullptr);
    for (int face = 0; face < 6; ++face) EXPECT_EQ(app->flyingSite->faceTextures[face], nullptr) << face;
    EXPECT_EQ(app->flyingSite->cubeMap, nullptr);
    // Long enough for the cache to free what nobody holds, drawn now and then (under the
    // sanitizers a freed texture read while drawing ends the run).
    session->frames(250);
    for (int face = 0; face < 6; ++face) EXPECT_EQ(app->flyingSite->faceTextures[face], nullptr) << face;
    ASSERT_NE(app->getModel(0), nullptr) << "the model flies on the site without a panorama";
}

TEST_F(flyingProgram, HoldPauseAndPositioningMode) {
    session->frames(3);
    EXPECT_FALSE(app->isHeld());
    app->pause();
    app->pause();
    ASSERT_NE(g_guiManager, nullptr);
    EXPECT_TRUE(app->isPaused());
    EXPECT_NE(g_guiManager->getElement("unpauseButton"), nullptr);
    int buttons = 0;
    for (simGuiElement* e : g_guiManager->getDrawList()) buttons += e->name == "unpauseButton";
    EXPECT_EQ(buttons, 1);
    app->unpause();
    EXPECT_FALSE(app->isPaused());
    EXPECT_EQ(g_guiManager->getElement("unpauseButton"), nullptr);
    app->unpause();
    EXPECT_FALSE(app->isPaused());

    zarnObject* model = app->getModel(0);
    app->positioning.setMode(true);
    EXPECT_TRUE(model->isQueued()) << "the models are rebuilt at their start";
    EXPECT_NE(g_guiManager->getElement("dialog_setModelPosition"), nullptr);
    session->frames(3);
    EXPECT_TRUE(app->isHeld());
    app->positioning.setMode(false);
    EXPECT_EQ(g_guiManager->getElement("dialog_setModelPosition"), nullptr);
    session->frames(3);
    // The engine clears its flag only after a frame with more than one step's time due; the
    // decision of this frame is to run.
    EXPECT_FALSE(app->decideHold());
    EXPECT_NE(app->getModel(0), nullptr);
}

TEST_F(flyingProgram, QuitAsksWhatTheHelperFlagsSay) {
    struct row {
        bool checkTransmitter, confirm;
        const char* shown;  // the element that appears; "" when the program quits at once
    } rows[] = {
        {false, false, ""},
        {false, true, "messageBox_buttonA"},
        {true, false, "dialog_transmitterCheck"},
        {true, true, "dialog_transmitterCheck"},
    };
    for (const row& r : rows) {
        g_zarnOptions->default_showHelperDialogs[0] = r.checkTransmitter;
        g_zarnOptions->default_showHelperDialogs[2] = r.confirm;
        app->quit();
        for (const char* name : {"messageBox_buttonA", "dialog_transmitterCheck"})
            EXPECT_EQ(g_guiManager->getElement(name) != nullptr, std::string(name) == r.shown)
                << name << " with flags " << r.checkTransmitter << r.confirm;
        g_resources->destroyCollection("quitMessageBox");
        g_resources->destroyCollection("transmitterCheck");
        if (simUpdateFunction* watch = app->findUpdateFunction(&zarnApplication::watchTransmitterCheckCallback))
            watch->safeDelete();
        session->frames(1);
    }
}

TEST_F(flyingProgram, QuitWithTheTransmitterOnChecksItThenConfirms) {
    g_zarnOptions->default_showHelperDialogs[0] = true;
    g_zarnOptions->default_showHelperDialogs[2] = true;
    app->quit();
    EXPECT_NE(g_guiManager->getElement("dialog_transmitterCheck"), nullptr);
    app->quit();
    int checks = 0;
    for (simGuiElement* e : g_guiManager->getDrawList()) checks += e->name == "dialog_transmitterCheck";
    EXPECT_EQ(checks, 1) << "asking twice opens one dialog";
    // The transmitter goes off: the confirmation comes without a click.
    session->stopTransmitter();
    session->frames(40);
    EXPECT_EQ(g_guiManager->getElement("dialog_transmitterCheck"), nullptr);
    EXPECT_NE(g_guiManager->getElement("messageBox_buttonA"), nullptr);
}

// Closing the transmitter check by its title bar's exit button ignores the check, as its button
// does: the quit confirmation follows.
TEST_F(flyingProgram, TheTransmitterCheckClosedByItsTitleBarLeadsToTheConfirmation) {
    g_zarnOptions->default_showHelperDialogs[0] = true;
    g_zarnOptions->default_showHelperDialogs[2] = true;
    app->quit();
    ASSERT_NE(g_guiManager->getElement("dialog_transmitterCheck"), nullptr);
    simGuiElement* exit = g_guiManager->getElement("dialog_transmitterCheck_button_exit");
    ASSERT_NE(exit, nullptr) << "the dialog's title bar has its exit button";
    // A pilot's hand takes a moment: buttons ignore clicks in their first 250 ms.
    session->frames(26);
    postMouseMoveTo(exit->getX() + exit->getWidth() / 2, exit->getY() + exit->getHeight() / 2);
    session->frames(1);
    clickMouseButton([this](int n) { session->frames(n); });
    EXPECT_EQ(g_guiManager->getElement("dialog_transmitterCheck"), nullptr);
    EXPECT_NE(g_guiManager->getElement("messageBox_buttonA"), nullptr);
}

// The two questions at quit are modal (they hold the simulation and keep input from what lies
// behind them) and answer the keys: Enter and Esc both ignore the transmitter check, then Enter
// is "yes" and Esc "no" on the confirmation.
TEST_F(flyingProgram, TheQuestionsAtQuitAreModalAndAnswerTheKeys) {
    auto tap = [this](int code) {
        for (int state : {1, 2}) {
            simInputEvent e;
            e.type = simInputEvent::key;
            e.code = code;
            e.keyState = state;
            g_input->postEvent(e);
        }
        session->frames(1);
    };
    struct row {
        int keyOnCheck, keyOnConfirmation;
        bool quits;
    } rows[] = {{13, 27, false}, {27, 27, false}, {13, 13, true}};
    for (const row& r : rows) {
        g_zarnOptions->default_showHelperDialogs[0] = true;
        g_zarnOptions->default_showHelperDialogs[2] = true;
        app->quit();
        auto* check = dynamic_cast<simGuiDialogBox*>(g_guiManager->getElement("dialog_transmitterCheck"));
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->modal);
        EXPECT_EQ(g_guiManager->modalDialog, check);
        simGuiElement* ignore = g_guiManager->getElement("button_ignore");
        EXPECT_EQ(g_guiManager->okElement, ignore);
        EXPECT_EQ(g_guiManager->cancelElement, ignore);
        auto* transmitter = dynamic_cast<simGuiImage*>(g_guiManager->getElement("image_TX"));
        ASSERT_NE(transmitter, nullptr);
        ASSERT_FALSE(transmitter->frames.empty());
        EXPECT_NE(transmitter->frames.front(), nullptr) << "the transmitter's picture";
        session->frames(30);  // keys reach a button a quarter of a second after it appears
        EXPECT_TRUE(app->decideHold()) << "a modal question holds the simulation";
        tap(r.keyOnCheck);
        EXPECT_EQ(g_guiManager->getElement("dialog_transmitterCheck"), nullptr) << r.keyOnCheck;
        simGuiElement* yes = g_guiManager->getElement("messageBox_buttonA");
        ASSERT_NE(yes, nullptr);
        EXPECT_NE(g_guiManager->modalDialog, nullptr);
        EXPECT_EQ(g_guiManager->okElement, yes);
        EXPECT_EQ(g_guiManager->cancelElement, g_guiManager->getElement("messageBox_buttonB"));
        // The confirmation shows the quit sign in its title and as its picture.
        auto* box = dynamic_cast<simGuiDialogBox*>(g_guiManager->getElement("messageBox_dialog"));
        ASSERT_NE(box, nullptr);
        EXPECT_NE(box->icon, nullptr);
        auto* picture = dynamic_cast<simGuiImage*>(g_guiManager->getElement("messageBox_image"));
        ASSERT_NE(picture, nullptr);
        ASSERT_FALSE(picture->frames.empty());
        EXPECT_NE(picture->frames.front(), nullptr);
        session->frames(30);
        tap(r.keyOnConfirmation);
        EXPECT_EQ(app->isRunning(), !r.quits) << r.keyOnCheck << " then " << r.keyOnConfirmation;
        if (r.quits) break;
        session->frames(2);
        EXPECT_EQ(g_guiManager->getElement("messageBox_buttonA"), nullptr);
        EXPECT_EQ(g_guiManager->modalDialog, nullptr);
    }
}

TEST_F(flyingProgram, ChatLineIsCutToItsFieldAndFades) {
    const std::string longText(600, 'x');
    std::string line = zarnApplication::chatMessageText("pilot", longText);
    EXPECT_EQ(line.size(), 514u);
    EXPECT_EQ(line.substr(0, 12), "pilot says: ");
    EXPECT_EQ(zarnApplication::chatMessageText("pilot", "hello"), "pilot says: hello");

    app->addMessage(simMessageLogEntry(longText, 4));
    EXPECT_EQ(app->chatText.size(), 514u);
    int count = app->getMessageCount();
    app->addMessage(simMessageLogEntry(longText, 4));
    EXPECT_EQ(app->getMessageCount(), count) << "an entry equal to the last is not added";
    session->frames(990);
    EXPECT_FALSE(app->chatText.empty());
    session->frames(20);
    EXPECT_TRUE(app->chatText.empty());
}

TEST_F(flyingProgram, AModelDestroyedInItsSlotIsBuiltAgainAtItsStart) {
    // What a crash reset asks of the application: the slot's model goes and comes back.
    zarnObject* first = app->getModel(0);
    for (int slot : {-1, 8, 3}) app->destroyModelInSlot(slot);
    EXPECT_FALSE(first->isQueued()) << "other slots and numbers outside 0-7 leave it";
    app->destroyModelInSlot(0);
    EXPECT_TRUE(first->isQueued());
    session->frames(3);
    zarnObject* second = app->getModel(0);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->getPosition().x, -1800, 50);
    EXPECT_NEAR(second->getPosition().z, 2500, 50);
    // Keeping the network models keeps none of the local ones.
    app->destroyAllModels(true);
    EXPECT_TRUE(second->isQueued());
}

TEST_F(flyingProgram, ClosingTheWindowAsksButTheSystemEndingTheProgramDoesNot) {
    g_zarnOptions->default_showHelperDialogs[0] = false;
    g_zarnOptions->default_showHelperDialogs[2] = true;
    app->windowProc(platformMessage{nullptr, pmClose, pm::closeBySystem, 0});
    EXPECT_EQ(g_guiManager->getElement("messageBox_buttonA"), nullptr);
    app->windowProc(platformMessage{nullptr, pmClose, 0, 0});
    EXPECT_NE(g_guiManager->getElement("messageBox_buttonA"), nullptr);
}
