#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 for the tests: started on a free port, it answers GET
// requests from a route table, keeps connections alive, and can misbehave as a route asks
// (a status with a page, no length, a false length, a body cut off, no answer at all). With a
// certificate and key (PEM files) it speaks TLS.
namespace testSupport {

struct httpRoute {
    httpRoute() = default;
    httpRoute(int status, const std::string& body) : status(status), body(body) {}
    int status = 200;
    std::string body;
    // Content-Length: -1 the body's own length; -2 none (the connection closes after the body);
    // any other value is sent as it is.
    int64_t contentLength = -1;
    // After this many body bytes the connection is closed (-1: the whole body is sent).
    int64_t closeAfter = -1;
    // Send nothing at all and hold the connection until the server stops.
    bool stall = false;
    // Drip the body: this many bytes, then a pause of dripPauseMs, and so on until the body is
    // sent or the server stops (0: the body is sent at once).
    size_t dripBytes = 0;
    int dripPauseMs = 1000;
    std::string extraHeaders;  // whole lines, each ending in "\r\n"
};

struct httpRequestRecord {
    std::string path;
    std::string userAgent;
    int connection = 0;  // the number of the connection it came on, from 1
};

class httpTestServer {
public:
    // certificateFile and keyFile (both or neither): serve TLS with that certificate.
    explicit httpTestServer(const std::string& certificateFile = std::string(), const std::string& keyFile = std::string());
    ~httpTestServer();

    void route(const std::string& path, const httpRoute& answer);
    int port() const { return listenPort; }
    // "http://127.0.0.1:<port>" (https for a TLS server).
    std::string address() const;
    std::vector<httpRequestRecord> requests();
    int connectionCount() const { return connections.load(); }

    // A body of n bytes that is the same in every run.
    static std::string patternBody(size_t n);

private:
    void acceptLoop();
    void serve(int socket, int connection);
    int listenSocket = -1;
    int listenPort = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> connections{0};
    std::thread acceptor;
    std::mutex lock;
    std::map<std::string, httpRoute> routes;
    std::vector<httpRequestRecord> seen;
    std::vector<std::thread> workers;
    std::vector<int> openSockets;
    void* tls = nullptr;  // SSL_CTX
};

}  // namespace testSupport
