// Plays arbitrary bytes as the messages of a stranger connected to a protected session's host:
// each message is a length byte and that many bytes, sent on the stranger's connection and taken
// by the host's whole receive loop (admission with 85, the challenge 86 and the answer 83, the
// engine's own messages and the application's). Then the session's own pilot must still be in it.
#include <cstddef>
#include <cstdint>

#include "tests/app/multiplayer/sessionWorld.h"

namespace {
sessionWorld& world() {
    static sessionWorld* w = [] {
        auto* made = new sessionWorld();
        made->host(8, "secret");
        made->join("Pilot", "secret");
        return made;
    }();
    return *w;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sessionWorld& w = world();
    sessionProgram& host = *w.programs[0];
    if (!host.server() || w.programs.size() < 2 || !w.programs[1]->client()) return 0;
    static unsigned stranger = 0;
    w.network.setNextPeerAddress("127.0.1." + std::to_string(1 + (stranger++ % 200)));
    std::unique_ptr<netPeer> peer = netCreatePeer();
    if (!peer->startup(2, 0)) return 0;
    const netAddress server = netAddress::make("127.0.0.1", w.hostPort);
    peer->connect("127.0.0.1", w.hostPort);
    w.run(30);
    size_t at = 0;
    while (at < size) {
        size_t length = data[at++];
        if (length > size - at) length = size - at;
        if (length) peer->send(data + at, length, netReliability::reliableOrdered, server, false);
        at += length;
        w.run(10);
        netPacket drained;
        while (peer->receive(drained)) {
        }
    }
    peer->shutdown(0);
    w.run(30);
    if (host.server()->getUserCount() < 2) __builtin_trap();
    return 0;
}
