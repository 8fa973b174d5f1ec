// The join-session dialog in the running program: the search of the sign-in's accept, the tree
// by region, row texts, details, the version check and the password prompt.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <random>

#include "app/core/zarnOptions.h"
#include "app/multiplayer/zarnJoinSessionDialog.h"
#include "app/multiplayer/zarnMultiplayer.h"
#include "app/multiplayer/zarnMultiplayerDialogs.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkMasterClient.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/render/simDrawTrace.h"
#include "tests/app/core/headlessSimulator.h"
#include "app/core/zarnApplication.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "engine/core/simResources.h"
#include "engine/network/simNetworkServer.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "platform/gfx/gfxDevice.h"
#include "tests/app/multiplayer/sessionWorld.h"

namespace {
// A UDP port that the sign-in's box takes (1000 to 9999) and that is free on the loopback
// address when chosen, drawn at random so that programs started side by side take different ones.
int freeSignInPort() {
    static std::minstd_rand draws(static_cast<uint32_t>(::getpid()) ^ static_cast<uint32_t>(std::random_device()()));
    std::uniform_int_distribution<int> ports(zarnMultiplayerDialogs::minimumPort + 100, zarnMultiplayerDialogs::maximumPort);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = ports(draws);
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) break;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (free) return port;
    }
    return zarnMultiplayerDialogs::maximumPort;
}

// The ports of one joining program, free when it starts: the tests of this file run side by side
// with other programs, and one of them holds its client port on purpose.
struct joinPorts {
    int master = testSupport::freeUdpPort(), masterLocal = testSupport::freeUdpPort(),
        server = testSupport::freeUdpPort(), client = freeSignInPort();
    std::string clientText() const { return std::to_string(client); }
};

struct joinProgram : headlessSimulator {
    explicit joinProgram(const joinPorts& chosen = joinPorts())
        : headlessSimulator((installMultiplayerServices(), zarnNetworkMasterClient::setMasterPort(chosen.master),
                             zarnNetworkMasterClient::setLocalPort(chosen.masterLocal),
                             "options.multiplayer_masterServerIp = \"127.0.0.1\"\noptions.multiplayer_serverPort = " +
                                 std::to_string(chosen.server) + "\noptions.multiplayer_clientPort = " +
                                 chosen.clientText() + "\noptions.multiplayer_autoSelectPort = 0\n")),
          ports(chosen) {}
    ~joinProgram() {
        zarnNetworkMasterClient::setMasterPort(9004);
        zarnNetworkMasterClient::setLocalPort(9005);
    }
    joinPorts ports;
};
// A session hosted by another pilot's program in this process, on the loopback address at the
// joining program's server port; it runs whenever the joining program presents a frame (through
// the search's and the join's waits too), as another program on the computer runs beside it.
struct passwordHost {
    fakeSessionApplication app;
    std::unique_ptr<zarnNetwork> net = std::make_unique<zarnNetwork>(&app);
    passwordHost(uint16_t port, const std::string& password, int maxUsers = 8) {
        app.pilot = "Host";
        zarnSessionSettings s;
        s.port = port;
        s.sessionName = "Evening flying";
        s.password = password;
        s.maxUsers = maxUsers;
        net->hostSession(s, 0, 3000);
        g_graphics->renderer->getDevice()->presentWatcher = [this] { run(); };
    }
    ~passwordHost() { g_graphics->renderer->getDevice()->presentWatcher = nullptr; }
    void run() {
        net->update();
        net->executeDeferred();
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
    el("edit_customPort")->setText(p.ports.clientText());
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
    // A protected one asks for the password once its host has asked for it.
    passwordHost host(uint16_t(p.ports.server), "Kestrel 42");
    list[0]->address = "127.0.0.1";
    list[0]->port = p.ports.server;
    list[0]->info.passwordProtected = true;
    tree()->setSelectedItem(root->getChild(0)->getChild(0), false, true);
    zarnJoinSessionDialog::join();
    for (int i = 0; i < 200 && !el("menu_multiplayerPassword"); ++i) p.frames(1);
    EXPECT_NE(el("menu_multiplayerPassword"), nullptr);
    // The password typed into the prompt is drawn as stars only; the box holds what was typed.
    simDrawTrace trace;
    {
        simDrawTraceScope scope(trace);
        p.frames(30);
        simGuiElement* box = el("edit_password");
        ASSERT_NE(box, nullptr);
        p.moveMouse(float(box->getX() + box->getWidth() / 2), float(box->getY() + box->getHeight() / 2));
        p.frames(12);
        p.click();
        p.frames(12);
        for (char c : std::string("Kestrel 42")) {
            simInputEvent typed;
            typed.type = simInputEvent::character;
            typed.code = static_cast<unsigned char>(c);
            g_input->postEvent(typed);
            p.frames(1);
        }
        p.frames(5);
    }
    bool starsDrawn = false;
    for (const simDrawTrace::item& i : trace.items) {
        if (i.what != simDrawTrace::text) continue;
        EXPECT_EQ(i.content.find("Kestrel"), std::string::npos) << i.owner << " drew \"" << i.content << "\"";
        starsDrawn = starsDrawn || (i.owner == "edit_password" && i.content == "**********");
    }
    EXPECT_TRUE(starsDrawn) << "the prompt's box drew one star a character";
    auto* passwordBox = dynamic_cast<simGuiEditBox*>(el("edit_password"));
    ASSERT_NE(passwordBox, nullptr);
    EXPECT_EQ(passwordBox->buffer, "Kestrel 42") << "the box, still editing, holds what was typed";
    g_scriptManager->callGlobalFunction("func_multiplayerPassword_cancel", {});
    EXPECT_EQ(el("menu_multiplayerPassword"), nullptr);
}

// The password typed right after the click into the prompt's box reaches the box whole: typed
// on the keyboard (each key down, its character, up) at once after the click, as a slow frame
// delivers the click and the keys together, and one key a frame of 10 ms, as fast fingers on
// fast frames do.
namespace {
// The session's row in the join dialog's local branch, chosen as a click on it does.
bool chooseSession(const std::string& name) {
    if (!tree()) return false;
    simGuiTreeViewBoxItem* local = tree()->root->getChild(0);
    for (int i = 0; local && i < local->getChildCount(); ++i)
        if (local->getChild(i)->text.rfind(name, 0) == 0) {
            tree()->setSelectedItem(local->getChild(i), false, true);
            return true;
        }
    return false;
}

// The pilot opens the join dialog on the program's own port, signs in and chooses the passworded
// host's session, which the search finds on the local network.
bool signInAndChooseTheSession(joinProgram& p) {
    if (!g_scriptManager->callGlobalFunction("func_multiplayer_joinSession", {})) return false;
    el("edit_customPort")->setText(p.ports.clientText());
    if (!zarnMultiplayerDialogs::signinAccept()) return false;
    p.frames(10);
    return chooseSession("Evening flying");
}

}  // namespace

TEST(joinSessionDialog, thePasswordTypedRightAfterTheClickReachesThePromptWhole) {
    joinProgram p;
    ASSERT_TRUE(p.started());
    // A protected session on the local network: the prompt opens once its host asks.
    passwordHost host(uint16_t(p.ports.server), "Kestrel");
    ASSERT_NE(host.net->getServer(), nullptr);
    ASSERT_TRUE(signInAndChooseTheSession(p)) << "the search found the session";
    const struct {
        const char* pace;
        int framesBetweenKeys;
    } paces[] = {{"all in the frame of the click", 0}, {"a key a frame", 1}};
    for (const auto& pace : paces) {
        zarnJoinSessionDialog::join();
        for (int i = 0; i < 200 && !el("menu_multiplayerPassword"); ++i) p.frames(1);
        ASSERT_NE(el("menu_multiplayerPassword"), nullptr) << pace.pace;
        p.frames(30);
        auto* box = dynamic_cast<simGuiEditBox*>(el("edit_password"));
        ASSERT_NE(box, nullptr);
        p.moveMouse(float(box->getX() + box->getWidth() / 2), float(box->getY() + box->getHeight() / 2));
        p.frames(12);
        g_input->mouse->setButton(0, true);
        p.frames(2);
        g_input->mouse->setButton(0, false);
        for (char c : std::string("Kestrel")) {
            const int key = std::toupper(static_cast<unsigned char>(c));
            g_input->keyboard->onKey(key, true);
            g_input->keyboard->onCharacter(static_cast<unsigned char>(c));
            g_input->keyboard->onKey(key, false);
            p.frames(pace.framesBetweenKeys);
        }
        p.frames(5);
        EXPECT_EQ(box->getState(), simGuiEditBox::editing) << pace.pace;
        EXPECT_EQ(box->buffer, "Kestrel") << pace.pace;
        g_scriptManager->callGlobalFunction("func_multiplayerPassword_cancel", {});
        p.frames(5);
        EXPECT_EQ(el("menu_multiplayerPassword"), nullptr);
    }
}

#include "app/multiplayer/zarnNetworkClient.h"
#include "engine/gui/simGuiProgressBar.h"
#include "tests/app/core/frameCapture.h"

namespace {
// The frames that reached the screen while a wait's progress bar was up: the first one, one
// near the middle of the wait, and how many there were.
struct waitPictures {
    int presented = 0;
    frameCapture::picture first, middle;
    float middleValue = -1;
    int barX = 0, barY = 0, barW = 0, barH = 0;
    int boxRight = 0;  // the notice box's right edge
};

waitPictures watchWait(const char* barName, const std::function<void()>& wait) {
    waitPictures w;
    gfxDevice* device = g_graphics->renderer->getDevice();
    device->presentWatcher = [&w, barName] {
        auto* bar = dynamic_cast<simGuiProgressBar*>(el(barName));
        if (!bar) return;
        ++w.presented;
        const float value = bar->getValue();
        if (w.presented == 1) {
            w.first = frameCapture::lastFrame();
            w.barX = bar->getX();
            w.barY = bar->getY();
            w.barW = bar->getWidth();
            w.barH = bar->getHeight();
            if (simGuiElement* box = bar->getParent()) w.boxRight = box->getX() + box->getWidth();
        } else if (value >= 0.3f && value <= 0.7f && w.middleValue < 0) {
            w.middle = frameCapture::lastFrame();
            w.middleValue = value;
        }
    };
    wait();
    device->presentWatcher = nullptr;
    return w;
}

// How different two columns of the bar are (the summed colour difference down the bar's middle
// rows), at fractions of its width.
int columnDifference(const frameCapture::picture& p, const waitPictures& w, float a, float b) {
    int diff = 0;
    const int xa = w.barX + int(a * float(w.barW)), xb = w.barX + int(b * float(w.barW));
    for (int y = w.barY + w.barH / 4; y < w.barY + 3 * w.barH / 4; ++y)
        for (int c = 0; c < 3; ++c) diff += std::abs(int(p.at(xa, y)[c]) - int(p.at(xb, y)[c]));
    return diff;
}

// How many pixels of the notice's box (above the bar) differ between two pictures.
int boxPixelsChanged(const frameCapture::picture& a, const frameCapture::picture& b, const waitPictures& w) {
    int changed = 0;
    for (int y = std::max(0, w.barY - 110); y < w.barY; ++y)
        for (int x = std::max(0, w.barX); x < std::min(a.width, w.barX + w.barW); ++x)
            if (std::abs(int(a.at(x, y)[0]) - int(b.at(x, y)[0])) + std::abs(int(a.at(x, y)[1]) - int(b.at(x, y)[1])) +
                    std::abs(int(a.at(x, y)[2]) - int(b.at(x, y)[2])) > 30)
                ++changed;
    return changed;
}

void expectNoticeAndAdvancingBar(const waitPictures& w, const frameCapture::picture& before, const char* name) {
    SCOPED_TRACE(name);
    ASSERT_GT(w.presented, 5) << "the wait's frames did not reach the screen";
    ASSERT_FALSE(w.first.rgb.empty());
    ASSERT_FALSE(w.middle.rgb.empty()) << "no frame near the middle of the wait was shown";
    frameCapture::keep(w.first, std::string(name) + "_first");
    frameCapture::keep(w.middle, std::string(name) + "_middle");
    ASSERT_GE(w.barX, 0);
    ASSERT_LE(w.barX + w.barW, w.first.width);
    ASSERT_LE(w.barY + w.barH, w.first.height);
    EXPECT_LE(w.barX + w.barW, w.boxRight - 5) << "the bar stands inside its notice";
    // The notice stands where the flight view was: its box and text cover the area above the bar.
    EXPECT_GT(boxPixelsChanged(before, w.first, w), w.barW * 20) << "the notice is not in the shown frame";
    // At the start the bar is empty: its two ends look alike. Halfway its left end is filled and
    // its right end not yet.
    EXPECT_LT(columnDifference(w.first, w, 0.15f, 0.85f), 40 * w.barH);
    EXPECT_GT(columnDifference(w.middle, w, 0.15f, 0.85f), 40 * w.barH) << "bar at " << w.middleValue;
}
}  // namespace

// The search of the sign-in's accept and a join that waits for its host both keep the window
// showing: their notices and progress bars reach the screen, and the bars advance.
TEST(joinSessionDialog, theSearchAndTheJoinShowTheirNoticeAndBarOnScreen) {
    joinProgram p;
    ASSERT_TRUE(p.started());
    p.frames(10);
    const frameCapture::picture before = frameCapture::lastFrame();
    ASSERT_FALSE(before.rgb.empty());
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_joinSession", {}));
    el("edit_customPort")->setText(p.ports.clientText());
    waitPictures search =
        watchWait("session_search_progress", [] { ASSERT_TRUE(zarnMultiplayerDialogs::signinAccept()); });
    expectNoticeAndAdvancingBar(search, before, "search");
    p.frames(10);

    // From the Join dialog, a session whose host does not answer: the join waits its whole time.
    ASSERT_NE(g_zarnNetwork->getClient(), nullptr);
    zarnNetworkRemoteServer silent;
    silent.address = "127.0.0.1";
    silent.port = uint16_t(testSupport::freeUdpPort());
    silent.isLocal = true;
    const frameCapture::picture beforeJoin = frameCapture::lastFrame();
    waitPictures join =
        watchWait("session_join_progress", [&] { g_zarnNetwork->getClient()->connectToServer(silent, 5000); });
    expectNoticeAndAdvancingBar(join, beforeJoin, "join");
}

#include <sstream>

#include "app/core/zarnOptions.h"
#include "engine/render/simFont.h"
#include "platform/net/netPeer.h"

namespace {
int shownWidth(const char* fontName, const std::string& text) {
    simFont* font = g_guiManager->getFont(fontName);
    if (!font) return 1 << 20;
    gfxRect r;
    font->getTextRect(text, -1, r);
    return int(r.right - r.left);
}
}  // namespace

// The port the sign-in chose is taken: the advice is said where it fits. The list's row is short
// enough for the tree (beside its icon and indent), each line of the message log for the message
// bar at its default width (inside its frame and scroll strip), and the details beside the list
// hold the whole advice in lines of their width.
TEST(joinSessionDialog, thePortAdviceFitsWhereItIsShown) {
    joinProgram p;
    ASSERT_TRUE(p.started());
    std::unique_ptr<netPeer> squatter = netCreatePeer();
    ASSERT_TRUE(squatter->startup(4, uint16_t(p.ports.client)));
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_joinSession", {}));
    el("edit_customPort")->setText(p.ports.clientText());
    ASSERT_TRUE(zarnMultiplayerDialogs::signinAccept());
    squatter->shutdown(0);
    p.frames(10);
    frameCapture::keep(frameCapture::lastFrame(), "port_advice");
    ASSERT_NE(tree(), nullptr);
    const std::string row = tree()->root->getChild(0)->getChild(0)->text;
    EXPECT_EQ(row, "The port " + p.ports.clientText() + " could not be opened");
    const int treeIndent = 2 * (tree()->iconSize + 8);
    EXPECT_LT(shownWidth("simGuiFontId_main", row) + treeIndent, el("tree_sessionsFound")->getWidth()) << row;
    ASSERT_EQ(g_zarnOptions->default_messageBar_size.x, 800.0f) << "the message bar's default width";
    const float barText = g_zarnOptions->default_messageBar_size.x - 30;
    int adviceLines = 0;
    for (int i = 0; i < g_zarnApplication->getMessageCount(); ++i) {
        const simMessageLogEntry* m = g_zarnApplication->getMessage(i);
        if (m->text.find(p.ports.clientText()) == std::string::npos && m->text.find("Choose the port") == std::string::npos) continue;
        ++adviceLines;
        EXPECT_LT(shownWidth("simGuiFontId_small", m->text), barText) << m->text;
    }
    EXPECT_EQ(adviceLines, 2);
    const std::string details = el("label_sessionDetails")->getText();
    EXPECT_NE(details.find("Choose the port automatically"), std::string::npos) << details;
    std::istringstream lines(details);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(shownWidth("simGuiFontId_main", line), el("label_sessionDetails")->getWidth()) << line;
}


namespace {
// Texts of the message boxes open now.
std::vector<std::string> warningTexts() {
    std::vector<std::string> out;
    for (simGuiElement* e : g_guiManager->getDrawList())
        if (!e->isQueued() && e->getText() == zarnApplication::getText("multiplayer_incorrectPassword"))
            out.push_back(e->getText());
    return out;
}

// The pilot presses Join on the chosen session and waits until its host asks for the password.
bool joinAndAwaitThePrompt(joinProgram& p) {
    zarnJoinSessionDialog::join();
    for (int i = 0; i < 200 && !el("edit_password"); ++i) p.frames(1);
    return el("edit_password") != nullptr;
}
}  // namespace

// A wrong password typed at the prompt: the host refuses it, and the pilot sees the warning box
// that says so (the join dialog stays for another try); the right one then joins. A banned
// pilot is refused before he is asked for the password.
TEST(joinSessionDialog, aWrongPasswordShowsItsWarningAndABannedPilotIsNotAskedForOne) {
    joinProgram p;
    ASSERT_TRUE(p.started());
    passwordHost host(uint16_t(p.ports.server), "Kestrel");
    ASSERT_NE(host.net->getServer(), nullptr);
    ASSERT_TRUE(signInAndChooseTheSession(p)) << "the search found the session";
    ASSERT_TRUE(joinAndAwaitThePrompt(p)) << "the session asks for its password";
    el("edit_password")->setText("kestrel");
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayerPassword_join", {}));
    for (int i = 0; i < 200 && warningTexts().empty(); ++i) p.frames(1);
    EXPECT_EQ(warningTexts().size(), 1u) << "the refusal is shown in its warning box";
    EXPECT_NE(el("menu_joinMultiplayerSession"), nullptr) << "the join dialog stays for another try";
    EXPECT_EQ(host.net->getServer()->userCount(), 1u);
    g_resources->destroyCollection("currentWarningCollection");
    p.frames(2);

    ASSERT_TRUE(chooseSession("Evening flying"));
    ASSERT_TRUE(joinAndAwaitThePrompt(p));
    el("edit_password")->setText("Kestrel");
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayerPassword_join", {}));
    for (int i = 0; i < 200 && host.net->getServer()->userCount() < 2; ++i) p.frames(1);
    EXPECT_EQ(host.net->getServer()->userCount(), 2u);
    EXPECT_TRUE(warningTexts().empty());

    // Banned, the pilot tries again: the host's refusal comes first, and he is never asked for
    // the password of a session that will not have him.
    ASSERT_NE(g_zarnNetwork->getClient(), nullptr);
    host.net->getServer()->banUser(g_zarnNetwork->getClient()->getExternalAddress());
    for (int i = 0; i < 100 && g_zarnNetwork->getClient(); ++i) p.frames(1);
    ASSERT_EQ(g_zarnNetwork->getClient(), nullptr);
    const int firstMessage = g_zarnApplication->getMessageCount();
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_joinSession", {}));
    el("edit_customPort")->setText(p.ports.clientText());
    ASSERT_TRUE(zarnMultiplayerDialogs::signinAccept());
    p.frames(10);
    ASSERT_TRUE(chooseSession("Evening flying"));
    zarnJoinSessionDialog::join();
    bool asked = false, told = false;
    for (int i = 0; i < 200 && !told; ++i) {
        p.frames(1);
        asked = asked || el("edit_password") != nullptr;
        for (int m = firstMessage; m < g_zarnApplication->getMessageCount(); ++m)
            told = told || g_zarnApplication->getMessage(m)->text == simNetworkServer::bannedText;
    }
    EXPECT_TRUE(told) << "the banned pilot is told so";
    EXPECT_FALSE(asked) << "the banned pilot was asked for the password";
    EXPECT_EQ(host.net->getServer()->userCount(), 1u);
}

// A protected session that is full says so when the pilot joins: he is told it is full and never
// asked for a password that could not get him in.
TEST(joinSessionDialog, AFullProtectedSessionIsRefusedBeforeThePasswordIsAsked) {
    joinProgram p;
    ASSERT_TRUE(p.started());
    // The host's own pilot fills the only place.
    passwordHost host(uint16_t(p.ports.server), "Kestrel", 1);
    ASSERT_NE(host.net->getServer(), nullptr);
    for (int i = 0; i < 200 && host.net->getServer()->userCount() < 1; ++i) p.frames(1);
    ASSERT_EQ(host.net->getServer()->userCount(), 1u);
    const int firstMessage = g_zarnApplication->getMessageCount();
    ASSERT_TRUE(signInAndChooseTheSession(p)) << "the search found the session";
    zarnJoinSessionDialog::join();
    bool asked = false, told = false;
    const std::string fullLine = std::string("You have been disconnected because: ") + simNetworkServer::fullText;
    for (int i = 0; i < 200 && !told; ++i) {
        p.frames(1);
        asked = asked || el("edit_password") != nullptr;
        for (int m = firstMessage; m < g_zarnApplication->getMessageCount(); ++m)
            told = told || g_zarnApplication->getMessage(m)->text == fullLine;
    }
    EXPECT_TRUE(told) << "the pilot is told the session is full";
    EXPECT_FALSE(asked) << "the pilot was asked for the password of a full session";
    EXPECT_EQ(host.net->getServer()->userCount(), 1u);
}

// A pilot who takes his time over the password: the host has let the waiting connection go
// meanwhile, and the password he then confirms still takes him into the session, with no
// warning shown for a password he had not yet given.
TEST(joinSessionDialog, APasswordTypedSlowlyStillJoins) {
    joinProgram p;
    ASSERT_TRUE(p.started());
    passwordHost host(uint16_t(p.ports.server), "Kestrel");
    ASSERT_NE(host.net->getServer(), nullptr);
    ASSERT_TRUE(signInAndChooseTheSession(p)) << "the search found the session";
    ASSERT_TRUE(joinAndAwaitThePrompt(p)) << "the session asks for its password";
    // Longer than the host keeps a connection that has not proved the password.
    p.frames(int(2 * simNetworkServer::admissionTimeoutMs / 10));
    EXPECT_TRUE(warningTexts().empty());
    ASSERT_NE(el("edit_password"), nullptr) << "the prompt waits for the pilot";
    el("edit_password")->setText("Kestrel");
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayerPassword_join", {}));
    for (int i = 0; i < 300 && el("menu_joinMultiplayerSession"); ++i) p.frames(1);
    EXPECT_EQ(host.net->getServer()->userCount(), 2u);
    EXPECT_TRUE(warningTexts().empty());
    EXPECT_EQ(el("menu_joinMultiplayerSession"), nullptr) << "the join dialog closes once the host has the pilot";
}

// The pilot confirms the password at the very moment the host gives up waiting for it: the
// host's wait for the connection that asked for it runs out in the same update that brings the
// answer, so the host closes the connection (without a word) and never reads the answer. The
// password the pilot confirmed still takes him into the session, with no warning shown.
TEST(joinSessionDialog, APasswordThatMeetsTheHostsTimeOutStillJoins) {
    joinProgram p;
    ASSERT_TRUE(p.started());
    passwordHost host(uint16_t(p.ports.server), "Kestrel");
    ASSERT_NE(host.net->getServer(), nullptr);
    ASSERT_TRUE(signInAndChooseTheSession(p)) << "the search found the session";
    ASSERT_TRUE(joinAndAwaitThePrompt(p)) << "the session asks for its password";
    // The host's program stands still while the pilot types: when it runs again, the connection
    // has waited longer than the host keeps one, and the answer is there.
    gfxDevice* device = g_graphics->renderer->getDevice();
    device->presentWatcher = nullptr;
    p.frames(int(simNetworkServer::admissionTimeoutMs / 10) + 1);
    el("edit_password")->setText("Kestrel");
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayerPassword_join", {}));
    p.frames(1);
    const std::string closedLine = "a connection that did not join in time was closed";
    ASSERT_EQ(p.log().find(closedLine), std::string::npos);
    host.run();
    EXPECT_NE(p.log().find(closedLine), std::string::npos) << "the host closed the waiting connection";
    device->presentWatcher = [&host] { host.run(); };
    for (int i = 0; i < 300 && el("menu_joinMultiplayerSession"); ++i) p.frames(1);
    EXPECT_EQ(host.net->getServer()->userCount(), 2u) << "the confirmed password did not take the pilot in";
    EXPECT_TRUE(warningTexts().empty());
    EXPECT_EQ(el("menu_joinMultiplayerSession"), nullptr) << "the join dialog closes once the host has the pilot";
}

#include "engine/network/simNetwork.h"
#include "platform/net/netMemoryNetwork.h"
#include "tools/netFacilitator/netMasterStandIn.h"

namespace {
// The in-memory network for the programs of one test, installed before the joining program
// starts and after it has gone.
struct memoryNetwork {
    netMemoryNetwork net;
    memoryNetwork() { netMemoryNetwork::install(&net); }
    ~memoryNetwork() { netMemoryNetwork::install(nullptr); }
};

// A protected session listed on the master server, hosted behind a router that lets in no
// connection the host did not open itself (the direct way in fails; the host connects back to a
// joiner when the master server asks it to): the host's program, the stand-in master server and
// the facilitator on 127.0.0.1 of the in-memory network. They run whenever the joining program
// presents a frame, the join's waits included.
struct listedPasswordHost {
    std::unique_ptr<netPeer> masterPeer, facilitator;
    std::unique_ptr<netMasterStandIn> master;
    fakeSessionApplication app;
    std::unique_ptr<zarnNetwork> net;
    listedPasswordHost(netMemoryNetwork& network, const std::string& password) {
        network.setNextPeerAddress("127.0.0.1");
        masterPeer = network.createPeer();
        masterPeer->startup(32, zarnNetworkMasterClient::masterPort());
        masterPeer->setMaximumIncomingConnections(32);
        master = std::make_unique<netMasterStandIn>(masterPeer.get());
        facilitator = network.createPeer();
        facilitator->startup(8, simNetwork::facilitatorPort());
        facilitator->setMaximumIncomingConnections(8);
        net = std::make_unique<zarnNetwork>(&app);
        app.pilot = "Host";
        zarnSessionSettings s;
        s.port = uint16_t(testSupport::freeUdpPort());
        s.sessionName = "Evening flying";
        s.password = password;
        s.advertise = true;
        net->hostSession(s, 0, 3000);
        if (net->getServer()) network.closeToIncoming(netAddress::make("127.0.0.1", net->getServer()->localPort));
        g_graphics->renderer->getDevice()->presentWatcher = [this] { run(); };
    }
    ~listedPasswordHost() { g_graphics->renderer->getDevice()->presentWatcher = nullptr; }
    void run() {
        master->serve();
        netPacket ignored;
        while (facilitator->receive(ignored)) {
        }
        net->update();
        net->executeDeferred();
    }
};

// The session's row in the join dialog's internet branch (under its region), chosen as a click
// on it does.
bool chooseInternetSession(const std::string& name) {
    if (!tree() || tree()->root->getChildCount() < 2) return false;
    simGuiTreeViewBoxItem* internet = tree()->root->getChild(1);
    for (int r = 0; r < internet->getChildCount(); ++r)
        for (int i = 0; i < internet->getChild(r)->getChildCount(); ++i)
            if (internet->getChild(r)->getChild(i)->text.rfind(name, 0) == 0) {
                tree()->setSelectedItem(internet->getChild(r)->getChild(i), false, true);
                return true;
            }
    return false;
}
}  // namespace

// An internet session found through the master server and joined with the host connecting back:
// the first password the pilot types is wrong and refused; the join dialog stays, and his second
// try, with the right one, joins as the first try would have (the host is asked through the
// master server again). Once in the session, the program lets its master-server link go.
TEST(joinSessionDialog, ARetryAfterAWrongPasswordJoinsAListedSessionTheWayTheFirstTryWent) {
    memoryNetwork network;
    joinProgram p;
    ASSERT_TRUE(p.started());
    listedPasswordHost host(network.net, "Kestrel");
    ASSERT_NE(host.net->getServer(), nullptr);
    network.net.setNextPeerAddress("127.0.0.9");
    for (int i = 0; i < 100 && host.master->entries.empty(); ++i) p.frames(5);
    ASSERT_EQ(host.master->entries.size(), 1u) << "the session is listed";
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_joinSession", {}));
    el("edit_customPort")->setText(p.ports.clientText());
    ASSERT_TRUE(zarnMultiplayerDialogs::signinAccept());
    p.frames(10);
    const struct {
        const char* typed;
        bool joins;
    } tries[] = {{"kestrel", false}, {"Kestrel", true}};
    for (const auto& attempt : tries) {
        SCOPED_TRACE(attempt.typed);
        ASSERT_TRUE(chooseInternetSession("Evening flying")) << "the session is listed in the internet branch";
        zarnJoinSessionDialog::join();
        ASSERT_NE(el("edit_password"), nullptr) << "an internet session asks for its password first";
        el("edit_password")->setText(attempt.typed);
        const int firstMessage = g_zarnApplication->getMessageCount();
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayerPassword_join", {}));
        for (int i = 0; i < 300 && warningTexts().empty() && el("menu_joinMultiplayerSession"); ++i) p.frames(1);
        for (int m = firstMessage; m < g_zarnApplication->getMessageCount(); ++m)
            EXPECT_NE(g_zarnApplication->getMessage(m)->text,
                      zarnApplication::getText("gui_multiplayer_problemConnectingTryAgainLater"))
                << "the join found no way to the host";
        if (!attempt.joins) {
            EXPECT_EQ(warningTexts().size(), 1u) << "the refusal is shown in its warning box";
            EXPECT_NE(el("menu_joinMultiplayerSession"), nullptr) << "the join dialog stays for another try";
            EXPECT_EQ(host.net->getServer()->userCount(), 1u);
            g_resources->destroyCollection("currentWarningCollection");
            p.frames(2);
            continue;
        }
        EXPECT_TRUE(warningTexts().empty());
        EXPECT_EQ(host.net->getServer()->userCount(), 2u) << "the right password did not take the pilot in";
        EXPECT_EQ(el("menu_joinMultiplayerSession"), nullptr) << "the join dialog closes once the host has the pilot";
        EXPECT_EQ(g_zarnNetwork->masterClient, nullptr) << "in the session, the master-server link is let go";
    }
}
