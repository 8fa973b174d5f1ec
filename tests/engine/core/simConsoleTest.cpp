/*
 * Checks what the console writes to its log and to standard output, and how serious errors are
 * reported. A console is never held in a local variable: its constructor publishes it as
 * g_console, and deleting it sets that pointer back to null. The tests therefore create it, log
 * through the global and delete it themselves before they end.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/simConsole.h"
#include "engine/core/utils.h"
#include "tests/support/headlessHarness.h"

TEST(Console, LogFileStartsWithTheApplicationBlock) {
    testSupport::headlessHarness h;
    new simConsole(false, "diagnostic.log");
    // The text is not treated as a format string, so %d comes out as it is.
    g_console->print("value %d stays\n");
    g_console->print(1.5f);
    g_console->print(" ");
    // A double is written with five decimals, a float with four.
    g_console->print(2.25);
    g_console->print(" ");
    g_console->print(-7);
    g_console->print(" ");
    g_console->print(0.5f, -1.0f);
    delete g_console;
    std::string path = h.settingsFolder() + "/diagnostic.log";
    std::string expected = "Application information:\n"
                           "version: 1.00.a\n"
                           "diagnostic: " + path + "\n"
                           "application: /opt/corvane/\n"
                           "settings: " + h.settingsFolder() + "\n"
                           "============================\n\n"
                           "value %d stays\n"
                           "1.5000 2.25000 -7 [0.5000,-1.0000]";
    EXPECT_EQ(testSupport::readFile(path), expected);
    EXPECT_EQ(g_console, nullptr);
}

// A whole line logged while another message waits for its "done" starts on a line of its own.
TEST(Console, ALoggedLineNeverJoinsAnOpenLine) {
    testSupport::headlessHarness h;
    new simConsole(false, "diagnostic.log");
    // Taken while the console is open, so that the application block can be cut off the final
    // text.
    const std::string before = testSupport::readFile(h.settingsFolder() + "/diagnostic.log");
    simLogLine("first");
    simLog("Loading model...");
    // The model message has left its line open, so a line break goes in first. The later "done"
    // then stands alone.
    simLogLine("second");
    simLog("done\n");
    delete g_console;
    std::string text = testSupport::readFile(h.settingsFolder() + "/diagnostic.log");
    EXPECT_EQ(text.substr(before.size()), "first\nLoading model...\nsecond\ndone\n");
}

TEST(Console, MissingLogFolderLeavesNoFileAndGoesOn) {
    testSupport::headlessHarness h;
    // Capturing starts before the constructor and ends after the delete, because both print lines
    // that are checked below.
    testing::internal::CaptureStdout();
    new simConsole(true, "missing/diagnostic.log");
    EXPECT_FALSE(g_console->hasFile());
    g_console->print("still running\n");
    delete g_console;
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Debug Console Log Started\n"), std::string::npos);
    EXPECT_NE(out.find("ERROR:simConsole:error opening diagnostic file: " + h.settingsFolder() +
                       "/missing/diagnostic.log\n"),
              std::string::npos);
    EXPECT_NE(out.find("still running\n"), std::string::npos);
    EXPECT_NE(out.find("[~simConsole-~simConsole]"), std::string::npos);
}

TEST(Console, WithoutAConsoleNothingIsWritten) {
    // Holds only if the tests run earlier in the same process deleted their consoles.
    EXPECT_EQ(g_console, nullptr);
    simLog("lost\n");  // must not crash
    testSupport::messageBoxRecorder boxes;
    // An empty text opens no message box.
    reportSeriousError("");
    EXPECT_TRUE(boxes.shown.empty());
    reportSeriousError("no input subSystem");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Corvane has encountered an error");
    EXPECT_EQ(boxes.shown[0].text, "no input subSystem");
}

TEST(Console, SeriousErrorIsLogged) {
    testSupport::headlessHarness h;
    testSupport::messageBoxRecorder boxes;
    new simConsole(false, "diagnostic.log");
    // The error must go both ways: a prefixed line in the log and one message box.
    reportSeriousError("simApplication::createWindow - window creation/attachment failed");
    delete g_console;
    std::string log = testSupport::readFile(h.settingsFolder() + "/diagnostic.log");
    EXPECT_NE(log.find("SERIOUS ERROR: simApplication::createWindow - window creation/attachment failed\n"),
              std::string::npos);
    EXPECT_EQ(boxes.shown.size(), 1u);
}
