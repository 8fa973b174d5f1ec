// Reads arbitrary bytes as an offline datagram, and hands them to an in-memory peer as one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/net/netMemoryNetwork.h"
#include "platform/net/netMemoryPeer.h"
#include "platform/net/netOfflineFrame.h"

// What decodes is encoded again from the kind, time and payload read, and must come out at the
// input's length; the bytes themselves are not compared. Decoded or not, the input then goes
// straight to a started peer on a network built anew for each call, and the peer's packets are
// drained before shutdown.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    netOfflineFrame::kind kind;
    uint32_t time = 0;
    std::vector<uint8_t> payload;
    if (netOfflineFrame::decode(data, size, kind, time, payload)) {
        std::vector<uint8_t> again = netOfflineFrame::encode(kind, time, payload.data(), payload.size());
        if (again.size() != size) __builtin_trap();
    }
    netMemoryNetwork network;
    netMemoryPeer peer(&network, netAddress::make("127.0.0.1", 0).ip);
    peer.startup(2, 0);
    netMemoryNetwork::datagram d;
    d.from = netAddress::make("127.0.0.2", 5);
    d.to = peer.address();
    d.type = netMemoryNetwork::offline;
    d.bytes.assign(data, data + size);
    peer.arrive(d);
    netPacket out;
    while (peer.receive(out)) {
    }
    peer.shutdown(0);
    return 0;
}
