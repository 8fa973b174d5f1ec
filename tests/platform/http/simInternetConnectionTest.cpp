/*
 * Runs simInternetConnection against a test server started by the test itself. Each case sets up
 * routes, connects, fetches a path to memory or to a file, and checks the result, the error text
 * and what is left on disk. Progress and wait callbacks are plain functions with an integer
 * argument, so they reach the test's data through globals. Requests can end whole, failed or
 * cancelled, and a cancelled one still returns true.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/simInternetConnection.h"
#include "platform/files/platformFiles.h"
#include "tests/support/testCertificates.h"
#include "tests/support/httpTestServer.h"
#include "tests/support/testSupport.h"

using testSupport::httpRoute;
using testSupport::httpTestServer;

namespace {

// Records the fractions the connection reports; cancels at the call numbered cancelAt (from 1).
struct progressLog {
    std::vector<float> fractions;
    // Zero means never: the count is compared after a fraction has been added, so it is at least
    // 1.
    size_t cancelAt = 0;
};
// Set and cleared by connected, so only one of those may exist at a time.
progressLog* currentLog = nullptr;

// The 7 must match the value each test passes to setProgressCallback(), which shows that it is
// handed through unchanged.
void recordProgress(simInternetConnection* connection, float fraction, int userData) {
    EXPECT_EQ(userData, 7);
    currentLog->fractions.push_back(fraction);
    // The fraction is stored before cancelling, so the log includes the call that cancelled.
    if (currentLog->fractions.size() == currentLog->cancelAt) connection->cancel();
}

// Members are destroyed in reverse order, so the connection goes before the server it talks to.
struct connected {
    httpTestServer server;
    simInternetConnection connection;
    progressLog log;
    connected() {
        // Short limits, so that a server that stalls fails the request within seconds and does not
        // hold up the run.
        connection.setTimeouts(5, 1);
        currentLog = &log;
    }
    ~connected() { currentLog = nullptr; }
    bool open() { return connection.connect(server.address()); }
};

}  // namespace

TEST(InternetConnection, SendsItsUserAgentAndKeepsOneConnectionForSeveralRequests) {
    connected c;
    c.server.route("/files/a.txt", {200, "first"});
    c.server.route("/files/b.txt", {200, "second"});
    ASSERT_TRUE(c.open());
    std::vector<char> out;
    for (const char* path : {"/files/a.txt", "/files/b.txt", "/files/a.txt"})
        ASSERT_TRUE(c.connection.getToMemory(path, out, 1000)) << path;
    // Three bodies were fetched into the same vector, and only the last one is there: each request
    // replaces the contents.
    EXPECT_EQ(std::string(out.begin(), out.end()), "first");
    auto requests = c.server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.userAgent, "simEngine_internetConnection");
        // The server's view of the connection is compared here and the client's own count below,
        // so a silent reconnect would show up in either.
        EXPECT_EQ(r.connection, requests[0].connection);  // the same kept-alive connection
    }
    EXPECT_EQ(c.connection.connectionsOpened(), 1);
}

TEST(InternetConnection, ReportsZeroThenEveryThresholdOfTheFraction) {
    struct progressCase {
        size_t bytes;
        float threshold;
        std::vector<float> expected;
    };
    // Bodies arrive in slices of 1024 bytes, so 4096 bytes move the fraction in steps of 0.25.
    // With a threshold of 0.3 the report after 0 is 0.5 and the next is 1.
    const progressCase cases[] = {
        {500, 0.01f, {0.0f, 1.0f}},  // one slice below 1024 bytes
        {4096, 0.01f, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {4096, 0.3f, {0.0f, 0.5f, 1.0f}},  // 0.25 and 0.75 are too close to the last report
        {0, 0.01f, {0.0f}},
    };
    for (const auto& pc : cases) {
        connected c;
        c.server.route("/files/p.crv", {200, httpTestServer::patternBody(pc.bytes)});
        ASSERT_TRUE(c.open());
        c.connection.setProgressCallback(&recordProgress, 7, pc.threshold);
        testSupport::tempFolder folder;
        ASSERT_TRUE(c.connection.getToFile("/files/p.crv", folder.file("p.crv"), 100000));
        // Comparing floats exactly works because multiples of a quarter have an exact binary form.
        EXPECT_EQ(c.log.fractions, pc.expected) << pc.bytes << " bytes, threshold " << pc.threshold;
        EXPECT_EQ(testSupport::readFile(folder.file("p.crv")).size(), pc.bytes);
        EXPECT_FALSE(c.connection.wasCancelled());
    }
}

TEST(InternetConnection, CancelInTheCallbackEndsWithAPartialResult) {
    struct cancelCase {
        size_t cancelAt;
        size_t bytesKept;
    };
    // Cancelled in the first call (fraction 0) nothing is read; in the second, one slice.
    for (const cancelCase cc : {cancelCase{1, 0}, cancelCase{2, 1024}}) {
        connected c;
        c.server.route("/files/big.crv", {200, httpTestServer::patternBody(100000)});
        ASSERT_TRUE(c.open());
        // One slice is 1024 / 100000, about 0.01 of the body. That is above the threshold, so each
        // slice is reported and the second call comes right after the first slice.
        c.connection.setProgressCallback(&recordProgress, 7, 0.0025f);
        c.log.cancelAt = cc.cancelAt;
        testSupport::tempFolder folder;
        // Cancelling counts as success and keeps the partial file, so a caller must ask
        // wasCancelled() before using what was fetched.
        EXPECT_TRUE(c.connection.getToFile("/files/big.crv", folder.file("big.crv"), 200000));
        EXPECT_TRUE(c.connection.wasCancelled());
        EXPECT_EQ(testSupport::readFile(folder.file("big.crv")).size(), cc.bytesKept);
        EXPECT_EQ(c.log.fractions.size(), cc.cancelAt);
    }
}

TEST(InternetConnection, FailsOnBadAnswersAndLeavesNoFile) {
    const std::string body = httpTestServer::patternBody(3000);
    struct failureCase {
        const char* name;
        httpRoute route;
        int64_t limit;
    };
    httpRoute notFound{404, "<html>missing</html>"};
    httpRoute serverError{500, "<html><body>Internal error</body></html>"};
    // Announces 5000 bytes but has only 3000 to send.
    httpRoute shortBody{200, body};
    shortBody.contentLength = 5000;
    httpRoute closedMidBody{200, body};
    closedMidBody.closeAfter = 1000;
    // The announced length alone is far above the limit, although the body itself would fit.
    httpRoute huge{200, body};
    huge.contentLength = 1000000000000LL;
    httpRoute stalled;
    stalled.stall = true;
    httpRoute redirect{302, ""};
    redirect.extraHeaders = "Location: /files/elsewhere.crv\r\n";
    httpRoute unboundedWithoutLength{200, body};
    // A length of -2 makes the server send none, so the limit of 2000 can only be noticed while
    // the 3000 bytes arrive.
    unboundedWithoutLength.contentLength = -2;
    const failureCase cases[] = {
        {"404", notFound, 10000},          {"500 with a page", serverError, 10000},
        {"short body", shortBody, 10000},  {"closed mid-body", closedMidBody, 10000},
        {"huge length", huge, 10000},      {"stalled", stalled, 10000},
        {"redirect", redirect, 10000},     {"no length, above the limit", unboundedWithoutLength, 2000},
    };
    for (const auto& fc : cases) {
        // A new server and connection for each case, so a connection broken by one cannot affect
        // the next.
        connected c;
        c.server.route("/files/x.crv", fc.route);
        // The redirect's target exists and would succeed, so the request fails only if redirects
        // are not followed.
        c.server.route("/files/elsewhere.crv", {200, body});
        ASSERT_TRUE(c.open());
        testSupport::tempFolder folder;
        EXPECT_FALSE(c.connection.getToFile("/files/x.crv", folder.file("x.crv"), fc.limit)) << fc.name;
        EXPECT_FALSE(c.connection.getLastError().empty()) << fc.name;
        EXPECT_FALSE(platformFiles::fileExists(folder.file("x.crv"))) << fc.name;
        // Filled beforehand to show that a failed request empties the vector and leaves no old or
        // partial data in it.
        std::vector<char> out{'x'};
        EXPECT_FALSE(c.connection.getToMemory("/files/x.crv", out, fc.limit)) << fc.name;
        EXPECT_TRUE(out.empty()) << fc.name;
    }
}

TEST(InternetConnection, ReadsABodyWithoutLengthToItsEnd) {
    connected c;
    httpRoute noLength{200, httpTestServer::patternBody(5000)};
    noLength.contentLength = -2;
    c.server.route("/files/listing.crv", noLength);
    ASSERT_TRUE(c.open());
    c.connection.setProgressCallback(&recordProgress, 7, 0.01f);
    std::vector<char> out;
    ASSERT_TRUE(c.connection.getToMemory("/files/listing.crv", out, 10000));
    EXPECT_EQ(std::string(out.begin(), out.end()), httpTestServer::patternBody(5000));
    // An unknown length is shown as 0, so a caller cannot tell it from an empty body by this field
    // alone.
    EXPECT_EQ(c.connection.contentLength, 0);
    // Without a length the fraction is 0 until the body has ended.
    EXPECT_EQ(c.log.fractions, (std::vector<float>{0.0f, 1.0f}));
}

TEST(InternetConnection, ConnectFailsWithoutAServerAndGetsFailWithoutAConnection) {
    int closedPort;
    {
        // The server picks a port and is gone at the end of the block, which leaves a port number
        // that nobody should be listening on.
        httpTestServer gone;
        closedPort = gone.port();
    }
    simInternetConnection connection;
    connection.setTimeouts(2, 1);
    EXPECT_FALSE(connection.connect("http://127.0.0.1:" + std::to_string(closedPort)));
    // A failed connect leaves no host behind, and the request below fails for want of a
    // connection.
    EXPECT_TRUE(connection.host.empty());
    std::vector<char> out;
    EXPECT_FALSE(connection.getToMemory("/files/a", out, 100));
    // Refused for their form: a scheme other than http or https, a missing host, a user name in
    // the address, and no scheme at all.
    for (const char* address : {"ftp://127.0.0.1", "http://", "http://user@host", "file:///etc/passwd", "127.0.0.1"})
        EXPECT_FALSE(connection.connect(address)) << address;
}

TEST(InternetConnection, HttpsNeedsTheServersAuthority) {
    testSupport::tempFolder folder;
    // Writes an authority with a server certificate and key signed by it; a second call in another
    // folder makes an unrelated authority.
    ASSERT_TRUE(writeTestCertificates(folder.path()));
    httpTestServer server(folder.file("server.pem"), folder.file("server-key.pem"));
    server.route("/files/a.txt", {200, "secret"});
    simInternetConnection connection;
    connection.setTimeouts(5, 2);
    // Another authority than the one that signed the server: refused. Its own: accepted.
    testSupport::tempFolder other;
    ASSERT_TRUE(writeTestCertificates(other.path()));
    connection.setCertificateAuthorities(other.file("ca.pem"));
    EXPECT_FALSE(connection.connect(server.address()));
    // The refused attempt does not spoil the object: with the right authority set, the same
    // connection can connect.
    connection.setCertificateAuthorities(folder.file("ca.pem"));
    ASSERT_TRUE(connection.connect(server.address()));
    std::vector<char> out;
    ASSERT_TRUE(connection.getToMemory("/files/a.txt", out, 100));
    EXPECT_EQ(std::string(out.begin(), out.end()), "secret");
}

namespace {
// Shared by both wait callbacks, so a test has to set it to 0 before each transfer it counts.
int waits = 0;
void countWait(simInternetConnection*, int userData) {
    EXPECT_EQ(userData, 3);
    ++waits;
}
void cancelAtThirdWait(simInternetConnection* connection, int) {
    // Counting goes on even after the cancel, so a fourth call would show up as a count above 3.
    if (++waits == 3) connection->cancel();
}
}  // namespace

// A body dripped two bytes at a time: the transfer deadline ends it as too slow (the stall limit
// never would), the waiter is called meanwhile, and nothing is left of the file; a waiter may
// cancel; without a deadline the same body arrives whole, and the connection is kept.
TEST(InternetConnection, ADeadlineEndsADrippingTransferAndTheWaiterRunsMeanwhile) {
    connected c;
    // The second limit is set to 60 here, well beyond the deadline, so it cannot be what ends the
    // slow transfer.
    c.connection.setTimeouts(5, 60);
    httpRoute drip{200, httpTestServer::patternBody(400)};
    // 400 bytes at 2 per 100 ms would take about 20 s, far beyond the deadline of 1.5 s. The quick
    // body needs four pieces, less than half a second.
    drip.dripBytes = 2;
    drip.dripPauseMs = 100;
    c.server.route("/files/drip.crv", drip);
    httpRoute quick{200, httpTestServer::patternBody(40)};
    quick.dripBytes = 10;
    quick.dripPauseMs = 100;
    c.server.route("/files/quick.crv", quick);
    ASSERT_TRUE(c.open());
    testSupport::tempFolder folder;
    waits = 0;
    c.connection.setWaitCallback(&countWait, 3, 20);
    c.connection.setTransferDeadline(1.5);
    EXPECT_FALSE(c.connection.getToFile("/files/drip.crv", folder.file("drip.crv"), 100000));
    EXPECT_EQ(c.connection.getLastError(), "the server is too slow: the transfer did not end within 1.5 s");
    EXPECT_FALSE(platformFiles::fileExists(folder.file("drip.crv")));
    // Only a lower bound, because the exact number of calls depends on timing.
    EXPECT_GT(waits, 3);

    waits = 0;
    c.connection.setWaitCallback(&cancelAtThirdWait, 0, 20);
    // The deadline is still in force, but the third wait comes long before it, so this ends as
    // cancelled and not as too slow.
    EXPECT_TRUE(c.connection.getToFile("/files/drip.crv", folder.file("cancelled.crv"), 100000));
    EXPECT_TRUE(c.connection.wasCancelled());
    EXPECT_EQ(waits, 3);

    c.connection.setWaitCallback(nullptr, 0, 20);
    // Zero switches the deadline off, and a null function removes the waiter.
    c.connection.setTransferDeadline(0);
    std::vector<char> out;
    ASSERT_TRUE(c.connection.getToMemory("/files/quick.crv", out, 1000));
    EXPECT_EQ(std::string(out.begin(), out.end()), httpTestServer::patternBody(40));
}
