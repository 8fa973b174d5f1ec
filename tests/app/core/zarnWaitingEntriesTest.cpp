#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnMainMenu.h"
#include "app/core/zarnWaitingEntries.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/screens/vxQuickMenu.h"
#include "app/widgets/vxWidgetServices.h"
#include "app/updates/vxGui_updates.h"
#include "app/multiplayer/zarnMultiplayer.h"
#include "app/competition/zarnCompetition.h"
#include "engine/core/simConsole.h"
#include "platform/files/platformFiles.h"
#include "engine/core/simEngineServices.h"
#include "tests/app/core/languagePilot.h"
#include "tests/support/testSupport.h"

namespace {

// The subsystems an entry may wait for, and the folder each is built in.
const std::map<std::string, std::string> subsystemFolders = {
    {"screens", "app/screens"},         {"widgets", "app/widgets"},   {"multiplayer", "app/multiplayer"},
    {"competitions", "app/competition"}, {"recorder", "app/recorder"}, {"updates", "app/updates"}};

}  // namespace

TEST(WaitingEntries, EachWaitsForASubsystemThatIsNotBuiltYet) {
    std::set<std::string> names;
    for (const zarnWaitingEntry& e : zarnWaitingEntries::list()) {
        EXPECT_TRUE(names.insert(e.name).second) << "listed twice: " << e.name;
        auto folder = subsystemFolders.find(e.subsystem);
        ASSERT_NE(folder, subsystemFolders.end()) << e.name << " waits for an unknown subsystem " << e.subsystem;
        // Once the subsystem is built, it fills the entry and the entry leaves the list.
        EXPECT_FALSE(platformFiles::fileExists(std::string(CORVANE_SOURCE_DIR) + "/" + folder->second + "/CMakeLists.txt"))
            << e.name << ": the " << e.subsystem << " subsystem is built; it must fill the entry";
    }
}

// The program's own order: the subsystems that exist install their entries, then the
// application fills what is left. Every entry ends up filled, and exactly the listed ones by the
// waiting list.
TEST(WaitingEntries, EveryServiceEntryIsFilledByItsSubsystemOrWaits) {
    const zarnApplicationServices saved = g_zarnServices;
    g_zarnServices = zarnApplicationServices();
    installMainMenuServices();
    installWidgetServices();
    installMultiplayerServices();
    installRecorderServices();
    installCompetitionServices();
    zarnApplication::installModelAndSiteServices();
    installUpdateServices();
    installQuickMenu();
    std::vector<std::string> filled = zarnWaitingEntries::fillServices();
    for (const auto& entry : zarnWaitingEntries::serviceEntries())
        EXPECT_TRUE(entry.second) << entry.first << " stays empty and is not on the waiting list";
    std::vector<std::string> listed;
    for (const zarnWaitingEntry& e : zarnWaitingEntries::list())
        if (std::string(e.name).rfind("g_zarnServices.", 0) == 0) listed.push_back(e.name);
    std::sort(filled.begin(), filled.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(filled, listed) << "a listed entry was filled by its subsystem: take it off the list";
    g_zarnServices = saved;
}

// The program started from a fresh settings folder (a pilot answers the language screen): what
// it reaches of the missing subsystems is said once each in its log, and only listed entries.
TEST(WaitingEntries, AFreshStartLogsTheEntriesItReachesOnce) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    const zarnApplicationServices saved = g_zarnServices;
    languagePilotFactory factory("English");
    zarnApplication* app = startWithLanguagePilot(folder.path(), factory);
    EXPECT_TRUE(app->getStatus());
    EXPECT_TRUE(factory.pilot && factory.pilot->seen);
    delete app;
    if (g_console) delete g_console;
    g_zarnServices = saved;
    const std::string log = testSupport::readFile(folder.path() + "/CorvaneSim/diagnostic.log");
    const std::string sign = "Not built yet: ";
    for (size_t at = log.find(sign); at != std::string::npos; at = log.find(sign, at + 1)) {
        size_t end = log.find(' ', at + sign.size());
        ASSERT_NE(end, std::string::npos);
        const std::string name = log.substr(at + sign.size(), end - at - sign.size());
        EXPECT_FALSE(zarnWaitingEntries::subsystemOf(name).empty()) << name;
    }
}
