#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// HTTP and HTTPS GET over one kept-alive connection to one server, on libcurl. The server is
// given as an address "http://host[:port]" or "https://host[:port]" (a path after the host is
// kept as the prefix of every request). Certificates and host names are always checked for
// https; redirects are not followed (a redirect is a failed request); a response whose status
// is not 2xx, whose body is shorter than its Content-Length, that stalls or that does not end
// within the deadline, fails.
class platformHttpConnection {
public:
    platformHttpConnection();
    ~platformHttpConnection();
    platformHttpConnection(const platformHttpConnection&) = delete;
    platformHttpConnection& operator=(const platformHttpConnection&) = delete;

    // What a request delivers to its receiver: a slice of the body; the receiver answers false
    // to end the transfer (it then ends as stopped, not failed).
    using receiver = std::function<bool(const char* bytes, size_t count)>;
    // Called once when the response's head has arrived, before the first slice: the status was
    // good and contentLength is the announced length (-1: none). Answers false to stop.
    using headReceiver = std::function<bool(int64_t contentLength)>;

    enum result { ok, failed, stopped };

    // Parses the address and checks that the server answers (a connection is made and, for
    // https, its certificate checked). False with a reason when not.
    bool open(const std::string& serverAddress, std::string& error);
    // Forgets the server and closes the connection.
    void close();
    bool isOpen() const { return handle != nullptr; }

    // GET of the path (it must start with '/') below the server address. At most maxBytes of
    // body are accepted (a longer announced length fails at once, a longer body when it comes).
    result get(const std::string& path, int64_t maxBytes, const headReceiver& onHead, const receiver& onSlice,
               std::string& error);

    // Settings, kept across open and close.
    void setUserAgent(const std::string& agent) { userAgent = agent; }
    // Connecting gives up after connectSeconds; a transfer that moves fewer than one byte a
    // second for stallSeconds fails.
    void setTimeouts(long connectSeconds, long stallSeconds);
    // Every request that follows must end within this many seconds from its start, or it fails
    // as too slow (0: no overall limit, only the stall limit).
    void setDeadline(double seconds) { deadlineSeconds = seconds; }
    // While a request runs, onWait is called about every intervalMs milliseconds, data or not, so
    // that the caller can keep its window alive; it answers false to stop the request (it then
    // ends as stopped). Empty: nobody is called.
    using waiter = std::function<bool()>;
    void setWaiter(const waiter& onWait, long intervalMs) {
        waitCallback = onWait;
        waitIntervalMs = intervalMs < 1 ? 1 : intervalMs;
    }
    // A file of certificate authorities to trust instead of the system's (tests).
    void setCertificateAuthorities(const std::string& path) { authorities = path; }

    // Count of TCP connections opened by requests so far (for the reuse test).
    long connectionsOpened() const { return opened; }

    const std::string& serverAddress() const { return address; }
    // Whether a text is a server address this connection accepts.
    static bool isServerAddress(const std::string& text);

private:
    // A new transfer handle with the settings every request shares; null with the reason.
    void* newHandle(std::string& error) const;
    // Runs the prepared request to its end (a CURLcode); sets tooSlow at the deadline and
    // stoppedWhileWaiting when the waiter stopped it.
    int run(void* easy, bool& tooSlow, bool& stoppedWhileWaiting);
    void* handle = nullptr;
    void* multi = nullptr;  // the request loop; it also keeps the connection between requests
    std::string address;
    double deadlineSeconds = 0;
    waiter waitCallback;
    long waitIntervalMs = 50;
    std::string userAgent = "simEngine_internetConnection";
    std::string authorities;
    long connectTimeout = 10;
    long stallTimeout = 15;
    long opened = 0;
};
