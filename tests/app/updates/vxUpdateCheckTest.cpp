#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/app/updates/updatesTestSupport.h"

using testSupport::httpRoute;

TEST(UpdateCheckInTheProgram, AsksAtMostOnceWhenTheServerOffersSomethingNew) {
    struct checkCase {
        const char* name;
        std::string lastDate;
        std::vector<std::string> lines;
        bool boxShown;
    };
    const checkCase cases[] = {
        {"never looked", "", {"CLASS=MODEL;FILENAME=a.crv;DATE=01/01/09;SIZE=1"}, true},
        {"the same day", "01/01/09", {"CLASS=MODEL;FILENAME=a.crv;DATE=01/01/09;SIZE=1"}, false},
        {"a day later", "01/01/09", {"CLASS=MODEL;FILENAME=a.crv;DATE=02/01/09;SIZE=1"}, true},
        {"installed", "01/01/09", {"CLASS=MODEL;FILENAME=m/old.crv;DATE=02/01/20;SIZE=5"}, false},
        {"no class", "01/01/09", {"FILENAME=a.crv;DATE=02/01/09;SIZE=1"}, true},
        {"several new", "01/01/09",
         {"CLASS=MODEL;FILENAME=a.crv;DATE=02/01/09;SIZE=1", "CLASS=EXTRA;FILENAME=b.crv;DATE=03/01/09;SIZE=1"}, true},
    };
    for (const auto& c : cases) {
        updatesProgram p;
        std::string listing;
        for (const std::string& l : c.lines) listing += l + "\n";
        p.server.route("/files/update_file_listing.crv", {200, listing});
        p.start(true, c.lastDate, "old.crv;02/01/20;5;\n");
        ASSERT_TRUE(p.sim->started()) << c.name;
        std::string log = p.sim->log();
        // The outcome ends the check's line; the question box (and its picture's loading) may
        // come before it.
        size_t check = log.find("Checking for updates...");
        ASSERT_NE(check, std::string::npos) << c.name << "\n" << log;
        EXPECT_NE(log.find("done\nApplication initialised", check), std::string::npos) << log.substr(check);
        EXPECT_EQ(log.find("Could not", check), std::string::npos);
        EXPECT_EQ(countOf(log, "Message:\n  New updates\n"), c.boxShown ? 1u : 0u) << c.name;
        EXPECT_EQ(p.element("check_alwaysCheck") != nullptr, c.boxShown) << c.name;
        if (c.boxShown) {
            EXPECT_EQ(p.element("check_alwaysCheck")->getValue(), 1.0f);
            EXPECT_NE(p.element("label_alwaysCheck"), nullptr);
        }
        EXPECT_EQ(g_zarnOptions->lastUpdateCheckDate, c.lastDate) << "the check never changes the date";
        EXPECT_EQ(p.server.requests().size(), 1u) << c.name;
        EXPECT_EQ(p.server.requests()[0].path, "/files/update_file_listing.crv");
    }
}

// A server that cannot be reached or that answers badly: the check ends with its outcome on
// the log line it began, the reason on the next, and no box.
TEST(UpdateCheckInTheProgram, AFailedCheckIsOneLogLineAndNoBox) {
    httpRoute missing{404, "<html>no listing</html>"};
    httpRoute stalled;
    stalled.stall = true;
    const std::string line = "CLASS=MODEL;FILENAME=a.crv;DATE=02/01/09;SIZE=1\n";
    httpRoute cut{200, line};
    cut.contentLength = 500;
    httpRoute closedMidBody{200, line + line + line};
    closedMidBody.closeAfter = 60;
    httpRoute serverError{500, "<html><body>CLASS=MODEL;FILENAME=a.crv;DATE=02/01/09</body></html>"};
    httpRoute huge{200, line};
    huge.contentLength = 100LL << 20;
    httpRoute noLength{200, line};
    noLength.contentLength = -2;
    struct failCase {
        const char* name;
        httpRoute listing;
        bool serverGone;
        const char* outcome;
    };
    const failCase cases[] = {
        {"no server", {}, true, "Checking for updates...Could not connect\n"},
        {"404", missing, false, "Checking for updates...Could not download manifest\n"},
        {"stalled", stalled, false, "Checking for updates...Could not download manifest\n"},
        {"cut short", cut, false, "Checking for updates...Could not download manifest\n"},
        {"closed mid-body", closedMidBody, false, "Checking for updates...Could not download manifest\n"},
        {"500 with a page", serverError, false, "Checking for updates...Could not download manifest\n"},
        {"100 MB announced", huge, false, "Checking for updates...Could not download manifest\n"},
        {"no length", noLength, false, "Checking for updates...done\n"},  // read to its end: nothing newer
    };
    for (const auto& c : cases) {
        updatesProgram p;
        p.server.route("/files/update_file_listing.crv", c.listing);
        std::string address = p.server.address();
        if (c.serverGone) {
            testSupport::httpTestServer gone;
            address = gone.address();
        }
        p.start(true, "31/12/99", std::string(), address);
        ASSERT_TRUE(p.sim->started()) << c.name;
        std::string log = p.sim->log();
        EXPECT_NE(log.find(c.outcome), std::string::npos) << c.name << "\n" << log;
        // The reason follows on a line of its own.
        if (std::string(c.outcome).find("Could not") != std::string::npos) {
            EXPECT_NE(log.find(std::string(c.outcome) + (c.serverGone ? "  the update server \"" : "  update listing: ")),
                      std::string::npos)
                << c.name << "\n" << log.substr(log.find("Checking for updates"), 300);
        }
        EXPECT_EQ(log.find("Message:\n  New updates"), std::string::npos) << c.name;
        EXPECT_EQ(p.element("check_alwaysCheck"), nullptr);
    }
}

TEST(UpdateCheckInTheProgram, TheFlagTurnsTheCheckOffAndTheQuestionsBoxTurnsItOff) {
    {
        updatesProgram p;
        p.server.route("/files/update_file_listing.crv", {200, "CLASS=MODEL;FILENAME=a.crv;DATE=02/01/09;SIZE=1\n"});
        p.start(false, "");
        ASSERT_TRUE(p.sim->started());
        EXPECT_EQ(p.sim->log().find("Checking for updates"), std::string::npos);
        EXPECT_TRUE(p.server.requests().empty());
    }

    updatesProgram q;
    q.server.route("/files/update_file_listing.crv", {200, "CLASS=MODEL;FILENAME=a.crv;DATE=02/01/09;SIZE=1\n"});
    q.start(true, "");
    ASSERT_NE(q.element("check_alwaysCheck"), nullptr);
    q.element("check_alwaysCheck")->setValue(0);
    q.call("func_updates_onAutoCheckAlwaysCheckChanged", {"check_alwaysCheck"});
    EXPECT_FALSE(g_zarnOptions->default_showHelperDialogs[3]);
    // "No" closes the box.
    q.element("messageBox_buttonB")->callFunctionString("destroyCollection\"currentMessageBoxCollection\"", true);
    q.sim->frames(2);
    EXPECT_EQ(q.element("check_alwaysCheck"), nullptr);
}

// A server that drips the listing two bytes at a time: the start-up check and the updates
// screen give up at the listing's deadline and name the cause, and the program's frames keep
// coming while the screen waits.
TEST(UpdateCheckInTheProgram, ADrippingServerIsGivenUpAtTheDeadlineWhileFramesComeOn) {
    updatesProgram p;
    vxGui_updates::listingDeadlineSeconds = 3;
    vxGui_updates::stallTimeoutSeconds = 60;  // the dripping never stalls: only the deadline ends it
    std::string listing;
    for (int i = 0; i < 40; ++i) listing += "CLASS=MODEL;FILENAME=m/p" + std::to_string(i) + ".crv;DATE=02/01/20;SIZE=5\n";
    httpRoute drip{200, listing};
    drip.dripBytes = 2;
    drip.dripPauseMs = 250;
    p.server.route("/files/update_file_listing.crv", drip);
    p.start(true, "01/01/01");
    ASSERT_TRUE(p.sim->started());
    const std::string cause = "the server is too slow: the transfer did not end within 3 s";
    std::string log = p.sim->log();
    EXPECT_NE(log.find("Checking for updates...Could not download manifest\n  update listing: " + cause), std::string::npos)
        << log.substr(log.find("Checking for updates"), 300);
    EXPECT_EQ(p.element("check_alwaysCheck"), nullptr);

    drawWatcher* frames = drawWatcher::add();
    p.sim->frames(3);  // the first frames prepare what drawing needs
    frames->drawn = 0;
    p.openScreen();
    EXPECT_GE(frames->drawn, 3) << "the window was not drawn while the listing was awaited";
    log = p.sim->log();
    EXPECT_EQ(countOf(log, "update listing: " + cause), 2u) << log;
    EXPECT_NE(log.find("vxGui_updates::onInitialise - file retrieval failed"), std::string::npos);
    EXPECT_EQ(updateConnection, nullptr);
    // Every check over plain http is warned about.
    EXPECT_EQ(countOf(log, "WARNING (vxGui_updates): the update server \"" + p.server.address() + "\" is plain http"), 2u);
}

namespace {

// A loopback server that cannot be reached in time: it listens with room for one waiting
// connection, which is taken at once and never accepted, so that the system drops every later
// attempt's first packet and a client waits for its connect time-out.
struct unreachableServer {
    unreachableServer() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (bind(listener, reinterpret_cast<sockaddr*>(&a), size) != 0 || listen(listener, 0) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        port = ntohs(a.sin_port);
        waiting = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(waiting, reinterpret_cast<sockaddr*>(&a), size) != 0) port = 0;
    }
    ~unreachableServer() {
        if (waiting >= 0) ::close(waiting);
        if (listener >= 0) ::close(listener);
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port); }
    int listener = -1, waiting = -1, port = 0;
};

}  // namespace

// A server that takes its whole connect time-out to fail: the start-up check ends with "Could not
// connect" and the reason, and the updates screen opened from the menu keeps the program's
// frames coming while it tries, then says the connection failed.
TEST(UpdateCheckInTheProgram, AServerSlowToReachKeepsTheWindowDrawnUntilTheConnectTimeOut) {
    unreachableServer stuck;
    ASSERT_NE(stuck.port, 0);
    updatesProgram p;
    p.start(true, "31/12/99", std::string(), stuck.address());
    ASSERT_TRUE(p.sim->started());
    std::string log = p.sim->log();
    EXPECT_NE(log.find("Checking for updates...Could not connect\n  the update server \"" + stuck.address() +
                       "\" does not answer: Timeout was reached"),
              std::string::npos)
        << log.substr(log.find("Checking for updates"), 300);

    drawWatcher* frames = drawWatcher::add();
    p.sim->frames(3);  // the first frames prepare what drawing needs
    frames->drawn = 0;
    p.openScreen();
    // A window held by the connection attempt draws at most one frame in the 2 s; a sanitized run
    // on two busy processors draws about ten, at times fewer.
    EXPECT_GE(frames->drawn, 5) << "the window was not drawn while the server was being reached";
    log = p.sim->log();
    EXPECT_NE(log.find("vxGui_updates::onInitialise - connection failed"), std::string::npos);
    EXPECT_NE(p.element("messageBox_dialog"), nullptr);
    EXPECT_EQ(updateConnection, nullptr);
}
