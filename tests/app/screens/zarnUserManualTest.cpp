#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/screens/zarnUserManual.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiDialogBox.h"
#include "platform/files/platformFiles.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/support/testSupport.h"

// The user manual: pages stay inside "resources/manual/" and reach the desktop's viewer as one
// argument. A stand-in viewer first on PATH records the arguments it was started with.
namespace {

struct standInViewer {
    testSupport::tempFolder folder;
    std::string savedPath;
    std::string record() const { return folder.path() + "/arguments.txt"; }

    standInViewer() {
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        const std::string script = folder.path() + "/xdg-open";
        testSupport::writeArgumentRecorder(script, record());
        setenv("PATH", (folder.path() + ":" + savedPath).c_str(), 1);
    }
    ~standInViewer() { setenv("PATH", savedPath.c_str(), 1); }

    // The arguments of the viewer's start, once it has written them; empty when it never ran.
    std::vector<std::string> arguments() const {
        std::vector<std::string> out;
        std::string text = testSupport::waitForFileText(record(), 10);
        size_t start = 0, end;
        while ((end = text.find('\n', start)) != std::string::npos) {
            out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
};

std::string realFolder(const std::string& path) {
    char buffer[4096];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

}  // namespace

TEST(UserManual, HostilePagesAreRefusedAndPlainOnesStayOneName) {
    testSupport::tempFolder program;
    const std::string manual = program.path() + "/resources/manual";
    platformFiles::createFolder(program.path() + "/resources");
    platformFiles::createFolder(manual);
    platformFiles::createFolder(manual + "/english");
    testSupport::writeFile(manual + "/english/start.html", "<p>start</p>");
    testSupport::writeFile(manual + "/english/a;b.html", "<p>a;b</p>");
    testSupport::writeFile(manual + "/english/$(x).html", "<p>x</p>");
    testSupport::writeFile(manual + "/english/notes.sh", "echo");
    testSupport::writeFile(program.path() + "/outside.html", "<p>outside</p>");
    ASSERT_EQ(::symlink((program.path() + "/outside.html").c_str(), (manual + "/english/out.html").c_str()), 0);
    ASSERT_EQ(::symlink("start.html", (manual + "/english/inside.html").c_str()), 0);
    const std::string resolved = realFolder(manual) + "/english/";

    struct pageCase {
        const char* page;
        const char* expected;  // the resolved file below the manual folder; "" refused or missing
        bool missing;
    };
    const pageCase cases[] = {
        {"english/start.html", "start.html", false},
        {"english/a;b.html", "a;b.html", false},
        {"english/$(x).html", "$(x).html", false},
        {"english/inside.html", "start.html", false},
        {"english/../../outside.html", "", false},
        {"../x", "", false},
        {"/etc/passwd", "", false},
        {"english\\start.html", "", false},
        {"english/start.html\n", "", false},
        {"english/out.html", "", false},
        {"english/notes.sh", "", false},
        {"english", "", false},
        {"", "", false},
        {"english/none.html", "", true},
    };
    for (const pageCase& c : cases) {
        bool missing = false;
        const std::string path = zarnUserManual::resolvePage(program.path(), c.page, missing);
        EXPECT_EQ(path, *c.expected ? resolved + c.expected : std::string()) << c.page;
        EXPECT_EQ(missing, c.missing) << c.page;
    }
}

TEST(UserManual, TheMenuAndAHelpButtonStartTheViewerWithTheDocument) {
    standInViewer viewer;
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    const std::string manual = realFolder(sim.app->getProgramFolder() + "/resources/manual");
    g_scriptManager->runString("func_menu_userManual('mainMenuBar', 'gui_menu_help_userManual')");
    EXPECT_EQ(viewer.arguments(), std::vector<std::string>{manual + "/english/index.html"});
    ::unlink(viewer.record().c_str());

    // The about box's help button names its page.
    g_scriptManager->runString("func_menu_about('mainMenuBar', 'gui_menu_help_about')");
    sim.steps(1);
    screenMouse mouse{[&sim](int n) { sim.steps(n); }};
    ASSERT_TRUE(mouse.clickOn("dialog_aboutBox_button_help"));
    EXPECT_EQ(viewer.arguments(), std::vector<std::string>{manual + "/english/aboutBox.html"});
}

TEST(UserManual, AMissingPageShowsTheBoxAndAHostileOneIsLoggedWithoutAViewer) {
    standInViewer viewer;
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    g_scriptManager->runString("func_openManualPageConfirmed('noSuchPage.html')");
    sim.steps(1);
    simGuiElement* label = g_guiManager->getElementIn(g_guiManager->getElement("messageBox_dialog"), "messageBox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText().rfind("Corvane was unable to find the user documentation on your computer.", 0), 0u);
    g_scriptManager->runString("destroyCollection('currentErrorCollection')");

    g_scriptManager->runString("func_openManualPageConfirmed('x', '../../../etc/passwd')");
    sim.steps(1);
    EXPECT_NE(sim.log().find("ERROR (zarnUserManual::openDocument): the manual page \"english/../../../etc/passwd\" is refused"),
              std::string::npos);
    EXPECT_EQ(liveElementsNamed("messageBox_dialog"), 0);
    EXPECT_FALSE(platformFiles::fileExists(viewer.record()));
}

// With no viewer on the computer the menu entry says so in a box that names the manual's file,
// rather than doing nothing that the pilot can see.
TEST(UserManual, WithoutAViewerTheMenuEntrySaysSo) {
    testSupport::tempFolder emptyPath;
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    setenv("PATH", emptyPath.path().c_str(), 1);
    screenSimulator sim;
    const bool started = sim.started();
    g_scriptManager->runString("func_menu_userManual('mainMenuBar', 'gui_menu_help_userManual')");
    sim.steps(1);
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_TRUE(started);
    simGuiElement* label = g_guiManager->getElementIn(g_guiManager->getElement("messageBox_dialog"), "messageBox_label");
    ASSERT_NE(label, nullptr) << "a box is shown";
    EXPECT_EQ(label->getText().rfind("Corvane could not open the user manual", 0), 0u) << label->getText();
    EXPECT_NE(label->getText().find("/english/index.html"), std::string::npos) << label->getText();
    EXPECT_NE(sim.log().find("ERROR (zarnUserManual::openDocument): the manual viewer could not be started"),
              std::string::npos);
}

// With no viewer, a dialog's Help button shows the box that names the manual's file over the
// dialog; the pilot's click on its OK button closes the box and leaves the dialog open and
// modal again. The main menu's entry closes its box the same way.
TEST(UserManual, WithoutAViewerTheBoxOverADialogClosesWithItsButton) {
    // No viewer anywhere on PATH for the whole run, PATH given back however the test ends.
    struct emptyPath {
        testSupport::tempFolder folder;
        std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
        emptyPath() { setenv("PATH", folder.path().c_str(), 1); }
        ~emptyPath() { setenv("PATH", saved.c_str(), 1); }
    } noViewer;
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    screenMouse mouse{[&sim](int n) { sim.steps(n); }};
    struct helpCase {
        const char* open;    // the Lua the menu entry runs
        const char* dialog;  // the dialog under the box; none for the menu entry itself
        const char* page;    // the document the box names
    };
    const helpCase cases[] = {
        {"func_menu_selectScenery('mainMenuBar', 'gui_menu_flyingsite_change')", "dialogSelectScenery",
         "/english/selectScenery.html"},
        {"func_menu_about('mainMenuBar', 'gui_menu_help_about')", "dialog_aboutBox", "/english/aboutBox.html"},
        {"func_menu_userManual('mainMenuBar', 'gui_menu_help_userManual')", "", "/english/index.html"},
    };
    for (const helpCase& c : cases) {
        SCOPED_TRACE(c.open);
        g_scriptManager->runString(c.open);
        sim.steps(1);
        simGuiElement* dialog = *c.dialog ? g_guiManager->getElement(c.dialog) : nullptr;
        if (*c.dialog) {
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(mouse.clickOn(std::string(c.dialog) + "_button_help"));
        }
        simGuiElement* box = g_guiManager->getElement("messageBox_dialog");
        ASSERT_NE(box, nullptr) << "a box is shown";
        EXPECT_EQ(static_cast<simGuiElement*>(g_guiManager->modalDialog), box);
        simGuiElement* label = g_guiManager->getElementIn(box, "messageBox_label");
        ASSERT_NE(label, nullptr);
        EXPECT_NE(label->getText().find(c.page), std::string::npos) << label->getText();

        ASSERT_TRUE(mouse.clickOn("messageBox_buttonA"));
        sim.steps(2);
        EXPECT_EQ(liveElementsNamed("messageBox_dialog"), 0) << "the box is closed";
        if (*c.dialog) {
            EXPECT_EQ(g_guiManager->getElement(c.dialog), dialog) << "the dialog stays open";
            EXPECT_EQ(static_cast<simGuiElement*>(g_guiManager->modalDialog), dialog);
            g_scriptManager->runString("destroyCollection('selectionScreen_sceneryPreview') "
                                       "destroyCollection('selectionScreen') destroyCollection('aboutBox')");
            sim.steps(2);
        }
    }
}

// The opener is there but cannot show the document: xdg-open exits with 3 ("no method
// available") when no viewer is installed and with 2 when the file is missing. The pilot who
// chooses Help -> User manual, or presses the "?" of Program setup, Change flying site or About,
// is told, and the log says why.
TEST(UserManual, AnOpenerThatFindsNoViewerIsToldToThePilot) {
    struct failingOpener {
        testSupport::tempFolder folder;
        std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
        explicit failingOpener(int status) {
            const std::string script = folder.path() + "/xdg-open";
            testSupport::writeFile(script, "#!/bin/sh\nexit " + std::to_string(status) + "\n");
            ::chmod(script.c_str(), 0755);
            setenv("PATH", (folder.path() + ":" + saved).c_str(), 1);
        }
        ~failingOpener() { setenv("PATH", saved.c_str(), 1); }
    };
    struct openCase {
        int status;          // the opener's exit status
        const char* open;    // the Lua the menu entry runs
        const char* dialog;  // the dialog whose "?" the pilot presses; none for the menu entry
        const char* text;    // the start of the box's text
        const char* page;    // the document the box names ("" when it names none)
        const char* logged;
    };
    const openCase cases[] = {
        {3, "func_menu_userManual('mainMenuBar', 'gui_menu_help_userManual')", "",
         "Corvane could not open the user manual", "/english/index.html", "xdg-open found no program to show"},
        {3, "func_menu_systemSettings('mainMenuBar', 'gui_menu_system_programSetup')", "dialog_systemSettings",
         "Corvane could not open the user manual", "/english/systemSettings.html", "xdg-open found no program to show"},
        {3, "func_menu_selectScenery('mainMenuBar', 'gui_menu_flyingsite_change')", "dialogSelectScenery",
         "Corvane could not open the user manual", "/english/selectScenery.html", "xdg-open found no program to show"},
        {3, "func_menu_about('mainMenuBar', 'gui_menu_help_about')", "dialog_aboutBox",
         "Corvane could not open the user manual", "/english/aboutBox.html", "xdg-open found no program to show"},
        {2, "func_menu_userManual('mainMenuBar', 'gui_menu_help_userManual')", "",
         "Corvane was unable to find the user documentation on your computer.", "", "xdg-open did not find"},
    };
    for (const openCase& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " " + std::to_string(c.status));
        failingOpener opener(c.status);
        screenSimulator sim;
        ASSERT_TRUE(sim.started());
        screenMouse mouse{[&sim](int n) { sim.steps(n); }};
        g_scriptManager->runString(c.open);
        sim.steps(1);
        if (*c.dialog) {
            ASSERT_NE(g_guiManager->getElement(c.dialog), nullptr);
            ASSERT_TRUE(mouse.clickOn(std::string(c.dialog) + "_button_help"));
        }
        // The opener ends on its own time: the program looks at it on every step.
        simGuiElement* box = nullptr;
        for (int i = 0; i < 1000 && !box; ++i) {
            sim.steps(1);
            box = g_guiManager->getElement("messageBox_dialog");
            if (!box) usleep(5000);
        }
        ASSERT_NE(box, nullptr) << "a box is shown";
        simGuiElement* label = g_guiManager->getElementIn(box, "messageBox_label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText().rfind(c.text, 0), 0u) << label->getText();
        EXPECT_NE(label->getText().find(c.page), std::string::npos) << label->getText();
        EXPECT_NE(sim.log().find(std::string("ERROR (zarnUserManual::openDocument): ") + c.logged), std::string::npos);
        ASSERT_TRUE(mouse.clickOn("messageBox_buttonA"));
        EXPECT_EQ(liveElementsNamed("messageBox_dialog"), 0) << "the box closes";
    }
}
