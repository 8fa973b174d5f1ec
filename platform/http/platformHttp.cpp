/*
 * Performs blocking GETs on libcurl's multi interface, one at a time, against the server fixed by
 * open. open first makes a throwaway probe connection, then prepares the long-lived easy handle
 * that get uses again for each request, while the multi handle keeps the connection. Both go
 * through run, which drives the transfer and lets a waiter or the deadline end it. During a get,
 * libcurl hands the body to onBody, which checks status and size before the caller's receivers see
 * a byte. A transfer record on get's stack carries the verdict back, and get turns it, run's flags
 * and the curl code into ok, failed or stopped.
 */
#include "platform/http/platformHttp.h"

#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>

namespace {

// libcurl's global set-up has to come before a handle is made and must not race with itself, so
// the first constructor does it under a once flag.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // A write to a connection the server has closed (TLS writes through write(), not send
        // with MSG_NOSIGNAL) must fail the transfer, not end the program.
        std::signal(SIGPIPE, SIG_IGN);
    });
}

// State of one get, shared with onBody through CURLOPT_WRITEDATA. The first two pointers refer to
// get's own parameters, so the record must not outlive the call. error and stoppedByReceiver tell
// apart the reasons why onBody returns 0, which libcurl reports as one and the same write error.
struct transfer {
    const platformHttpConnection::headReceiver* onHead;
    const platformHttpConnection::receiver* onSlice;
    CURL* curl;
    int64_t maxBytes;
    int64_t received = 0;
    bool headDone = false;
    bool stoppedByReceiver = false;
    std::string error;
};

// libcurl's write callback: returning a count other than n aborts the transfer. The head is judged
// here, on the first call, because the final status and headers are known by then.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    transfer& t = *static_cast<transfer*>(user);
    const size_t n = size * count;
    if (!t.headDone) {
        t.headDone = true;
        long status = 0;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
            t.error = "the server answered with status " + std::to_string(status);
            return 0;
        }
        // Without a Content-Length this stays -1, which passes the limit test and reaches onHead
        // as -1; the running count below is then the only bound on the body.
        curl_off_t length = -1;
        curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length > t.maxBytes) {
            t.error = "the announced length " + std::to_string(static_cast<long long>(length)) + " is above the limit of " +
                      std::to_string(static_cast<long long>(t.maxBytes)) + " bytes";
            return 0;
        }
        if (*t.onHead && !(*t.onHead)(length)) {
            t.stoppedByReceiver = true;
            return 0;
        }
    }
    if (n == 0) return 0;
    // Tested before the slice is handed on, so the receiver gets no byte past the limit: with
    // maxBytes 100 and 90 received, a slice of 16 gives 106 and is refused whole, not cut to 10.
    if (t.received + static_cast<int64_t>(n) > t.maxBytes) {
        t.error = "the body is longer than the limit of " + std::to_string(static_cast<long long>(t.maxBytes)) + " bytes";
        return 0;
    }
    t.received += static_cast<int64_t>(n);
    if (*t.onSlice && !(*t.onSlice)(data, n)) {
        t.stoppedByReceiver = true;
        return 0;
    }
    return n;
}

// Runs for a new socket and not for a reused connection, so the count shows whether requests share
// one.
int onSocketOpened(void* user, curl_socket_t, curlsocktype) {
    ++*static_cast<long*>(user);
    return CURL_SOCKOPT_OK;
}

// "scheme://host[:port][/prefix]" with scheme http or https, a host of letters, digits, '.',
// '-' (or a bracketed IPv6 address) and a port of digits; no user, query or fragment.
bool parseAddress(const std::string& text) {
    size_t start;
    if (text.compare(0, 7, "http://") == 0) start = 7;
    else if (text.compare(0, 8, "https://") == 0) start = 8;
    else return false;
    size_t end = text.find('/', start);
    std::string hostPort = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (hostPort.empty()) return false;
    size_t i = 0;
    if (hostPort[0] == '[') {
        // In "[::1]:80" the bracket closes at 4 and i becomes 5, the colon before the port. A
        // close below 2 means empty brackets.
        size_t close = hostPort.find(']');
        if (close == std::string::npos || close < 2) return false;
        for (size_t k = 1; k < close; ++k)
            if (!std::isxdigit(static_cast<unsigned char>(hostPort[k])) && hostPort[k] != ':') return false;
        i = close + 1;
    } else {
        while (i < hostPort.size() && (std::isalnum(static_cast<unsigned char>(hostPort[i])) || hostPort[i] == '.' ||
                                       hostPort[i] == '-'))
            ++i;
        if (i == 0) return false;
    }
    // What follows the host has to be a colon and one to five digits. This also rejects
    // "user@host" and "host?x": the scan above stops at the foreign character, which is not a
    // colon.
    if (i < hostPort.size()) {
        if (hostPort[i] != ':' || i + 1 == hostPort.size() || hostPort.size() - i - 1 > 5) return false;
        for (size_t k = i + 1; k < hostPort.size(); ++k)
            if (!std::isdigit(static_cast<unsigned char>(hostPort[k]))) return false;
    }
    if (end != std::string::npos)
        for (size_t k = end; k < text.size(); ++k) {
            unsigned char c = static_cast<unsigned char>(text[k]);
            if (c <= ' ' || c >= 0x7f || c == '?' || c == '#' || c == '@' || c == '\\') return false;
        }
    return true;
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

}  // namespace

platformHttpConnection::platformHttpConnection() { initialiseOnce(); }

platformHttpConnection::~platformHttpConnection() { close(); }

bool platformHttpConnection::isServerAddress(const std::string& text) { return parseAddress(text); }

// newHandle reads both values, so a change takes hold at the next open; a handle already in use
// keeps the times it was made with.
void platformHttpConnection::setTimeouts(long connectSeconds, long stallSeconds) {
    connectTimeout = connectSeconds;
    stallTimeout = stallSeconds;
}

void* platformHttpConnection::newHandle(std::string& error) const {
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "the HTTP library could not start";
        return nullptr;
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    // These two options form the stall limit: less than 1 byte a second for stallTimeout seconds
    // ends the transfer with CURLE_OPERATION_TIMEDOUT, which get turns into its own message.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallTimeout);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    if (!authorities.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, authorities.c_str());
    return curl;
}

bool platformHttpConnection::open(const std::string& serverAddress, std::string& error) {
    close();
    if (!parseAddress(serverAddress)) {
        error = "\"" + serverAddress + "\" is not an http or https server address";
        return false;
    }
    CURLM* loop = curl_multi_init();
    if (!loop) {
        error = "the HTTP library could not start";
        return false;
    }
    // Set before the probe because run works on this member; from here on the failure paths go
    // through close, which frees it.
    multi = loop;
    // The reachability check: a connection of its own that only connects (and for https
    // checks the certificate), then is closed. It runs on the request loop, so the waiter is
    // called while a slow server is being reached, up to the connect time-out.
    CURL* probe = static_cast<CURL*>(newHandle(error));
    if (!probe) {
        close();
        return false;
    }
    curl_easy_setopt(probe, CURLOPT_URL, serverAddress.c_str());
    curl_easy_setopt(probe, CURLOPT_CONNECT_ONLY, 1L);
    bool tooSlow = false, stoppedWhileWaiting = false;
    const CURLcode code = static_cast<CURLcode>(run(probe, tooSlow, stoppedWhileWaiting));
    curl_easy_cleanup(probe);
    // The flags come before the code, as run returns CURLE_OK when the deadline or the waiter
    // ended it.
    if (tooSlow || stoppedWhileWaiting || code != CURLE_OK) {
        error = tooSlow ? "the server is too slow: it was not reached within " + secondsText(deadlineSeconds)
                : stoppedWhileWaiting ? std::string("stopped while connecting")
                                      : std::string(curl_easy_strerror(code));
        close();
        return false;
    }
    CURL* curl = static_cast<CURL*>(newHandle(error));
    if (!curl) {
        close();
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, &onSocketOpened);
    // The hook is set on this handle and not on the probe, so connectionsOpened leaves the probe
    // out. It holds a pointer to a member, which stays put because the class cannot be copied.
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &opened);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
    handle = curl;
    address = serverAddress;
    while (!address.empty() && address.back() == '/') address.pop_back();
    return true;
}

// Can be called at any stage of open and twice in a row, since null members are skipped. The
// request handle is freed before the multi handle that holds its connection.
void platformHttpConnection::close() {
    if (handle) curl_easy_cleanup(static_cast<CURL*>(handle));
    if (multi) curl_multi_cleanup(static_cast<CURLM*>(multi));
    multi = nullptr;
    handle = nullptr;
    address.clear();
}

// Runs the prepared request on the request loop: the loop waits for the connection at most
// waitIntervalMs at a time, calls the waiter in between, and gives up at the deadline.
int platformHttpConnection::run(void* easy, bool& tooSlow, bool& stoppedWhileWaiting) {
    CURL* curl = static_cast<CURL*>(easy);
    CURLM* loop = static_cast<CURLM*>(multi);
    if (curl_multi_add_handle(loop, curl) != CURLM_OK) return CURLE_FAILED_INIT;
    const auto start = std::chrono::steady_clock::now();
    auto lastWait = start;
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(loop, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(loop, &left))
            if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
                code = message->data.result;
                done = true;
            }
        if (done) break;
        if (running == 0) {
            // Nothing runs and no end was reported: the request cannot go on.
            code = CURLE_GOT_NOTHING;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        // Checked after the completion test, so a transfer that has just finished counts as done
        // even past the deadline.
        if (deadlineSeconds > 0 && std::chrono::duration<double>(now - start).count() > deadlineSeconds) {
            tooSlow = true;
            break;
        }
        if (waitCallback && std::chrono::duration<double, std::milli>(now - lastWait).count() >= double(waitIntervalMs)) {
            lastWait = now;
            if (!waitCallback()) {
                stoppedWhileWaiting = true;
                break;
            }
        }
        curl_multi_poll(loop, nullptr, 0, int(waitIntervalMs), nullptr);
    }
    // The loop's exits all lead here: the handle must leave the multi handle before the next get
    // can add it again or its owner cleans it up. Removing it in mid-transfer ends that transfer.
    curl_multi_remove_handle(loop, curl);
    return code;
}

platformHttpConnection::result platformHttpConnection::get(const std::string& path, int64_t maxBytes,
                                                           const headReceiver& onHead, const receiver& onSlice,
                                                           std::string& error) {
    if (!handle) {
        error = "not connected";
        return failed;
    }
    if (path.empty() || path[0] != '/') {
        error = "the request path \"" + path + "\" does not start with '/'";
        return failed;
    }
    for (unsigned char c : path)
        if (c <= ' ' || c >= 0x7f) {
            error = "the request path holds a blank, a control byte or a byte above 126";
            return failed;
        }
    CURL* curl = static_cast<CURL*>(handle);
    transfer t{&onHead, &onSlice, curl, maxBytes < 0 ? 0 : maxBytes, 0, false, false, std::string()};
    std::string url = address + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    bool tooSlow = false, stoppedWhileWaiting = false;
    CURLcode code = static_cast<CURLcode>(run(curl, tooSlow, stoppedWhileWaiting));
    // t ends with this call while the handle lives on, so the pointer to it is taken out.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    if (tooSlow) {
        error = "the server is too slow: the transfer did not end within " + secondsText(deadlineSeconds);
        return failed;
    }
    if (stoppedWhileWaiting) return stopped;
    if (code == CURLE_OPERATION_TIMEDOUT && t.error.empty()) {
        error = t.headDone ? "the server is too slow: nothing arrived for " + secondsText(double(stallTimeout))
                           : "the server is too slow: it did not answer within " + secondsText(double(stallTimeout));
        return failed;
    }
    if (code == CURLE_OK && !t.headDone) {
        // An empty body: the head is checked here.
        t.headDone = true;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
            error = "the server answered with status " + std::to_string(status);
            return failed;
        }
        if (onHead && !onHead(0)) return stopped;
    }
    // Comes before the code test because a receiver's false arrives here as a write error. A
    // stopped request leaves error untouched.
    if (t.stoppedByReceiver) return stopped;
    if (code != CURLE_OK) {
        error = t.error.empty() ? std::string(curl_easy_strerror(code)) : t.error;
        return failed;
    }
    return ok;
}
