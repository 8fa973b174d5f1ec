/*
 * Runs a host and its joiners in one process, with time moving only when a test says so.
 * sessionWorld owns the clock, the network and the programs, and installs the first two for the
 * whole process, so only one world can be in use at a time. Each program's zarnNetwork calls its
 * fakeSessionApplication, which answers from plain fields and records what it was told for the
 * test to read. Call host() before join(), because joiners need the port it stores, and then run()
 * to let messages travel.
 */
#pragma once
// Programs playing one session inside the test: each a zarnNetwork with a fake application of
// its own, on the in-memory network with the manual clock.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkClient.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "app/multiplayer/zarnSessionApplication.h"
#include "engine/core/simConsole.h"
#include "platform/net/netMemoryNetwork.h"
#include "platform/time/platformClock.h"

// Tests set the fields that answer questions before the network asks, and read the lists
// afterwards. Questions no test depends on get a fixed answer.
struct fakeSessionApplication : zarnSessionApplication {
    std::string pilot = "Pilot";
    std::string site = "flyingField";
    std::string password;
    zarnModelSelection model{"pittsSpecial", "Default", "Default"};
    std::vector<std::pair<std::string, int>> messages;
    std::vector<std::string> installedModels{"pittsSpecial", "glider"};
    std::vector<std::string> installedSites{"flyingField", "lake"};
    std::vector<std::string> scriptsRun, sitesLoaded, missingSites, calls;
    zarnModelSelection playerModel;
    bool spectateLabel = false;
    int serverPortOption = 0;
    // Runs during a blocking wait's redraws (what else the test plays keeps running).
    std::function<void()> onRedraw;
    vxWeather* weather = nullptr;

    std::string pilotName() override { return pilot; }
    std::string sessionPassword() override { return password; }
    std::string masterServerHost() override { return "127.0.0.1"; }
    int clientPort() override { return 0; }
    int serverPort() override { return serverPortOption; }
    std::string versionText() override { return "2.00.n"; }
    std::string currentFlyingSite() override { return site; }
    zarnModelSelection currentModelSelection() override { return model; }
    int competitionMode() override { return 0; }
    // Gives back the key itself, so the texts do not depend on a language file.
    std::string localText(const std::string& key) override { return key; }
    void addMessage(const std::string& text, int type) override { messages.emplace_back(text, type); }
    bool isModelInstalled(const std::string& name) override {
        return std::find(installedModels.begin(), installedModels.end(), name) != installedModels.end();
    }
    bool isSiteInstalled(const std::string& name) override {
        return std::find(installedSites.begin(), installedSites.end(), name) != installedSites.end();
    }
    int getModelCategory(const std::string&) override { return 1; }
    zarnObject* getModel(int) override { return nullptr; }
    void destroyModel(int slot) override { calls.push_back("destroyModel " + std::to_string(slot)); }
    void destroyAllModels(bool keep) override { calls.push_back(keep ? "destroyAllModels keep" : "destroyAllModels"); }
    void safeDeleteModel(int slot) override { calls.push_back("safeDeleteModel " + std::to_string(slot)); }
    void setPlayerModel(const zarnModelSelection& s) override { playerModel = s; }
    void runModelScript(const std::string& name) override { scriptsRun.push_back(name); }
    // Succeeds for any name, installed or not, and from then on the site is reported as the
    // current one.
    bool loadFlyingSite(const std::string& name) override {
        sitesLoaded.push_back(name);
        site = name;
        return true;
    }
    void showSiteMissing(const std::string& name) override { missingSites.push_back(name); }
    vxWeather* getWeather() override { return weather; }
    void refreshSessionMenus() override {}
    void refreshUsersDialog() override {}
    void refreshJoinList() override {}
    void closeJoinDialog() override { ++joinDialogsClosed; }
    void showWarning(const std::string& text) override { warnings.push_back(text); }
    std::vector<std::string> warnings;
    void askForSessionPassword() override { ++passwordPrompts; }
    int passwordPrompts = 0;
    int joinDialogsClosed = 0;
    void closeUsersDialog() override {}
    void setSpectateLabel(bool spectating) override { spectateLabel = spectating; }
    void redrawWithProgress(float) override {
        if (onRedraw) onRedraw();
    }
    void resetModes() override { calls.push_back("resetModes"); }
    // Keeps only the bar's key. One wait that was shown and ended therefore reads as that key
    // followed by "closed".
    void showWaitNotice(const std::string&, const std::string&, const std::string& bar) override {
        notices.push_back(bar);
    }
    void closeWaitNotice() override { notices.push_back("closed"); }
    std::vector<std::string> notices;

    bool heard(const std::string& text) const { return heardCount(text) > 0; }
    // Counts whole texts only: a message that merely contains the text is not counted. Tests use
    // the count where something must be told exactly once.
    int heardCount(const std::string& text) const {
        int n = 0;
        for (const auto& m : messages)
            if (m.first == text) ++n;
        return n;
    }
};

// The network holds a pointer to app, so app is declared first: it exists before net is built and
// is still there while net is destroyed. For the same reason a program must not be moved in
// memory.
struct sessionProgram {
    bool frozen = false;  // a program that stopped running (its peer still answers the kit)
    fakeSessionApplication app;
    std::unique_ptr<zarnNetwork> net;
    sessionProgram() : net(std::make_unique<zarnNetwork>(&app)) {}
    // Null once the program has left its session, which is how tests see that a pilot is out.
    zarnNetworkClient* client() const { return net->getClient(); }
    zarnNetworkServer* server() const { return net->getServer(); }
};

class sessionWorld {
public:
    // Clock and network are installed before any program exists, since programs create their peers
    // on whatever is installed at that moment.
    explicit sessionWorld(double latencyMs = 0, double loss = 0) {
        platformClock::install(&clock);
        network.link.latencyMs = latencyMs;
        network.link.loss = loss;
        netMemoryNetwork::install(&network);
    }
    ~sessionWorld() {
        // The programs go first, while clock and network are still installed, because closing
        // their networks may use both.
        programs.clear();
        netMemoryNetwork::install(nullptr);
        platformClock::install(nullptr);
    }

    // maxUsers counts the host's own client too, so 3 leaves room for two joiners. The name is the
    // pilot's; the session itself is called "Test session" whatever is passed.
    sessionProgram& host(int maxUsers = 8, const std::string& password = std::string(), const std::string& name = "Host") {
        network.setNextPeerAddress("127.0.0.1");
        programs.push_back(std::make_unique<sessionProgram>());
        sessionProgram& p = *programs.back();
        p.app.pilot = name;
        zarnSessionSettings s;
        s.port = 0;
        s.sessionName = "Test session";
        s.password = password;
        s.maxUsers = maxUsers;
        hostPort = 0;
        p.net->hostSession(s, 0, 5000);
        // Port 0 was asked for, so the real port is known only from the running server. Joiners
        // and raw peers read it from here.
        hostPort = p.server()->localPort;
        run(300);
        return p;
    }

    // A program that joins the host on its own address (127.0.0.<n>).
    sessionProgram& join(const std::string& name, const std::string& password = std::string(), bool wait = true) {
        network.setNextPeerAddress("127.0.0." + std::to_string(2 + programs.size()));
        programs.push_back(std::make_unique<sessionProgram>());
        sessionProgram& p = *programs.back();
        p.app.pilot = name;
        p.net->createClient(0);
        p.client()->setJoinPassword(password);
        zarnNetworkRemoteServer found;
        found.address = "127.0.0.1";
        found.port = hostPort;
        found.isLocal = true;
        p.client()->connectToServer(found, 5000);
        // Without the wait the caller gets the program right after connecting, before the host's
        // first messages have been worked through.
        if (wait) run(500);
        return p;
    }

    // Runs every program's frame (network update, then its deferred messages) for ms of the clock.
    void run(double ms, double stepMs = 10) {
        for (double t = 0; t < ms; t += stepMs) {
            for (auto& p : programs) {
                // Only the frame is skipped. Time still passes for a frozen program, so the others
                // see it fall silent.
                if (p->frozen) continue;
                p->net->update();
                p->net->executeDeferred();
            }
            clock.advanceMs(stepMs);
        }
    }

    platformManualClock clock;
    netMemoryNetwork network;
    // Held by pointer so that the references returned by host() and join() stay valid when later
    // programs make the vector grow.
    std::vector<std::unique_ptr<sessionProgram>> programs;
    uint16_t hostPort = 0;
};
