// Any bytes as a model message from another pilot: the reader either refuses them with a reason
// or gives a message that writes back to the same bytes (padding and time slots aside, which it
// ignores); a read message is then kept by a networking object of a fixed size, whose snapshot
// list stays ordered and capped whatever arrives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/model/vxModelNetworking.h"
#include "app/model/vxModelStateMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vxModelNetworking networking;
    static bool counted = [] {
        networking.setCounts(3, 2);
        return true;
    }();
    (void)counted;
    vxModelStateMessage message;
    std::string reason;
    if (!vxModelStateMessages::read(data, size, message, reason)) {
        if (reason.empty()) std::abort();
        return 0;
    }
    std::vector<uint8_t> written = vxModelStateMessages::write(message);
    if (written.size() != size) std::abort();
    vxModelStateMessage again;
    if (!vxModelStateMessages::read(written.data(), written.size(), again, reason)) std::abort();
    if (vxModelStateMessages::write(again) != written) std::abort();
    networking.receive(message);
    const auto& list = networking.snapshots();
    if (list.size() > vxModelNetworking::maximumSnapshots) std::abort();
    for (size_t i = 1; i < list.size(); ++i)
        if (!(list[i - 1]->time < list[i]->time)) std::abort();
    vxModelNetworkingState shown(&networking, 0, 0, 0);
    networking.stateAt(message.time, shown);
    return 0;
}
