// Reads arbitrary bytes as a ".vxc" control profile, then uses what it read: every mapping is
// evaluated for every pilot, stepped once and written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/controls/vxControlProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    vxControlProfile profile;
    if (!profile.fromBytes(bytes, "fuzz.vxc")) return 0;
    for (int pilot = 0; pilot < 8; ++pilot) {
        profile.update(16.0, pilot);
        for (vxControlProfileMapping& m : profile.mappings) {
            volatile float v = m.getValue(pilot, false) + m.getValue(pilot, true);
            volatile bool s = m.hasChangedSign(pilot);
            (void)v;
            (void)s;
            (void)m.getInputText();
            (void)m.getDisplayName();
        }
    }
    vxControlProfile again;
    again.fromBytes(profile.toBytes(), "fuzz.vxc");
    return 0;
}
