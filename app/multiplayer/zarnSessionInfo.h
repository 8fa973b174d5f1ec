#pragma once
#include <array>
#include <cstdint>
#include <string>

// The 372-byte session description a host publishes as its offline-ping answer and a search
// shows. The password field is never filled in a published block: only the protected flag
// tells that the session has one.
struct zarnSessionInfo {
    static constexpr size_t packedSize = 372;
    static constexpr const char* awaiting = "Awaiting session information";

    std::string sessionName = awaiting;
    std::string sessionType = awaiting;
    std::string location;
    std::string flyingSite = awaiting;
    std::string hostPilot = awaiting;
    std::string password;
    int32_t maxUsers = 0;
    int32_t currentUsers = 0;
    bool passwordProtected = false;
    bool creationFlag = false;
    std::string version;

    std::array<uint8_t, packedSize> pack() const;
    // False (and nothing changed) when a text does not end inside its field or a count is out of
    // range.
    bool unpack(const uint8_t* data, size_t length);
};
