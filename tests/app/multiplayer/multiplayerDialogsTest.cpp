// The create-session and sign-in dialogs in the running program: the menu's functions open the
// shipped screen scripts, the handlers move values between the elements and the options, and
// create hosts the session (or reports why it could not and leaves nothing behind).
#include <gtest/gtest.h>

#include "app/core/zarnOptions.h"
#include "app/multiplayer/zarnMultiplayer.h"
#include "app/multiplayer/zarnMultiplayerDialogs.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkMasterClient.h"
#include "tests/support/testSupport.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "engine/core/simOptions.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "platform/net/netPeer.h"
#include "tests/app/core/headlessSimulator.h"
#include "tests/engine/gui/guiChoiceInput.h"

namespace {
// The program with the session list's link on any free port: another program on the computer
// may hold its fixed one.
struct multiplayerProgram : headlessSimulator {
    explicit multiplayerProgram(const std::string& extra = std::string())
        : headlessSimulator((installMultiplayerServices(), zarnNetworkMasterClient::setLocalPort(0), extra)) {}
    ~multiplayerProgram() { zarnNetworkMasterClient::setLocalPort(masterLocalPort); }
    uint16_t masterLocalPort = 9005;
};
simGuiElement* dialogElement(const char* name) { return g_guiManager->getElement(name); }
bool call(const char* function) { return g_scriptManager->callGlobalFunction(function, {}); }
bool logged(const std::string& text) {
    for (int i = 0; i < g_zarnApplication->getMessageCount(); ++i)
        if (g_zarnApplication->getMessage(i)->text.find(text) != std::string::npos) return true;
    return false;
}
// Session ports of a test's own, free when it starts: the server's, and the client's of four
// digits (as the sign-in shows and takes them).
struct sessionPorts {
    int server = testSupport::freeUdpPort();
    int client = testSupport::freeFourDigitUdpPort();
    std::string options() const {
        return "options.multiplayer_serverPort = " + std::to_string(server) +
               "\noptions.multiplayer_clientPort = " + std::to_string(client) +
               "\noptions.multiplayer_advertiseServer = 0\n";
    }
};
}  // namespace

TEST(multiplayerDialogs, createRoundTripsItsOptionsAndHostsTheSession) {
    const sessionPorts ports;
    multiplayerProgram p(ports.options());
    ASSERT_TRUE(p.started());
    g_zarnOptions->multiplayer_maxPilots = 8;
    g_zarnOptions->multiplayer_location = "Asia";
    g_zarnOptions->multiplayer_advertiseServer = false;
    ASSERT_TRUE(call("func_multiplayer_createSession"));
    ASSERT_NE(dialogElement("menu_createMultiplayerSession"), nullptr);
    EXPECT_EQ(int(dialogElement("combo_maxPilots")->getValue()), 6);
    EXPECT_EQ(dialogElement("combo_location")->getText(), "Asia");
    EXPECT_EQ(dialogElement("check_advertiseSession")->getValue(), 0.0f);
    auto* regions = dynamic_cast<simGuiComboBox*>(dialogElement("combo_location"));
    ASSERT_NE(regions, nullptr);
    EXPECT_EQ(regions->getItemCount(), 8);
    dialogElement("edit_sessionName")->setText("Evening flying");
    dialogElement("edit_password")->setText("Se cret");
    dialogElement("combo_maxPilots")->setValue(0);
    dynamic_cast<simGuiComboBox*>(dialogElement("combo_location"))->selectItem("Europe", false);
    ASSERT_TRUE(call("func_createMultiplayerSession_create"));
    EXPECT_EQ(dialogElement("menu_createMultiplayerSession"), nullptr);
    EXPECT_EQ(g_zarnOptions->multiplayer_sessionName, "Evening flying");
    EXPECT_EQ(g_zarnOptions->multiplayer_password, "Se cret");
    EXPECT_EQ(g_zarnOptions->multiplayer_maxPilots, 2);
    EXPECT_EQ(g_zarnOptions->multiplayer_location, "Europe");
    ASSERT_NE(g_zarnNetwork->getServer(), nullptr);
    EXPECT_EQ(g_zarnNetwork->getServer()->localPort, ports.server);
    EXPECT_TRUE(logged("Evening flying"));
    g_zarnNetwork->disconnect();
}

TEST(multiplayerDialogs, createWithTheServerPortTakenReportsAndLeavesNothingBehind) {
    const sessionPorts ports;
    multiplayerProgram p(ports.options());
    ASSERT_TRUE(p.started());
    std::unique_ptr<netPeer> squatter = netCreatePeer();
    ASSERT_TRUE(squatter->startup(4, uint16_t(ports.server)));
    ASSERT_TRUE(call("func_multiplayer_createSession"));
    EXPECT_FALSE(zarnMultiplayerDialogs::create());
    EXPECT_EQ(g_zarnNetwork->getServer(), nullptr);
    EXPECT_EQ(g_zarnNetwork->getClient(), nullptr);
    EXPECT_EQ(g_zarnNetwork->masterClient, nullptr);
    EXPECT_FALSE(logged("Started the session"));
    EXPECT_TRUE(logged("could not be started"));
    squatter->shutdown(0);
}

TEST(multiplayerDialogs, signinShowsTheAutomaticPortAndRefusesOnesOutOfRange) {
    const sessionPorts ports;
    const std::string typedPort = std::to_string(testSupport::freeFourDigitUdpPort());
    multiplayerProgram p(ports.options());
    ASSERT_TRUE(p.started());
    g_zarnOptions->multiplayer_autoSelectPort = true;
    ASSERT_TRUE(call("func_multiplayer_joinSession"));
    ASSERT_NE(dialogElement("menu_multiplayerSignin"), nullptr);
    EXPECT_EQ(dialogElement("edit_customPort")->getText(), "9002");
    EXPECT_FALSE(dialogElement("edit_customPort")->isEnabled());
    dialogElement("check_autoSelectPort")->setValue(0);
    ASSERT_TRUE(call("func_multiplayerSignin_autoSelectPortChanged"));
    EXPECT_EQ(dialogElement("edit_customPort")->getText(), std::to_string(ports.client));
    EXPECT_TRUE(g_zarnOptions->multiplayer_autoSelectPort) << "the box does not change the option";
    struct row {
        const char* typed;
        bool accepted;
    };
    for (row r : {row{"80", false}, row{"12345", false}, row{"abc", false}, row{typedPort.c_str(), true}}) {
        dialogElement("edit_customPort")->setText(r.typed);
        EXPECT_EQ(zarnMultiplayerDialogs::signinAccept(), r.accepted) << r.typed;
    }
    EXPECT_EQ(std::to_string(g_options->multiplayer_clientPort), typedPort);
    EXPECT_EQ(dialogElement("menu_multiplayerSignin"), nullptr);
    // The next sign-in comes back as the pilot left it: the own port, not ticked with 9002.
    EXPECT_FALSE(g_zarnOptions->multiplayer_autoSelectPort);
    g_resources->destroyCollection("menu_joinMultiplayerSession");
    ASSERT_TRUE(call("func_multiplayer_joinSession"));
    EXPECT_EQ(dialogElement("check_autoSelectPort")->getValue(), 0.0f);
    EXPECT_EQ(dialogElement("edit_customPort")->getText(), typedPort);
    EXPECT_TRUE(dialogElement("edit_customPort")->isEnabled());
}

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "app/multiplayer/zarnNetworkMasterClient.h"
#include "tools/netFacilitator/netMasterStandIn.h"

namespace {
// The stand-in master server on a loopback port of its own, served by a thread of its own.
struct masterThread {
    std::unique_ptr<netPeer> peer = netCreatePeer();
    std::unique_ptr<netMasterStandIn> master;
    std::mutex lock;
    std::vector<netMasterStandIn::entry> listed;
    std::atomic<bool> stop{false};
    std::thread thread;
    explicit masterThread(uint16_t port) {
        if (!peer->startup(8, port)) return;
        peer->setMaximumIncomingConnections(8);
        master = std::make_unique<netMasterStandIn>(peer.get());
        thread = std::thread([this] {
            while (!stop) {
                master->serve();
                {
                    std::lock_guard<std::mutex> g(lock);
                    listed = master->entries;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~masterThread() {
        stop = true;
        if (thread.joinable()) thread.join();
        peer->shutdown(0);
    }
    std::vector<netMasterStandIn::entry> entries() {
        std::lock_guard<std::mutex> g(lock);
        return listed;
    }
};
}  // namespace

TEST(multiplayerDialogs, anAdvertisedSessionIsListedOnTheMasterServerWithoutItsPasswordAndLeavesWithIt) {
    const uint16_t masterPort = uint16_t(testSupport::freeUdpPort());
    masterThread stand(masterPort);
    ASSERT_TRUE(stand.master);
    zarnNetworkMasterClient::setMasterPort(masterPort);
    const sessionPorts ports;
    {
        multiplayerProgram p(ports.options() +
                             "options.multiplayer_advertiseServer = 1\noptions.multiplayer_masterServerIp = \"127.0.0.1\"\n");
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_createSession", {}));
        dialogElement("edit_password")->setText("secret");
        dynamic_cast<simGuiComboBox*>(dialogElement("combo_location"))->selectItem("Europe", false);
        ASSERT_TRUE(zarnMultiplayerDialogs::create());
        std::vector<netMasterStandIn::entry> entries;
        for (int i = 0; i < 500 && entries.empty(); ++i) {
            p.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            entries = stand.entries();
        }
        ASSERT_EQ(entries.size(), 1u);
        const zarnMasterMessages::serverRecord& r = entries[0].record;
        EXPECT_EQ(r.address.port, ports.server);
        ASSERT_NE(r.find("Location"), nullptr);
        EXPECT_EQ(r.find("Location")->text, "Europe");
        EXPECT_EQ(r.find("Password Protected")->value, 1);
        EXPECT_EQ(r.find("Password"), nullptr);
        g_zarnNetwork->disconnect();
        for (int i = 0; i < 300 && !entries.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            entries = stand.entries();
        }
        EXPECT_TRUE(entries.empty()) << "the host's end delists it";
    }
    zarnNetworkMasterClient::setMasterPort(9004);
}

#include "app/multiplayer/zarnNetworkClient.h"
#include "app/widgets/vxWidgetServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"

// A session with a password, hosted through the create dialog with the mouse and the keyboard: the
// host's own client answers the password's challenge before the host admits it, and the weather
// the host sends each second waits for that admission instead of being refused as from no user.
TEST(multiplayerDialogs, aHostsWeatherWaitsForItsOwnAdmissionToASessionWithAPassword) {
    multiplayerProgram p(sessionPorts().options());
    ASSERT_TRUE(p.started());
    p.frames(70);   // with the dialog's time below, more than the weather's second since the start
    ASSERT_TRUE(call("func_multiplayer_createSession"));
    p.frames(30);   // the dialog's controls take clicks after their first 250 ms
    auto clickOn = [&](const char* name) {
        simGuiElement* e = dialogElement(name);
        ASSERT_NE(e, nullptr) << name;
        p.moveMouse(float(e->getX() + e->getWidth() / 2), float(e->getY() + e->getHeight() / 2));
        p.click();
    };
    clickOn("edit_password");
    p.frames(15);   // an edit box takes typing 100 ms after it is entered
    for (char c : std::string("secret")) g_input->keyboard->onCharacter(static_cast<unsigned char>(c));
    p.frames(2);
    clickOn("button_create");
    p.frames(60);
    EXPECT_EQ(g_zarnOptions->multiplayer_password, "secret");
    ASSERT_NE(g_zarnNetwork->getServer(), nullptr);
    ASSERT_NE(g_zarnNetwork->getClient(), nullptr);
    EXPECT_NE(g_zarnNetwork->getClient()->getLocalUser(), nullptr) << "the host admitted its own client";
    const std::string log = p.log();
    EXPECT_NE(log.find("Server: A new user has joined the session"), std::string::npos) << log;
    EXPECT_EQ(log.find("not a user of the session"), std::string::npos) << log;
    g_zarnNetwork->disconnect();
}

namespace {
// What a pilot does with the mouse and keyboard in the running program.
void clickInto(multiplayerProgram& p, const char* element) {
    simGuiElement* e = dialogElement(element);
    ASSERT_NE(e, nullptr) << element;
    p.moveMouse(float(e->getX() + e->getWidth() / 2), float(e->getY() + e->getHeight() / 2));
    p.frames(12);  // past the edit boxes' guard time
    p.click();
    p.frames(12);
}
void typeText(multiplayerProgram& p, const std::string& text) {
    for (char c : text) {
        guiTest::typeText(std::string(1, c));
        p.frames(1);
    }
}
void pressEnter(multiplayerProgram& p) {
    p.key(13, 1);
    p.frames(1);
    p.key(13, 0);
    p.frames(2);
}
std::vector<std::string> chatLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < g_zarnApplication->getMessageCount(); ++i)
        if (g_zarnApplication->getMessage(i)->type == 2) lines.push_back(g_zarnApplication->getMessage(i)->text);
    return lines;
}
}  // namespace

// The message bar is open and the pilot has just chatted in it: what is then typed into the
// sign-in and create dialogs' boxes (pilot name, port, session password) stays in those boxes
// and never becomes a chat line; the chat line still takes what is typed into it afterwards.
TEST(multiplayerDialogs, textTypedIntoTheDialogsNeverBecomesAChatLine) {
    installWidgetServices();  // the program's message bar, as the program installs it
    multiplayerProgram p(sessionPorts().options() + "options.default_showMessageBar = 1\n"
                                              "options.multiplayer_autoSelectPort = 0\n");
    ASSERT_TRUE(p.started());
    p.frames(20);
    ASSERT_NE(dialogElement("vxMessageBar_editBox"), nullptr);
    clickInto(p, "vxMessageBar_editBox");
    typeText(p, "hello");
    pressEnter(p);
    ASSERT_EQ(chatLines(), std::vector<std::string>{"hello"});

    ASSERT_TRUE(call("func_multiplayer_joinSession"));
    p.frames(5);
    clickInto(p, "edit_pilotName");
    dialogElement("edit_pilotName")->setText("");
    typeText(p, "Zed");
    clickInto(p, "edit_customPort");
    typeText(p, "4711");
    clickInto(p, "edit_pilotName");
    EXPECT_NE(dialogElement("edit_pilotName")->getText().find("Zed"), std::string::npos);
    EXPECT_NE(dialogElement("edit_customPort")->getText().find("4711"), std::string::npos);
    g_resources->destroyCollection("menu_multiplayerSignin");
    p.frames(5);

    ASSERT_TRUE(call("func_multiplayer_createSession"));
    p.frames(5);
    clickInto(p, "edit_password");
    typeText(p, "topsecret");
    clickInto(p, "edit_sessionName");
    EXPECT_NE(dialogElement("edit_password")->getText().find("topsecret"), std::string::npos);
    g_resources->destroyCollection("menu_createMultiplayerSession");
    p.frames(5);

    for (const std::string& line : chatLines())
        for (const char* typed : {"Zed", "4711", "topsecret"})
            EXPECT_EQ(line.find(typed), std::string::npos) << "chat line \"" << line << "\" holds " << typed;
    // The chat line itself still works.
    clickInto(p, "vxMessageBar_editBox");
    typeText(p, "again");
    pressEnter(p);
    EXPECT_EQ(chatLines(), (std::vector<std::string>{"hello", "again"}));
}

#include "engine/render/simDrawTrace.h"

// The session password typed into the create dialog with the mouse and the keyboard is drawn as
// one star a character and never as typed, in no frame; the session is still hosted with it.
TEST(multiplayerDialogs, thePasswordTypedIntoTheCreateDialogIsShownAsStars) {
    const std::string password = "Kestrel 42";
    multiplayerProgram p("options.multiplayer_serverPort = " + std::to_string(testSupport::freeUdpPort()) +
                         "\noptions.multiplayer_clientPort = " + std::to_string(testSupport::freeUdpPort()) +
                         "\noptions.multiplayer_advertiseServer = 0\n");
    ASSERT_TRUE(p.started());
    simDrawTrace trace;
    {
        simDrawTraceScope scope(trace);
        ASSERT_TRUE(call("func_multiplayer_createSession"));
        p.frames(30);
        clickInto(p, "edit_password");
        dialogElement("edit_password")->setText("");
        typeText(p, password);
        p.frames(5);
        clickInto(p, "edit_sessionName");
        p.frames(5);
        clickInto(p, "button_create");
        p.frames(30);
    }
    bool starsDrawn = false;
    for (const simDrawTrace::item& i : trace.items) {
        if (i.what != simDrawTrace::text) continue;
        EXPECT_EQ(i.content.find("Kestrel"), std::string::npos) << i.owner << " drew \"" << i.content << "\"";
        starsDrawn = starsDrawn || (i.owner == "edit_password" && i.content == std::string(password.size(), '*'));
    }
    EXPECT_TRUE(starsDrawn) << "the box drew one star a character";
    EXPECT_EQ(dialogElement("menu_createMultiplayerSession"), nullptr);
    EXPECT_EQ(g_zarnOptions->multiplayer_password, password);
    ASSERT_NE(g_zarnNetwork->getServer(), nullptr);
    EXPECT_EQ(g_zarnNetwork->getServer()->password, password);
    g_zarnNetwork->disconnect();
}

// A pilot who chose his own port opens the sign-in on it: the box takes digits only and holds the
// port to 1000..9999, as it does after the automatic port's box is unticked.
TEST(multiplayerDialogs, theOwnPortBoxTakesDigitsOnly) {
    multiplayerProgram p(sessionPorts().options() + "options.multiplayer_autoSelectPort = 0\n");
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(call("func_multiplayer_joinSession"));
    p.frames(30);
    ASSERT_TRUE(dialogElement("edit_customPort")->isEnabled());
    clickInto(p, "edit_customPort");
    typeText(p, "47x1y1");
    clickInto(p, "edit_pilotName");
    EXPECT_EQ(dialogElement("edit_customPort")->getText(), "4711");
    clickInto(p, "edit_customPort");
    typeText(p, "80");
    clickInto(p, "edit_pilotName");
    EXPECT_EQ(dialogElement("edit_customPort")->getText(), "1000");
}
