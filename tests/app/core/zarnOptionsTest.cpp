#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controls/vxControlProfileManager.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simConsole.h"
#include "platform/files/platformFiles.h"
#include "tests/support/headlessHarness.h"

namespace {
// The application's settings folder ends with a separator, as the program's does.
struct optionsFrame {
    optionsFrame() {
        simApplication::setProcessCommandLine("prog -SETTINGSPATH " + folder.path() + "/");
        app.reset(new simApplication(simVersion(2, 0, 'n'), "CorvaneTest", nullptr, true, 100.0f));
        simApplication::setProcessCommandLine("");
    }
    testSupport::tempFolder folder;
    testSupport::manualClock clock;
    std::unique_ptr<simApplication> app;
};
}  // namespace

TEST(ApplicationOptions, ProfileNamesRoundTripAfterTheEngineBlock) {
    optionsFrame h;
    testSupport::messageBoxRecorder boxes;
    {
        zarnOptions options;
        options.default_mappingProfile_Player[0] = "Mode 2 \"quick\" \\ rates";
        options.default_mappingProfile_Player[3] = "line\nbreak";
        options.default_mappingProfile_Player[5] = "only in memory";
        std::string text;
        options.writeValues(text);
        size_t engine = text.find("--simEngine Options\n");
        size_t app = text.find("--###########################\n--zarn Options\n\n");
        ASSERT_NE(engine, std::string::npos);
        ASSERT_NE(app, std::string::npos);
        EXPECT_LT(engine, app);
        EXPECT_EQ(text.find("Player5"), std::string::npos);  // pilots 4 to 7 are not saved
        ASSERT_TRUE(options.save("options.sim"));
    }
    zarnOptions loaded;
    EXPECT_TRUE(loaded.load("options.sim"));
    EXPECT_EQ(loaded.default_mappingProfile_Player[0], "Mode 2 \"quick\" \\ rates");
    EXPECT_EQ(loaded.default_mappingProfile_Player[3], "line\nbreak");
    EXPECT_EQ(loaded.default_mappingProfile_Player[5], "");
    // The control-profile manager reads and writes the names through these options.
    EXPECT_EQ(vxControlProfileManager::readPilotProfileName(0), "Mode 2 \"quick\" \\ rates");
    vxControlProfileManager::writePilotProfileName(1, "Trainer");
    EXPECT_EQ(loaded.default_mappingProfile_Player[1], "Trainer");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(ApplicationOptions, MissingOrBrokenFileKeepsTheDefaults) {
    optionsFrame h;
    testSupport::messageBoxRecorder boxes;
    zarnOptions options;
    EXPECT_FALSE(options.load("options.sim"));
    EXPECT_EQ(options.default_mappingProfile_Player[0], "");
    platformFiles::createFolder(h.folder.file("Settings"));
    testSupport::writeFile(h.folder.file("Settings/options.sim"), "this is not Lua (");
    EXPECT_FALSE(options.load("options.sim"));
    EXPECT_EQ(options.default_simulationSpeed, 100);
}
