// The session users dialog: row texts as each program sees the session, and the host's dialog in
// the running program (its own row, refusing to kick or ban itself).
#include <gtest/gtest.h>

#include "app/core/zarnOptions.h"
#include "app/multiplayer/zarnMultiplayer.h"
#include "app/multiplayer/zarnMultiplayerDialogs.h"
#include "app/multiplayer/zarnUsersDialog.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/core/simInput.h"
#include "engine/core/simMouse.h"
#include "engine/gui/simGuiListBox.h"
#include "engine/scene/simTexture.h"
#include "sessionWorld.h"
#include "tests/app/core/headlessSimulator.h"
#include "tests/support/testSupport.h"

TEST(usersDialog, rowsNameTheHostAndTheLocalPilotWithPings) {
    sessionWorld w;
    sessionProgram& host = w.host();
    sessionProgram& bob = w.join("Bob");
    w.run(1500);
    struct row {
        sessionProgram* viewer;
        const char* pilot;
        const char* text;
    };
    auto find = [](sessionProgram& p, const std::string& name) -> zarnNetworkUser* {
        for (const auto& u : p.client()->getUsers())
            if (u->pilotName == name) return u.get();
        return nullptr;
    };
    for (row r : {row{&host, "Host", "Host\nflying pittsSpecial\n(Host, Local)"},
                  row{&bob, "Bob", "Bob\nflying pittsSpecial\n(Local)"}}) {
        zarnNetworkUser* u = find(*r.viewer, r.pilot);
        ASSERT_NE(u, nullptr) << r.pilot;
        bool first = r.viewer->client()->getUsers().front().get() == u;
        EXPECT_EQ(zarnUsersDialog::rowText(*r.viewer->client(), *u, first), r.text);
    }
    zarnNetworkUser* hostSeenByBob = find(bob, "Host");
    ASSERT_NE(hostSeenByBob, nullptr);
    std::string text = zarnUsersDialog::rowText(*bob.client(), *hostSeenByBob, true);
    EXPECT_EQ(text.rfind("Host\nflying pittsSpecial\n(Host) Ping: ", 0), 0u) << text;
    hostSeenByBob->spectating = true;
    EXPECT_EQ(zarnUsersDialog::rowText(*bob.client(), *hostSeenByBob, true).find("[spectating]"), 5u);
}

TEST(usersDialog, theHostsDialogInTheProgramRefusesToKickOrBanItself) {
    headlessSimulator p((installMultiplayerServices(),
                         "options.multiplayer_serverPort = " + std::to_string(testSupport::freeUdpPort()) +
                             "\noptions.multiplayer_clientPort = " + std::to_string(testSupport::freeUdpPort()) +
                             "\noptions.multiplayer_advertiseServer = 0\n"));
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_createSession", {}));
    ASSERT_TRUE(zarnMultiplayerDialogs::create());
    p.frames(20);
    // The dialog opens where it was left, and its close keeps where it is now.
    g_zarnOptions->default_sessionInfo_position = {40, 60};
    g_zarnOptions->default_sessionInfo_dockPosition = 0;
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_viewUserInfo", {}));
    simGuiElement* dialog = g_guiManager->getElement("dialog_networkUsers");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->x, 40);
    EXPECT_EQ(dialog->y, 60);
    auto* users = dynamic_cast<simGuiListBox*>(g_guiManager->getElement("list_users"));
    ASSERT_NE(users, nullptr);
    ASSERT_EQ(users->getTextCount(), 1);
    EXPECT_NE(users->rows[0].find("(Host, Local)"), std::string::npos) << users->rows[0];
    EXPECT_TRUE(g_guiManager->getElement("button_kick")->isEnabled());
    // The row shows the model's preview, 64 pixels high; a spectator's shows the unknown one.
    ASSERT_NE(users->rowPointers[0], nullptr);
    EXPECT_EQ(users->rowPointers[0]->getName(), "pittsSpecial_preview.bmp");
    EXPECT_EQ(users->rowHeight(), 68);
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_toggleSpectate", {}));
    p.frames(20);
    ASSERT_EQ(users->getTextCount(), 1);
    EXPECT_NE(users->rows[0].find("[spectating]"), std::string::npos) << users->rows[0];
    ASSERT_NE(users->rowPointers[0], nullptr);
    EXPECT_EQ(users->rowPointers[0]->getName(), "unknown_preview.bmp");
    users->setSelectedIndex(0);
    int before = g_zarnApplication->getMessageCount();
    zarnUsersDialog::kickSelected();
    zarnUsersDialog::banSelected();
    ASSERT_EQ(g_zarnApplication->getMessageCount(), before + 2);
    EXPECT_EQ(g_zarnApplication->getMessage(before + 1)->text, "You cannot ban yourself from the session");
    EXPECT_TRUE(g_zarnNetwork->getServer()->banList.empty());
    dialog->x = 70;
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_viewUserInfo_finished", {}));
    EXPECT_EQ(g_guiManager->getElement("dialog_networkUsers"), nullptr);
    EXPECT_EQ(g_zarnOptions->default_sessionInfo_position.x, 70.0f);
    EXPECT_EQ(g_zarnOptions->default_sessionInfo_position.y, 60.0f);

    // Docked where it opens by default (at the right edge), the pilot drags it away by its title
    // with the mouse; its close keeps the new place, undocked.
    g_zarnOptions->default_sessionInfo_dockPosition = 12;
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_viewUserInfo", {}));
    p.frames(40);  // past the dialog's first moments, which take no input
    dialog = g_guiManager->getElement("dialog_networkUsers");
    ASSERT_NE(dialog, nullptr);
    const int dockedX = dialog->getX(), dockedY = dialog->getY();
    p.moveMouse(float(dockedX + 60), float(dockedY + 10));
    g_input->mouse->setButton(0, true);
    p.frames(2);
    for (int step = 0; step < 10; ++step) p.moveMouse(float(dockedX + 60 - 20 * (step + 1)), float(dockedY + 10 + 5 * (step + 1)));
    g_input->mouse->setButton(0, false);
    p.frames(2);
    EXPECT_LT(dialog->getX(), dockedX - 100) << "the docked dialog did not move";
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_viewUserInfo_finished", {}));
    EXPECT_LT(g_zarnOptions->default_sessionInfo_position.x, float(dockedX - 100));
    EXPECT_EQ(g_zarnOptions->default_sessionInfo_dockPosition, 0);
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_disconnect", {}));
    p.frames(50);
}

#include "app/multiplayer/zarnNetworkServer.h"
#include "tests/support/testSupport.h"

// The host's dialog is refilled every time a ping is measured. The row under the mouse stays
// highlighted through each refill (in both lists): a pilot who rests the mouse on a row and
// clicks chooses that row, however many refills came between.
TEST(usersDialog, theRowUnderTheMouseStaysHighlightedThroughRefills) {
    headlessSimulator p((installMultiplayerServices(),
                         "options.multiplayer_serverPort = " + std::to_string(testSupport::freeUdpPort()) +
                             "\noptions.multiplayer_clientPort = " + std::to_string(testSupport::freeUdpPort()) +
                             "\noptions.multiplayer_advertiseServer = 0\n"));
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_createSession", {}));
    ASSERT_TRUE(zarnMultiplayerDialogs::create());
    p.frames(20);
    // Another pilot's program joins on the loopback address; it runs beside the host's frames.
    fakeSessionApplication annApp;
    annApp.pilot = "Ann";
    annApp.onRedraw = [&p] { p.frames(1); };
    zarnNetwork ann(&annApp);
    ann.createClient(0);
    ASSERT_NE(ann.getClient(), nullptr);
    zarnNetworkRemoteServer found;
    found.address = "127.0.0.1";
    found.port = g_zarnNetwork->getServer()->localPort;
    found.isLocal = true;
    ann.getClient()->connectToServer(found, 5000);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            p.frames(1);
            ann.update();
            ann.executeDeferred();
        }
    };
    frames(150);
    ASSERT_EQ(g_zarnNetwork->getServer()->userCount(), 2u);
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_viewUserInfo", {}));
    frames(40);
    auto* users = dynamic_cast<simGuiListBox*>(g_guiManager->getElement("list_users"));
    ASSERT_NE(users, nullptr);
    ASSERT_EQ(users->getTextCount(), 2);
    ASSERT_EQ(users->rows[1].rfind("Ann\n", 0), 0u) << users->rows[1];
    // The mouse rests on Ann's row through two seconds of pings.
    const int rowY = users->getY() + 8 + users->rowHeight() + users->rowHeight() / 2;
    p.moveMouse(float(users->getX() + 40), float(rowY));
    ASSERT_EQ(users->hoverRow, 1);
    frames(200);
    EXPECT_EQ(users->hoverRow, 1) << "the highlight went with a refill";
    p.click();
    EXPECT_EQ(int(users->getValue()), 1) << "the click on the resting mouse's row chose nothing";

    // Ann banned, her address is listed; the mouse resting on it keeps it highlighted too.
    zarnUsersDialog::banSelected();
    frames(100);
    auto* banned = dynamic_cast<simGuiListBox*>(g_guiManager->getElement("list_bannedUsers"));
    ASSERT_NE(banned, nullptr);
    ASSERT_EQ(banned->getTextCount(), 1);
    p.moveMouse(float(banned->getX() + 40), float(banned->getY() + 8 + banned->rowHeight() / 2));
    ASSERT_EQ(banned->hoverRow, 0);
    zarnUsersDialog::refresh();
    EXPECT_EQ(banned->hoverRow, 0) << "the banned list's highlight went with a refill";
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_disconnect", {}));
    frames(50);
}
