// Reads arbitrary bytes as the header of a flying-site file, as the scenery screen lists
// sites: a refused header gives no texts, an accepted one two texts of at most 256 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/screens/zarnSceneryScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string name, description;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (zarnSceneryScreen::parseSiteHeader(bytes, name, description) && (name.size() > 256 || description.size() > 256))
        std::abort();
    return 0;
}
