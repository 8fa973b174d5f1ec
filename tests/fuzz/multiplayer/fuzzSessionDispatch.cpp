// Hands arbitrary bytes, as a packet from an admitted user, to the host's dispatcher and, as a
// packet from the host, to a client's dispatcher; then carries out what they queued. One session
// on the in-memory network serves every input.
#include <cstddef>
#include <cstdint>

#include "tests/app/multiplayer/sessionWorld.h"

namespace {
sessionWorld& world() {
    static sessionWorld* w = [] {
        auto* made = new sessionWorld();
        made->host();
        made->join("Fuzz");
        return made;
    }();
    return *w;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sessionWorld& w = world();
    sessionProgram& host = *w.programs[0];
    sessionProgram& client = *w.programs[1];
    if (!host.server() || !client.client()) return 0;
    netPacket packet;
    packet.data.assign(data, data + size);
    packet.sender = client.client()->getExternalAddress();
    host.server()->handleMessage(packet);
    packet.sender = client.client()->serverAddress;
    client.client()->handleMessage(packet);
    host.net->executeDeferred();
    client.net->executeDeferred();
    return 0;
}
