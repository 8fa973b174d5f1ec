// Feeds arbitrary bytes to the ".geo" reader: it must fail cleanly or read a consistent tree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/simGeometry.h"
#include "platform/window/platformMessageBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        platformMessageBox::installSink([](const platformMessageBox::request& r) { return platformMessageBox::defaultResult(r); });
        return true;
    }();
    (void)quiet;
    static simGeometry geometry(nullptr, "", "sortNodeHeight");
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (geometry.readFromMemory(bytes)) {
        // Every kept range lies inside the vertices read; every node is numbered in place.
        for (simOptreeNode* range : geometry.optreeNodes)
            if (range->endVertex > geometry.vertexCopies.size() || range->firstVertex >= range->endVertex)
                __builtin_trap();
        for (int i = 0; i < geometry.getNodeCount(); ++i)
            if (geometry.getNode(i)->index != i) __builtin_trap();
        geometry.setScale(geometry.scale * 2);
        geometry.findNode("x");
    }
    return 0;
}
