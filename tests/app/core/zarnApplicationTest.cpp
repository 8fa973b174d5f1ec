#include <gtest/gtest.h>
#include <lua.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnSystemFactory.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/utils.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/simUpdateFunction.h"
#include "engine/core/simUpdateObject.h"
#include "engine/core/simMouse.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiProgressBar.h"
#include "engine/scene/simTexture.h"
#include "engine/core/simResources.h"
#include "platform/time/platformClock.h"
#include "platform/files/platformFiles.h"
#include "tests/app/core/languagePilot.h"
#include "tests/support/testSupport.h"

namespace {

// The language pilot, noting what the screen showed when it first saw it and saving a
// screenshot of it when asked before it clicks its flag.
class notingPilot : public languagePilot {
public:
    notingPilot(std::string language, std::string screenshot)
        : languagePilot(std::move(language)), screenshotPath(std::move(screenshot)) {
        onSeen = [this](simGuiElement* dialog, simGuiButton* button) { note(dialog, button); };
        beforeMoving = [this] {
            if (!screenshotPath.empty() && g_graphics && g_graphics->renderer) {
                g_graphics->redraw();
                g_graphics->renderer->captureScreenshot(screenshotPath);
            }
        };
    }

    // What the screen showed when the pilot first saw it.
    int dialogWidth = 0, dialogHeight = 0, buttonX = 0, buttonY = 0;
    bool modal = false, hotkeysShut = false, dialogInCollection = false, buttonInDialog = false;
    simTexture* buttonImage = nullptr;
    std::string buttonLanguage, title, request;

private:
    void note(simGuiElement* dialog, simGuiButton* button) {
        auto* box = dynamic_cast<simGuiDialogBox*>(dialog);
        dialogWidth = dialog->getWidth();
        dialogHeight = dialog->getHeight();
        modal = box && box->modal && g_guiManager->modalDialog == box;
        title = box ? box->getText() : std::string();
        hotkeysShut = g_services.gui && g_services.gui->hasModalDialog();
        const auto& collections = dialog->getCollectionNames();
        dialogInCollection =
            std::find(collections.begin(), collections.end(), "chooseLanguageCollection") != collections.end();
        if (simGuiElement* label = g_guiManager->getElement("label_chooseLanguage")) request = label->getText();
        if (!button) return;
        buttonX = button->x;
        buttonY = button->y;
        buttonImage = button->image;
        buttonLanguage = button->getDataString(0);
        buttonInDialog = button->getParent() == dialog;
    }

    std::string screenshotPath;
};

// The program's factory with, where a test says so, the graphics replaced; the real GUI is
// created with a pilot who answers the first-run language screen.
class testFactory : public zarnSystemFactory {
public:
    std::function<void()> graphics;
    std::string language = "English", languageScreenshot;
    std::vector<std::unique_ptr<notingPilot>> pilots;
    // Runs on every pilot made, before the language screen.
    std::function<void(notingPilot&)> adjustPilot;
    void createGui() override {
        zarnSystemFactory::createGui();
        pilots.push_back(std::make_unique<notingPilot>(language, languageScreenshot));
        if (adjustPilot) adjustPilot(*pilots.back());
    }
    void createGraphics() override {
        if (graphics) graphics();
        else zarnSystemFactory::createGraphics();
    }
    notingPilot& pilot() { return *pilots.back(); }
};

// The element of that name, as the class it must be (null when missing or of another class).
template <class T>
T* element(const std::string& name) {
    return g_guiManager ? dynamic_cast<T*>(g_guiManager->getElement(name)) : nullptr;
}

simTexture* texture(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

// Starts the real application on the staged program folder with a fresh settings folder, the
// real GUI and offscreen graphics; clears what the test installed when it ends.
class applicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        installEngineSystems();
        previousFactory = g_services.factory;
        g_services.factory = &factory;
    }
    void TearDown() override {
        g_zarnServices = zarnApplicationServices();
        g_services.factory = previousFactory;
    }
    zarnApplication* start(const std::string& extra = std::string(),
                           const std::string& program = std::string(CORVANE_PROGRAM_DIR) + "/CorvaneSim") {
        simApplication::setProcessCommandLine("\"" + program + "\" -SETTINGSPATH " + folder.path() + " " + extra);
        auto* app = new zarnApplication(simVersion(2, 0, 'n'), nullptr);
        simApplication::setProcessCommandLine("");
        return app;
    }
    std::string user(const std::string& name) const { return folder.path() + "/CorvaneSim/" + name; }
    std::string log() const { return testSupport::readFile(user("diagnostic.log")); }

    testSupport::tempFolder folder;
    testFactory factory;
    simSystemFactory* previousFactory = nullptr;
    testSupport::messageBoxRecorder boxes;
};

void expectInOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const auto& l : lines) {
        size_t p = text.find(l, at);
        ASSERT_NE(p, std::string::npos) << "missing in order: " << l << "\n" << text;
        at = p + l.size();
    }
}

std::string writtenOptions() {
    std::string text = "options = {}\n\n";
    g_zarnOptions->writeValues(text);
    return text;
}

}  // namespace

TEST_F(applicationTest, FirstAndSecondStart) {
    // Models and the flying site stand in for their subsystems; the options must be on disk
    // before either goes.
    std::string savedWhenModelsWent;
    bool siteRequested = false;
    g_zarnServices.hasModel = [](int slot) { return slot == 0; };
    g_zarnServices.destroyModel = [this, &savedWhenModelsWent](int) {
        savedWhenModelsWent = testSupport::readFile(user("Settings/options.sim"));
    };
    g_zarnServices.loadFlyingSite = [&siteRequested](const std::string& name) {
        siteRequested = name == "flyingField";
        return true;
    };

    zarnApplication* app = start();
    ASSERT_TRUE(app->getStatus()) << log();
    // Default settings copied, readable by the user only, with the stock profile for pilot 1.
    EXPECT_EQ(g_zarnOptions->default_mappingProfile_Player[0], "Mode 2");
    EXPECT_TRUE(platformFiles::fileExists(user("Settings/mappingProfiles/Stock/Mode_2.vxc")));
    EXPECT_TRUE(platformFiles::folderExists(user("Weather Setups")));
    struct stat s {};
    ASSERT_EQ(stat(user("Settings/options.sim").c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    EXPECT_TRUE(siteRequested);

    expectInOrder(log(), {"Creating application:\n", "Creating application systems:\n", "Copying default settings",
                          "Creating options\n", "Loading application options from options.sim...done\n",
                          "Creating USB interface manager\n", "Creating input\n", "Creating control-profile manager\n",
                          "Creating graphics\n", "Creating physics world\n", "Creating network\n",
                          "Creating mouse\n", "Creating engine systems:\n", "Engine systems created\n",
                          "Application systems created\n", "Initialising engine:\n", "Initialising application:\n",
                          "Loading the loading screen...", "Initialising languages...", "query user...", "waiting...", "done\n",
                          "Loading primary resources:\n", "Loading physics...", "Application initialised\n",
                          "Application created\n"});

    // The first-run language screen: one language, so a modal dialog with one flag button in
    // the middle showing the flag; the pilot's click chose English and closed the screen.
    const notingPilot& pilot = *factory.pilots.front();
    ASSERT_TRUE(pilot.seen);
    EXPECT_EQ(pilot.title, "Select Language");
    // The request in each language's own spelling; the text is Windows-1252 ("\xE4" a-umlaut).
    EXPECT_EQ(pilot.request, "Please choose a language:\nBitte eine Sprache w\xE4hlen:\nVeuillez choisir une langue :");
    EXPECT_GE(pilot.dialogWidth, 110);
    EXPECT_EQ(pilot.dialogHeight, 250);
    EXPECT_EQ(pilot.buttonX, (pilot.dialogWidth - 110) / 2 + 20);
    EXPECT_FALSE(pilot.closedProgram);
    EXPECT_TRUE(pilot.modal);
    EXPECT_TRUE(pilot.hotkeysShut);
    EXPECT_TRUE(pilot.dialogInCollection);
    EXPECT_TRUE(pilot.buttonInDialog);
    EXPECT_EQ(pilot.buttonY, 115);
    EXPECT_EQ(pilot.buttonLanguage, "English");
    ASSERT_NE(texture("flag_english.bmp"), nullptr);
    EXPECT_EQ(pilot.buttonImage, texture("flag_english.bmp"));
    EXPECT_EQ(g_guiManager->getElement("dialog_chooseLanguage"), nullptr);
    EXPECT_EQ(g_guiManager->getElement("button_language_English"), nullptr);
    EXPECT_EQ(g_guiManager->modalDialog, nullptr);
    EXPECT_EQ(g_zarnOptions->language, "English");
    EXPECT_EQ(g_zarnOptions->activeLanguage, "English");
    EXPECT_EQ(zarnApplication::getText("common_yes"), "Yes");
    EXPECT_EQ(g_scriptManager->runString("assert(currentLanguage == text.English)"), 0);

    // The loading screen was built on the GUI and fades out at the end of start-up.
    auto* logo = element<simGuiImage>("loadingLogo");
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->fadingOut);
    EXPECT_TRUE(app->loadingScreenElements.empty());
    auto* flag = element<simGuiImage>("loadingFlag");
    ASSERT_NE(flag, nullptr);
    ASSERT_EQ(flag->frames.size(), 1u);
    EXPECT_EQ(flag->frames[0], texture("flag_english.bmp"));  // the language chosen before the screen
    auto* version = element<simGuiLabel>("label_versionNumber");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getText(), "version: 2.00.n");
    auto* status = element<simGuiLabel>("label_loadingStatusText");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->getText(), "Creating flying site...");

    // The settings changed while the program runs are saved at shut-down.
    g_zarnOptions->initialSetup = false;  // the set-up wizard has run
    g_zarnOptions->default_cameraSpeed = 12.5;
    g_zarnOptions->multiplayer_password = "pa\"ss\\w\xF6rd";
    g_zarnOptions->hotkeys[4].set(124, false, true);
    g_zarnOptions->default_showHelperDialogs[2] = 0;  // quitting asks no question
    std::string expected = writtenOptions();
    // The main loop runs until the quit hotkey (Ctrl+Q), released here after 20 fixed steps.
    static int steps;
    steps = 0;
    auto* quitter = new simUpdateFunction(
        [](simFunctionArguments*) {
            if (++steps != 20) return;
            simInputEvent quit;
            quit.type = simInputEvent::key;
            quit.code = 81;
            quit.keyState = 2;
            quit.control = true;
            g_input->postEvent(quit);
        },
        0, nullptr);
    app->addUpdateFunction(quitter);
    EXPECT_EQ(runApplication(app), 0);  // deletes the quitter, still listed when the program ends
    EXPECT_GE(steps, 20);
    expectInOrder(log(), {"Entering program runtime...\n", "Exiting program runtime...\n", "Destroying application:\n",
                          "[zarnOptions::save:options.sim...done]\n", "Application destroyed\n"});
    EXPECT_EQ(savedWhenModelsWent, expected);
    EXPECT_EQ(testSupport::readFile(user("Settings/options.sim")), expected);

    // Second start: nothing copied again, the options come back value for value, and no
    // language screen.
    app = start();
    ASSERT_TRUE(app->getStatus());
    EXPECT_EQ(writtenOptions(), expected);
    EXPECT_EQ(g_zarnOptions->activeLanguage, "English");
    EXPECT_FALSE(factory.pilot().seen);
    EXPECT_EQ(log().find("Copying default settings", log().rfind("Creating application:\n")), std::string::npos);
    app->stopRunning();
    runApplication(app);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(applicationTest, FailingCreationStepSkipsTheLoopAndSavesNothing) {
    const std::string userFile = "-- the user's own file\noptions = {}\noptions.language = \"English\"\n";
    platformFiles::createFolder(user("Settings"));
    testSupport::writeFile(user("Settings/options.sim"), userFile);
    factory.graphics = [] { g_application->setStatus(false, "simGraphics - no device"); };
    bool modelsTouched = false;
    g_zarnServices.destroyModel = [&modelsTouched](int) { modelsTouched = true; };
    zarnApplication* app = start();
    EXPECT_FALSE(app->getStatus());
    EXPECT_EQ(runApplication(app), 0);
    std::string text = log();
    EXPECT_NE(text.find("failed: simGraphics - no device\n"), std::string::npos);
    EXPECT_EQ(text.find("Application systems created"), std::string::npos);
    EXPECT_EQ(text.find("Initialising application"), std::string::npos);
    EXPECT_EQ(text.find("Entering program runtime"), std::string::npos);
    EXPECT_EQ(testSupport::readFile(user("Settings/options.sim")), userFile);
    EXPECT_FALSE(modelsTouched);
    g_zarnServices = zarnApplicationServices();
    delete app;
}

TEST_F(applicationTest, MissingDefaultsAndHostileOptionsStillStart) {
    // A settings folder with a damaged file: the defaults are used, the file is kept, the
    // program starts and saves a good file at the end.
    platformFiles::createFolder(user("Settings"));
    testSupport::writeFile(user("Settings/options.sim"), "options = {} while true do end");
    zarnApplication* app = start();
    ASSERT_TRUE(app->getStatus());
    EXPECT_EQ(g_zarnOptions->default_flyingSite, "flyingField");
    app->stopRunning();
    runApplication(app);
    EXPECT_EQ(testSupport::readFile(user("Settings/options.sim.damaged")), "options = {} while true do end");
    EXPECT_NE(testSupport::readFile(user("Settings/options.sim")).find("--zarn Options"), std::string::npos);
}

TEST_F(applicationTest, MissingProgramDataIsLoggedAndTheProgramRuns) {
    // A program folder without resources: no default settings, no scripts, no languages.
    testSupport::tempFolder program;
    zarnApplication* app = start("", program.path() + "/CorvaneSim");
    ASSERT_TRUE(app->getStatus());
    std::string text = log();
    EXPECT_NE(text.find("ERROR: default settings not found\n"), std::string::npos);
    EXPECT_NE(text.find("ERROR: options file not located\n"), std::string::npos);
    EXPECT_NE(text.find("Script not found: primary.sim"), std::string::npos);
    // No language scripts: the dialog holds no flag, so the pilot closes the program; the
    // scripts get English for this run only and the next start asks again.
    const notingPilot& pilot = *factory.pilots.front();
    ASSERT_TRUE(pilot.seen);
    EXPECT_TRUE(pilot.closedProgram);
    EXPECT_EQ(g_zarnOptions->language, "Unknown");
    EXPECT_EQ(g_scriptManager->runString("assert(options.language == 'English')"), 0);
    EXPECT_EQ(zarnApplication::getText("common_yes"), "");
    app->stopRunning();
    runApplication(app);
    EXPECT_TRUE(platformFiles::fileExists(user("Settings/options.sim")));
}

// A language call naming no flag button (a script's, for a language that has no flag) closes the
// first-start screen but chooses nothing: the options keep "Unknown", so the next start asks
// again, and this run's scripts have the English texts.
TEST_F(applicationTest, ALanguageCallNamingNoButtonKeepsUnknownAndTheTexts) {
    factory.language = "Klingon";
    factory.adjustPilot = [](notingPilot& pilot) {
        auto noted = pilot.onSeen;
        pilot.onSeen = [noted, &pilot](simGuiElement* dialog, simGuiButton* button) {
            noted(dialog, button);
            g_scriptManager->runString("func_initialLanguageSelection('button_language_Klingon')");
            pilot.answered = true;
        };
    };
    zarnApplication* app = start();
    ASSERT_TRUE(app->getStatus());
    ASSERT_TRUE(factory.pilot().seen);
    EXPECT_FALSE(factory.pilot().closedProgram) << "the call closed the screen";
    EXPECT_EQ(g_guiManager->getElement("dialog_chooseLanguage"), nullptr);
    EXPECT_EQ(g_zarnOptions->language, "Unknown");
    EXPECT_EQ(g_zarnOptions->activeLanguage, "Unknown");
    EXPECT_EQ(g_scriptManager->runString("assert(options.language == 'English')"), 0);
    EXPECT_EQ(g_scriptManager->runString("assert(type(currentLanguage) == 'table')"), 0);
    EXPECT_EQ(g_scriptManager->runString("assert(currentLanguage == text.English)"), 0);
    app->stopRunning();
    runApplication(app);
    EXPECT_NE(testSupport::readFile(user("Settings/options.sim")).find("options.language = \"Unknown\""),
              std::string::npos);
}

TEST_F(applicationTest, ScriptFunctionsAndLanguageChoiceUseTheScriptApi) {
    zarnApplication* app = start();
    ASSERT_TRUE(app->getStatus());
    for (const char* name : {"func_confirmQuit", "func_transmitterCheck_doNotShow_onChange",
                             "func_transmitterCheck_onIgnore", "func_initialLanguageSelection"})
        EXPECT_EQ(g_scriptManager->runString(std::string("assert(type(") + name + ") == 'function')"), 0) << name;
    // A language name that looks like Lua source stays a text.
    auto* button = new simGuiButton("button_language_x", 0, 0, 1, 1, "", "func_initialLanguageSelection");
    button->setDataString(0, "\") os.exit() --");
    EXPECT_TRUE(g_scriptManager->callGlobalFunction("func_initialLanguageSelection", {"button_language_x"}));
    button->safeDelete();
    EXPECT_EQ(g_scriptManager->runString("assert(options.language == '\") os.exit() --')"), 0);
    EXPECT_EQ(g_zarnOptions->activeLanguage, "\") os.exit() --");
    app->stopRunning();
    runApplication(app);
}

namespace {

simInputEvent keyEvent(int code, int state, bool ctrl, bool shift = false) {
    simInputEvent e;
    e.type = simInputEvent::key;
    e.code = code;
    e.keyState = state;
    e.control = ctrl;
    e.shift = shift;
    return e;
}

int luaNumber(const char* name) {
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, name);
    int v = static_cast<int>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return v;
}

}  // namespace

TEST_F(applicationTest, HotkeysActOnReleaseThroughTheInput) {
    std::vector<std::pair<int, float>> launches;
    std::vector<int> destroyed;
    g_zarnServices.hasModel = [](int slot) { return slot < 2; };
    g_zarnServices.placeForLaunch = [&launches](int slot, float height) { launches.push_back({slot, height}); };
    g_zarnServices.destroyModel = [&destroyed](int slot) { destroyed.push_back(slot); };
    zarnApplication* app = start();
    ASSERT_TRUE(app->getStatus());
    g_zarnServices.destroyModel = [&destroyed](int slot) { destroyed.push_back(slot); };
    ASSERT_NE(g_input, nullptr);
    g_scriptManager->runString("transmitterCalls = 0 function func_menu_yourTransmitter(bar, key) "
                               "if bar == 'mainMenuBar' and key == 'gui_menu_system_yourTransmitter' then "
                               "transmitterCalls = transmitterCalls + 1 end end");

    simInputEvent pressT = keyEvent(84, 1, false);
    g_input->postEvent(pressT);
    EXPECT_TRUE(launches.empty());  // pressing does nothing until the key is released
    simInputEvent releaseT = keyEvent(84, 2, false);
    g_input->postEvent(releaseT);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0], std::make_pair(0, 2500.0f));
    simInputEvent ctrlT = keyEvent(84, 2, true);
    g_input->postEvent(ctrlT);
    EXPECT_EQ(launches.size(), 1u);  // T with Ctrl held is the transmitter screen, not the throw
    EXPECT_EQ(luaNumber("transmitterCalls"), 1);
    // With a modal dialog open the screens stay shut.
    auto* modal = new simGuiDialogBox("dialog_modal", 0, 0, 10, 10, "", "centre", nullptr);
    modal->setModal(true);
    g_input->postEvent(ctrlT);
    EXPECT_EQ(luaNumber("transmitterCalls"), 1);
    modal->safeDelete();
    g_guiManager->updateModalDialog();

    // Ctrl+2 resets pilot 2's model; B resets pilots 1 to 4 that exist.
    simInputEvent ctrl2 = keyEvent(50, 2, true);
    g_input->postEvent(ctrl2);
    simInputEvent b = keyEvent(66, 2, false);
    g_input->postEvent(b);
    EXPECT_EQ(destroyed, (std::vector<int>{1, 0, 1}));

    // Cycle model orientation 18 times: 360 degrees more, no wrap.
    for (int i = 0; i < 18; ++i) {
        simInputEvent o = keyEvent(79, 2, true);
        g_input->postEvent(o);
    }
    EXPECT_FLOAT_EQ(g_zarnOptions->default_modelStart[0].angle1, 360.0f);

    // Pause: a paused (or held) simulation is unpaused.
    app->pause();
    simInputEvent pause = keyEvent(19, 2, false);
    g_input->postEvent(pause);
    EXPECT_FALSE(app->isPaused());

    // While a chat line is typed, keys go to the line and no hotkey fires.
    app->toggleTextEntry(false);
    g_input->postEvent(releaseT);
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_EQ(app->getTextEntryLine().size(), 1u);
    simInputEvent escape = keyEvent(27, 2, false);
    g_input->postEvent(escape);
    EXPECT_FALSE(app->isTextEntryActive());
    g_input->postEvent(releaseT);
    EXPECT_EQ(launches.size(), 2u);

    app->stopRunning();
    runApplication(app);
}

TEST_F(applicationTest, ScreenshotsGoToTheirFolderAndFailuresAreReported) {
    zarnApplication* app = start();
    ASSERT_TRUE(app->getStatus());
    app->update();
    app->redraw();
    ASSERT_TRUE(app->takeScreenshot()) << log();
    ASSERT_TRUE(app->takeScreenshot());
    std::vector<platformFiles::entry> pictures;
    ASSERT_TRUE(platformFiles::listFolder(user("Screenshots"), "*.bmp", pictures));
    EXPECT_EQ(pictures.size(), 2u);  // the second never replaces the first
    const simMessageLogEntry* last = app->getMessage(app->getMessageCount() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text.rfind("Screenshot captured to: '", 0), 0u);

    // "Screenshots" is a file: nothing can be saved, and the pilot is told.
    for (const auto& p : pictures) platformFiles::deleteFile(user("Screenshots/" + p.name));
    platformFiles::removeEmptyFolder(user("Screenshots"));
    testSupport::writeFile(user("Screenshots"), "in the way");
    EXPECT_FALSE(app->takeScreenshot());
    last = app->getMessage(app->getMessageCount() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text.rfind("Screenshot could not be saved to: '", 0), 0u) << last->text;
    app->stopRunning();
    runApplication(app);
}

TEST_F(applicationTest, LoadingScreenLightsChevronsAsLoadingAdvances) {
    zarnApplication* app = start();
    ASSERT_TRUE(app->getStatus());
    app->beginLoading(200, true, "Loading flying site...");
    app->beginLoading(5, false, "ignored");  // a second phase shares the first one's screen
    EXPECT_EQ(app->getLoadingStatus(), "Loading flying site...");
    const std::vector<simGuiElement*> screen = app->loadingScreenElements;
    ASSERT_EQ(screen.size(), 22u);
    std::vector<std::string> names;
    for (simGuiElement* e : screen) names.push_back(e->getName());
    std::vector<std::string> expected = {"loadingDialog", "blackBackground"};
    for (int i = 0; i < 16; ++i) expected.push_back(utils::format("loadingLogoChevron %d", i));
    for (const char* n : {"loadingLogo", "loadingFlag", "label_versionNumber", "label_loadingStatusText"})
        expected.push_back(n);
    EXPECT_EQ(names, expected);
    // Everything after the dialog is its child, and the form is closed again.
    for (size_t i = 1; i < screen.size(); ++i) EXPECT_EQ(screen[i]->getParent(), screen[0]) << names[i];
    EXPECT_EQ(g_guiManager->currentDialogForm, nullptr);
    EXPECT_EQ(dynamic_cast<simGuiImage*>(screen[18])->frames.at(0), texture("loadingScreen.bmp"));

    // Each chevron stands on the circle, turned along it, and starts dark.
    struct chevronCase {
        int index, x, y;
    };
    for (const chevronCase& c : {chevronCase{0, 44, 158}, chevronCase{4, 223, 338}, chevronCase{8, 404, 158},
                                 chevronCase{12, 224, -22}}) {
        auto* chevron = element<simGuiImage>(utils::format("loadingLogoChevron %d", c.index));
        ASSERT_NE(chevron, nullptr) << c.index;
        EXPECT_EQ(chevron->x, c.x) << c.index;
        EXPECT_EQ(chevron->y, c.y) << c.index;
        EXPECT_FALSE(chevron->isVisible()) << c.index;
        EXPECT_EQ(chevron->frames.at(0), texture("loadingScreen_chevron.bmp"));
        float x, y, uv[8];
        zarnApplication::chevronPlacement(c.index, x, y, uv);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(chevron->corners[k][0], uv[2 * k]) << c.index << " corner " << k;
            EXPECT_FLOAT_EQ(chevron->corners[k][1], uv[2 * k + 1]) << c.index << " corner " << k;
        }
    }

    // Step 13 of 200 lights chevrons 0 and 1; all steps light all sixteen.
    app->updateLoadingProgress(13, true);
    std::vector<bool> lit;
    for (int i = 0; i < 16; ++i) lit.push_back(screen[2 + i]->isVisible());
    EXPECT_EQ(lit, std::vector<bool>({true, true, false, false, false, false, false, false, false, false, false,
                                      false, false, false, false, false}));
    EXPECT_TRUE(screen[2]->isFading());
    app->setLoadingStatus("Creating models...");
    EXPECT_EQ(screen[21]->getText(), "Creating models...");
    app->updateLoadingProgress(-1, true);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(screen[2 + i]->isVisible()) << i;
    app->endLoading();
    for (simGuiElement* e : screen) EXPECT_TRUE(e->fadingOut && e->deleteAfterFadeOut) << e->getName();

    // Without the full screen: the "please wait" box with its progress bar, no chevrons; the
    // engine's progress redraw fills the bar.
    app->beginLoading(10, false, "Saving...");
    ASSERT_EQ(app->loadingScreenElements.size(), 2u);
    auto* wait = dynamic_cast<simGuiDialogBox*>(app->loadingScreenElements[0]);
    auto* bar = dynamic_cast<simGuiProgressBar*>(app->loadingScreenElements[1]);
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(wait->getName(), "dialogPleaseWait");
    EXPECT_EQ(wait->getText(), "Please wait");
    EXPECT_EQ(bar->getName(), "loadingProgress");
    EXPECT_EQ(bar->getParent(), wait);
    app->updateLoadingProgress(4, true);
    EXPECT_FLOAT_EQ(bar->getValue(), 0.4f);
    app->setLoadingStatus("only stored");
    EXPECT_EQ(app->getLoadingStatus(), "only stored");
    app->endLoading();
    app->stopRunning();
    runApplication(app);
}

TEST_F(applicationTest, SlotsSpeedAndTheVirtualStoreLeftAlone) {
    // Linux keeps no virtual store: whatever lies at the computed folder stays.
    testSupport::tempFolder data;
    std::string store = data.path() + "/VirtualStore/Program Files/CorvaneSim/";
    platformFiles::createFolder(store);
    testSupport::writeFile(store + "keep.txt", "mine");
    const char* previous = std::getenv("XDG_DATA_HOME");
    std::string saved = previous ? previous : "";
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    zarnApplication* app = start();
    if (previous) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(app->getStatus());
    EXPECT_EQ(app->getVirtualStoreFolder(), data.path() + "/VirtualStore/Program Files/CorvaneSim/");
    EXPECT_EQ(testSupport::readFile(store + "keep.txt"), "mine");

    auto* model = reinterpret_cast<zarnObject*>(&saved);  // any address stands for a model here
    app->setModel(0, model);
    app->setModel(7, model);
    EXPECT_EQ(app->getModelCount(), 2);
    EXPECT_EQ(app->getModel(7), model);
    EXPECT_EQ(app->getModel(-1), nullptr);
    EXPECT_EQ(app->getModel(8), nullptr);
    app->setModel(0, nullptr);
    app->setModel(7, nullptr);

    g_zarnOptions->default_simulationSpeed = 50;
    EXPECT_DOUBLE_EQ(app->getSimulationSpeed(), 0.5);
    g_zarnServices.isSessionClient = [] { return true; };
    EXPECT_DOUBLE_EQ(app->getSimulationSpeed(), 1.0);
    g_zarnServices.isSessionClient = nullptr;

    app->failureSettings[24][1] = 9;
    app->clearFailureSettings();
    EXPECT_EQ(app->failureSettings[24][1], 0);
    app->stopRunning();
    runApplication(app);
}

namespace {

// A 24-bit BMP (as the renderer saves screenshots) averaged down to 64 x 48 pixels, RGB.
std::vector<int> smallPicture(const std::string& path) {
    std::string b = testSupport::readFile(path);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return {};
    auto u32 = [&b](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
               static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
    };
    int width = static_cast<int>(u32(18)), height = static_cast<int>(u32(22));
    size_t offset = u32(10), row = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    if (width < 64 || height < 48 || b.size() < offset + row * height) return {};
    std::vector<int> out(64 * 48 * 3, 0);
    std::vector<int> count(64 * 48, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data()) + offset +
                                     static_cast<size_t>(height - 1 - y) * row + static_cast<size_t>(x) * 3;
            int cell = (y * 48 / height) * 64 + x * 64 / width;
            out[cell * 3] += p[2];
            out[cell * 3 + 1] += p[1];
            out[cell * 3 + 2] += p[0];
            ++count[cell];
        }
    for (int c = 0; c < 64 * 48; ++c)
        for (int k = 0; k < 3; ++k) out[c * 3 + k] /= count[c] ? count[c] : 1;
    return out;
}

// Compares with the reference picture kept with the tests (a binary PPM of 64 x 48); with
// CORVANE_WRITE_REFERENCES set, writes the reference instead.
void expectMatchesReference(const std::string& screenshot, const std::string& name) {
    std::vector<int> picture = smallPicture(screenshot);
    ASSERT_EQ(picture.size(), 64u * 48u * 3u) << screenshot;
    std::string reference = std::string(CORVANE_SOURCE_DIR) + "/tests/app/core/reference/" + name + ".ppm";
    if (std::getenv("CORVANE_WRITE_REFERENCES")) {
        std::string ppm = "P6\n64 48\n255\n";
        for (int v : picture) ppm.push_back(static_cast<char>(v));
        platformFiles::createFolder(std::string(CORVANE_SOURCE_DIR) + "/tests/app/core/reference");
        testSupport::writeFile(reference, ppm);
        return;
    }
    std::string ppm = testSupport::readFile(reference);
    const std::string header = "P6\n64 48\n255\n";
    ASSERT_EQ(ppm.size(), header.size() + picture.size()) << reference;
    long total = 0;
    int worst = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
        int d = std::abs(picture[i] - static_cast<unsigned char>(ppm[header.size() + i]));
        total += d;
        worst = std::max(worst, d);
    }
    EXPECT_LT(static_cast<double>(total) / picture.size(), 4.0) << name;
    EXPECT_LT(worst, 80) << name;
}

}  // namespace

TEST_F(applicationTest, LoadingScreenAndLanguageChoiceMatchTheirReferences) {
    std::string languagePicture = folder.file("language.bmp");
    factory.languageScreenshot = languagePicture;
    zarnApplication* app = start();
    ASSERT_TRUE(app->getStatus());
    expectMatchesReference(languagePicture, "languageChoice");

    {
        // A manual clock that goes on from the steady clock's reading, so that the chevrons'
        // fades have ended when the picture is taken.
        int64_t now = platformClock::counter();
        testSupport::manualClock clock;
        clock.clock.now = now;
        app->beginLoading(16, true, "Initialising...");
        app->updateLoadingProgress(8, true);  // half the chevrons lit
        clock.advanceMs(600);
        app->setLoadingStatus("Creating flying site...");
        std::string loadingPicture = folder.file("loading.bmp");
        ASSERT_NE(g_graphics, nullptr);
        g_graphics->drawLoadingScreen(app->loadingScreenElements);
        g_graphics->renderer->captureScreenshot(loadingPicture);
        expectMatchesReference(loadingPicture, "loadingScreen");
        app->endLoading();
    }
    app->stopRunning();
    runApplication(app);
}
