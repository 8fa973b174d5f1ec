// The join-session dialog in the running program: the search of the sign-in's accept, the tree
// by region, row texts, details, the version check and the password prompt.
#include <gtest/gtest.h>

#include "app/core/zarnOptions.h"
#include "app/multiplayer/zarnJoinSessionDialog.h"
#include "app/multiplayer/zarnMultiplayer.h"
#include "app/multiplayer/zarnMultiplayerDialogs.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkMasterClient.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "tests/app/core/headlessSimulator.h"

namespace {
struct joinProgram : headlessSimulator {
    joinProgram()
        : headlessSimulator((installMultiplayerServices(), zarnNetworkMasterClient::setMasterPort(9731),
                             zarnNetworkMasterClient::setLocalPort(9732),
                             "options.multiplayer_masterServerIp = \"127.0.0.1\"\noptions.multiplayer_serverPort = 9733\n"
                             "options.multiplayer_clientPort = 9734\noptions.multiplayer_autoSelectPort = 0\n")) {}
    ~joinProgram() {
        zarnNetworkMasterClient::setMasterPort(9004);
        zarnNetworkMasterClient::setLocalPort(9005);
    }
};
simGuiElement* el(const char* name) { return g_guiManager->getElement(name); }
simGuiTreeViewBox* tree() { return dynamic_cast<simGuiTreeViewBox*>(el("tree_sessionsFound")); }

std::unique_ptr<zarnNetworkRemoteServer> found(const std::string& name, const std::string& location, bool local,
                                               const std::string& version = std::string()) {
    auto s = std::make_unique<zarnNetworkRemoteServer>();
    s->address = local ? "192.168.1.5" : "10.1.2.3";
    s->port = 9003;
    s->isLocal = local;
    s->info.sessionName = name;
    s->info.sessionType = "Standard free-flight";
    s->info.location = location;
    s->info.version = version;
    s->info.maxUsers = 8;
    s->info.currentUsers = 2;
    return s;
}
}  // namespace

TEST(joinSessionDialog, regionsRowsAndDetails) {
    struct row {
        const char* location;
        const char* region;
    };
    for (row r : {row{"Europe", "Europe"}, row{"Asia", "Asia"}, row{"", "Other"}, row{"Atlantis", "Other"},
                  row{"europe", "Other"}, row{"Other", "Other"}})
        EXPECT_EQ(zarnJoinSessionDialog::regionOf(r.location), r.region) << r.location;
    auto lan = found("Club %s night", "", true);
    auto net = found("Evening", "Asia", false);
    EXPECT_EQ(zarnJoinSessionDialog::rowText(*lan), "Club %s night (192.168.1.5)");
    EXPECT_EQ(zarnJoinSessionDialog::rowText(*net), "Evening (10.1.2.3:9003)");
    net->info.passwordProtected = true;
    net->info.flyingSite = "lake";
    net->info.version = "2.00.n";
    EXPECT_EQ(zarnJoinSessionDialog::details(*net),
              "Session name: Evening\nSession type: Standard free-flight\nProgram version: 2.00.n\nFlying on: lake\n\n"
              "Current pilots: 2/8\nPassword protected");
}

TEST(joinSessionDialog, theSignInSearchesAndTheTreeGroupsTheSessions) {
    joinProgram p;
    ASSERT_TRUE(p.started());
    // The user's way: the menu entry, the sign-in, its accept (which searches; nothing answers).
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_joinSession", {}));
    el("edit_customPort")->setText("9734");
    ASSERT_TRUE(zarnMultiplayerDialogs::signinAccept());
    ASSERT_NE(tree(), nullptr);
    simGuiTreeViewBoxItem* root = tree()->root;
    ASSERT_EQ(root->getChildCount(), 2);
    EXPECT_EQ(root->getChild(0)->text, "Local network");
    EXPECT_NE(root->getChild(0)->image, nullptr) << "the script loads the tree's icons";
    EXPECT_EQ(root->getChild(0)->getChild(0)->text, "No sessions found");
    EXPECT_EQ(root->getChild(1)->getChild(0)->text, "The internet session list could not be reached");
    // The search's notice was on screen for the wait and is gone with it.
    EXPECT_NE(p.log().find("Message:\n  Searching for sessions\n  Please wait while Corvane searches for sessions..."),
              std::string::npos);
    EXPECT_EQ(el("session_search_progress"), nullptr);

    // Sessions as a search leaves them: two LAN rows and internet rows (shown only with the
    // master server up, so here the internet branch keeps its notice).
    auto& list = g_zarnNetwork->foundSessions;
    list.clear();
    list.push_back(found("Club night", "", true, g_application->getVersion().toText()));
    list.push_back(found("Old program", "", true, "1.00.a"));
    list.push_back(found("Evening", "Asia", false));
    zarnJoinSessionDialog::buildTree();
    root = tree()->root;
    ASSERT_EQ(root->getChild(0)->getChildCount(), 2);
    EXPECT_EQ(root->getChild(0)->getChild(0)->text, "Club night (192.168.1.5)");
    EXPECT_EQ(root->getChild(1)->getChildCount(), 1);

    // Selecting a root item acts on no session.
    tree()->setSelectedItem(root->getChild(0), false, true);
    g_scriptManager->callGlobalFunction("func_joinMultiplayerSession_sessionSelected", {});
    EXPECT_EQ(el("label_sessionDetails")->getText(), "Please select a session");
    g_scriptManager->callGlobalFunction("func_joinMultiplayerSession_joinSession", {});
    EXPECT_EQ(el("menu_multiplayerPassword"), nullptr);

    // A session of another version is refused with the warning; a protected one asks for the
    // password.
    tree()->setSelectedItem(root->getChild(0)->getChild(1), false, true);
    g_scriptManager->callGlobalFunction("func_joinMultiplayerSession_sessionSelected", {});
    EXPECT_NE(el("label_sessionDetails")->getText().find("Program version: 1.00.a"), std::string::npos);
    zarnJoinSessionDialog::join();
    EXPECT_EQ(el("menu_multiplayerPassword"), nullptr);
    list[0]->info.passwordProtected = true;
    tree()->setSelectedItem(root->getChild(0)->getChild(0), false, true);
    zarnJoinSessionDialog::join();
    EXPECT_NE(el("menu_multiplayerPassword"), nullptr);
    g_scriptManager->callGlobalFunction("func_multiplayerPassword_cancel", {});
    EXPECT_EQ(el("menu_multiplayerPassword"), nullptr);
}
