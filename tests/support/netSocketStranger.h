#pragma once
// A stranger's one UDP socket (one address and port) that opens many connections to one host:
// what a hostile program can do below the peer layer, which opens one connection per socket.
#include <cstdint>
#include <memory>
#include <string>

class netSocketStranger {
public:
    // A socket bound to the loopback address given (127.0.0.x), any port.
    explicit netSocketStranger(const std::string& bindAddress, int maxConnections = 64);
    ~netSocketStranger();
    netSocketStranger(const netSocketStranger&) = delete;
    netSocketStranger& operator=(const netSocketStranger&) = delete;

    // Starts count more connections to host:port from this socket.
    void open(const std::string& host, uint16_t port, int count);
    // Services the socket for the seconds given (answers what the host sends; keeps the
    // connections standing).
    void pump(double seconds);
    // Sends every standing connection the bytes on channel 0, reliable.
    void sendAll(const uint8_t* data, size_t length);
    uint16_t port() const;

private:
    struct parts;
    std::unique_ptr<parts> p;
};
