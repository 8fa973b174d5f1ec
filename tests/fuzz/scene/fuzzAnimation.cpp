// Feeds arbitrary bytes to the animation reader, against a small geometry with two nodes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/simAnimation.h"
#include "engine/scene/simGeometry.h"
#include "platform/window/platformMessageBox.h"

namespace {

// A geometry of two nodes, "a" and its child "b", built in memory.
void appendU32(std::string& out, uint32_t v) {
    // Lowest byte first: 0x3F800000 goes out as 00 00 80 3F.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The name overwrites the start of a zero-filled field, which stays 128 bytes only while the name
// is no longer than that. The caller must append as many child nodes as it announces.
void appendNode(std::string& out, const char* name, uint32_t children) {
    std::string field(128, '\0');
    field.replace(0, std::char_traits<char>::length(name), name);
    out += field;
    appendU32(out, 0);                         // kind
    out += std::string(6 * 4, '\0');           // bounds
    // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, and 0x3F800000 is the bits of
    // 1.0f.
    for (int i = 0; i < 16; ++i) appendU32(out, (i % 5 == 0) ? 0x3F800000u : 0);  // identity
    appendU32(out, 0);                         // layers
    appendU32(out, children);
}
std::string twoNodeGeometry() {
    std::string out;
    for (int i = 0; i < 4; ++i) appendU32(out, 0);
    out.push_back('\0');
    out += std::string(6 * 4, '\0');
    appendU32(out, 0);  // materials
    appendU32(out, 0);  // vertices
    appendU32(out, 1);  // roots
    appendNode(out, "a", 1);
    appendNode(out, "b", 0);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and shared by all later ones. The sink goes in before anything is
    // read, so message requests get their default result from the start.
    static simGeometry* geometry = [] {
        platformMessageBox::installSink([](const platformMessageBox::request& r) { return platformMessageBox::defaultResult(r); });
        auto* g = new simGeometry(nullptr, "", "");
        // If the bytes built above no longer match what the geometry reader takes, stop here
        // instead of running on without a usable geometry.
        if (!g->readFromMemory(twoNodeGeometry())) __builtin_trap();
        return g;
    }();
    simAnimation animation(nullptr, "", "");
    animation.geometry = geometry;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (animation.readFromMemory(bytes)) {
        for (auto& record : animation.nodes)
            if (record->keyCount != record->keys.size()) __builtin_trap();
        animation.applyKeys(2.25);
        // Goes by the geometry's nodes, not the animation's records, so both are asked for a
        // matrix whatever the input named.
        for (int i = 0; i < geometry->getNodeCount(); ++i)
            simAnimation::nodeMatrix(*geometry->getNode(i), simMatrix(), 2.25);
    }
    return 0;
}
