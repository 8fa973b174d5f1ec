// Feeds arbitrary bytes to the effect file reader: it must answer with a result and its
// messages, never crash, and a file it accepts must hold techniques with complete passes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/scene/simShaderEffectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    simShaderEffectFile file;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (file.parse(text, "fuzz.fx")) {
        if (file.techniques.empty() || !file.errors.empty()) std::abort();
        for (const auto& t : file.techniques) {
            if (t.passes.empty() || file.findTechnique(t.name) != &t) std::abort();
            for (const auto& p : t.passes)
                if (p.vertex.empty() || p.fragment.empty()) std::abort();
        }
    } else if (file.errors.empty() || !file.techniques.empty()) {
        std::abort();
    }
    return 0;
}
