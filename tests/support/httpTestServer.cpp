/*
 * Answers HTTP requests on the loopback address from a table of canned routes. One thread accepts
 * connections and gives each its own worker, which reads request heads, records them, looks up the
 * route and writes the answer, deliberately broken where the route asks. The route table, the
 * request records, the worker list and the open sockets are shared under one lock, while an atomic
 * flag tells all the loops to stop. Destruction sets that flag, wakes the blocked threads and
 * joins them before the TLS context goes.
 */
#include "tests/support/httpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cctype>
#include <stdexcept>

namespace testSupport {

namespace {

// One connection's byte stream, plain or TLS.
struct stream {
    int socket;
    SSL* ssl = nullptr;
    // Both kinds of read give zero or less at the end of the stream or on an error, so callers
    // need one test only.
    long read(char* buffer, size_t n) {
        if (ssl) return SSL_read(ssl, buffer, static_cast<int>(n));
        return ::recv(socket, buffer, n, 0);
    }
    // Either kind of write may take only part of the bytes, so it repeats until all are sent.
    // False means the connection is no longer usable.
    bool write(const char* bytes, size_t n) {
        while (n > 0) {
            long w = ssl ? SSL_write(ssl, bytes, static_cast<int>(n)) : ::send(socket, bytes, n, MSG_NOSIGNAL);
            if (w <= 0) return false;
            bytes += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const char* reasonOf(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

httpTestServer::httpTestServer(const std::string& certificateFile, const std::string& keyFile) {
    // A client that hangs up mid-answer makes a write fail, not the test end.
    std::signal(SIGPIPE, SIG_IGN);
    // With no certificate the context stays null, which is what the address and the workers test
    // to choose plain HTTP.
    if (!certificateFile.empty()) {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        if (!context || SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("test server: the certificate or key could not be loaded");
        tls = context;
    }
    listenSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listenSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which is read back below once the socket is bound.
    a.sin_port = 0;
    if (::bind(listenSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenSocket, 16) != 0)
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    socklen_t len = sizeof a;
    ::getsockname(listenSocket, reinterpret_cast<sockaddr*>(&a), &len);
    listenPort = ntohs(a.sin_port);
    // Started last, because the loop uses the listening socket at once.
    acceptor = std::thread([this] { acceptLoop(); });
}

httpTestServer::~httpTestServer() {
    stopping = true;
    ::shutdown(listenSocket, SHUT_RDWR);
    ::close(listenSocket);
    // The acceptor is joined first: after that no worker or socket can be added to the lists
    // walked below.
    acceptor.join();
    {
        // Shutting the sockets down wakes workers blocked in a read. The lock must be released
        // before the joins, since a finishing worker takes it to remove its socket.
        std::lock_guard<std::mutex> g(lock);
        for (int s : openSockets) ::shutdown(s, SHUT_RDWR);
    }
    for (std::thread& t : workers) t.join();
    if (tls) SSL_CTX_free(static_cast<SSL_CTX*>(tls));
}

std::string httpTestServer::address() const {
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(listenPort);
}

// May be called while the server runs. A second call for the same path replaces the answer for
// later requests.
void httpTestServer::route(const std::string& path, const httpRoute& answer) {
    std::lock_guard<std::mutex> g(lock);
    routes[path] = answer;
}

std::vector<httpRequestRecord> httpTestServer::requests() {
    std::lock_guard<std::mutex> g(lock);
    return seen;
}

// A linear congruential generator with a fixed seed, wrapping at 32 bits. Each byte is bits 16 to
// 23 of the state: the first state is 2644521496, which gives 0xA0.
std::string httpTestServer::patternBody(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 214013u + 2531011u;
        s[i] = static_cast<char>(x >> 16);
    }
    return s;
}

void httpTestServer::acceptLoop() {
    while (!stopping) {
        pollfd p{listenSocket, POLLIN, 0};
        // The 100 ms limit makes the loop look at the stop flag even when nobody connects.
        if (::poll(&p, 1, 100) <= 0) continue;
        int s = ::accept(listenSocket, nullptr, nullptr);
        if (s < 0) continue;
        int number = ++connections;
        // Held over both additions, so a worker that ends at once cannot look for its socket
        // before the lists are complete.
        std::lock_guard<std::mutex> g(lock);
        openSockets.push_back(s);
        workers.emplace_back([this, s, number] { serve(s, number); });
    }
}

// Runs on the connection's own thread and handles its requests in turn until the client leaves, an
// answer calls for closing, or the server stops.
void httpTestServer::serve(int socket, int connection) {
    stream io{socket};
    if (tls) {
        io.ssl = SSL_new(static_cast<SSL_CTX*>(tls));
        SSL_set_fd(io.ssl, socket);
        if (SSL_accept(io.ssl) != 1) {
            SSL_free(io.ssl);
            io.ssl = nullptr;
            ::shutdown(socket, SHUT_RDWR);
            ::close(socket);
            return;
        }
    }
    // Bytes received but not yet used. It outlives one request because a read can bring the start
    // of the next one too.
    std::string pending;
    char buffer[4096];
    bool open = true;
    while (open && !stopping) {
        size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
            long n = io.read(buffer, sizeof buffer);
            if (n <= 0) {
                open = false;
                break;
            }
            pending.append(buffer, static_cast<size_t>(n));
        }
        if (!open) break;
        std::string head = pending.substr(0, end);
        // Drops the head and its four-byte blank-line ending; what remains begins the next
        // request.
        pending.erase(0, end + 4);
        httpRequestRecord record;
        record.connection = connection;
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the two characters from
        // 4. Without two spaces the path stays empty.
        size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        if (sp1 != std::string::npos && sp2 != std::string::npos) record.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
        // Header names ignore case. The lowered copy has the same length, so positions found in it
        // also fit the original, from which the value is taken with its case kept.
        std::string lowered = lower(head);
        size_t ua = lowered.find("\r\nuser-agent:");
        if (ua != std::string::npos) {
            // 13 is the length of the text searched for, line break included. The last header has
            // no line break after it, as the head was cut there, so its value runs to the end.
            size_t start = ua + 13, stop = head.find("\r\n", start);
            record.userAgent = head.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
            while (!record.userAgent.empty() && record.userAgent[0] == ' ') record.userAgent.erase(0, 1);
        }
        httpRoute answer;
        bool found;
        {
            // The route is copied out so that a slow answer does not hold the lock. The request is
            // recorded even if no route matches.
            std::lock_guard<std::mutex> g(lock);
            seen.push_back(record);
            auto it = routes.find(record.path);
            found = it != routes.end();
            if (found) answer = it->second;
        }
        if (!found) {
            answer.status = 404;
            answer.body = "<html><body>Not found</body></html>";
        }
        if (answer.stall) {
            // Hold the connection, sending nothing, until the server stops.
            while (!stopping) {
                pollfd p{socket, POLLIN, 0};
                ::poll(&p, 1, 100);
                if (p.revents & (POLLHUP | POLLERR)) break;
                if (p.revents & POLLIN) {
                    // Whatever the client sends meanwhile is read and dropped; a result of zero or
                    // less means it has gone.
                    long n = io.read(buffer, sizeof buffer);
                    if (n <= 0) break;
                }
            }
            break;
        }
        std::string response = "HTTP/1.1 " + std::to_string(answer.status) + " " + reasonOf(answer.status) + "\r\n";
        bool closeAfter = false;
        if (answer.contentLength == -1) response += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        else if (answer.contentLength == -2) {
            response += "Connection: close\r\n";
            closeAfter = true;
        } else
            response += "Content-Length: " + std::to_string(answer.contentLength) + "\r\n";
        response += answer.extraHeaders + "\r\n";
        size_t bodyBytes = answer.body.size();
        // The length header is already written from the full size: a 1000-byte body with
        // closeAfter 100 announces 1000 bytes, sends 100 and closes.
        if (answer.closeAfter >= 0 && static_cast<size_t>(answer.closeAfter) < bodyBytes) {
            bodyBytes = static_cast<size_t>(answer.closeAfter);
            closeAfter = true;
        }
        // After a false length the client cannot tell where the next answer starts, so the
        // connection cannot be kept.
        if (answer.contentLength >= 0 && static_cast<size_t>(answer.contentLength) != answer.body.size()) closeAfter = true;
        if (!io.write(response.data(), response.size())) break;
        if (answer.dripBytes > 0) {
            bool sent = true;
            for (size_t at = 0; at < bodyBytes && sent && !stopping;) {
                const size_t n = std::min(answer.dripBytes, bodyBytes - at);
                sent = io.write(answer.body.data() + at, n);
                at += n;
                // Sleeps in 20 ms steps to notice a stop soon, so the pause rounds up: 50 ms
                // becomes three steps, 60 ms.
                for (int waited = 0; waited < answer.dripPauseMs && !stopping; waited += 20) ::usleep(20000);
            }
            if (!sent || stopping) break;
        } else if (!io.write(answer.body.data(), bodyBytes)) {
            break;
        }
        if (closeAfter) break;
    }
    if (io.ssl) {
        SSL_shutdown(io.ssl);
        SSL_free(io.ssl);
    }
    {
        // Removed before the close, because the system may reuse the number and the destructor
        // would then shut down an unrelated socket.
        std::lock_guard<std::mutex> g(lock);
        openSockets.erase(std::remove(openSockets.begin(), openSockets.end(), socket), openSockets.end());
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

}  // namespace testSupport
