#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class platformHttpConnection;

// The engine's small HTTP client: one kept-alive connection to one server, GET of objects by
// name into a file or a memory buffer, progress reported through a callback at thresholds of
// the fraction received, and cancel from inside that callback. Transfers are synchronous.
//
// Every transfer has a byte limit; a response that is not 2xx, that is shorter than its
// Content-Length, longer than the limit, that stalls or that outlasts the transfer deadline,
// fails (a partial file is deleted).
class simInternetConnection {
public:
    using progressFunction = void (*)(simInternetConnection* connection, float fraction, int userData);

    simInternetConnection();
    ~simInternetConnection();
    simInternetConnection(const simInternetConnection&) = delete;
    simInternetConnection& operator=(const simInternetConnection&) = delete;

    // Opens the connection to the server address ("http://host[:port]" or "https://...") after
    // checking that it answers. On failure the object is reset.
    bool connect(const std::string& serverAddress);
    // GET the object (a path below the server address, starting with '/') into the local file.
    // True when the whole body arrived, or the transfer was cancelled from the callback.
    bool getToFile(const std::string& objectName, const std::string& localPath, int64_t maxBytes);
    // GET the object into out (replaced); the same results as getToFile.
    bool getToMemory(const std::string& objectName, std::vector<char>& out, int64_t maxBytes);
    // The callback, its user data and the smallest change of the fraction reported again;
    // kept until changed (reset keeps them).
    void setProgressCallback(progressFunction callback, int userData, float threshold);
    // Called about every intervalMs milliseconds while a transfer runs, whether data arrives or
    // not, so that the caller keeps its window alive; it may cancel. Null: nobody is called.
    using waitFunction = void (*)(simInternetConnection* connection, int userData);
    void setWaitCallback(waitFunction callback, int userData, long intervalMs);
    // The transfers that follow must end within this many seconds each, or they fail with
    // "the server is too slow" (0: no overall limit).
    void setTransferDeadline(double seconds);
    // From inside a callback: ends the running transfer after the current slice.
    void cancel();
    // Closes the connection, forgets the host, progress and length.
    void reset();

    // Whether the connection is to an https server: its certificate and host name were checked
    // when it was opened, so what arrives through it comes from that server unchanged.
    bool isAuthenticated() const { return host.compare(0, 8, "https://") == 0; }
    // Whether the last transfer ended by cancel, and why the last operation failed.
    bool wasCancelled() const { return cancelled; }
    const std::string& getLastError() const { return lastError; }
    // Shorter waits for tests: connecting and a stalled transfer give up after these seconds.
    void setTimeouts(long connectSeconds, long stallSeconds);
    // Trust these certificate authorities instead of the system's (tests).
    void setCertificateAuthorities(const std::string& path);
    // TCP connections opened by transfers so far.
    long connectionsOpened() const;

    // The body is read in slices of this many bytes; the fraction is checked after each.
    static constexpr size_t sliceSize = 1024;

    std::string host;
    float progress = 0;
    int64_t contentLength = 0;  // the response's Content-Length, 0 when it has none
    progressFunction progressCallback = nullptr;
    int progressUserData = 0;
    waitFunction waitCallback = nullptr;
    int waitUserData = 0;
    float progressThreshold = 0.01f;

private:
    template <typename Sink>
    bool transfer(const std::string& objectName, int64_t maxBytes, Sink&& sink);
    std::unique_ptr<platformHttpConnection> http;
    bool cancelled = false;
    bool transferring = false;
    std::string lastError;
};
