// Reads arbitrary bytes as a scripted transmitter's file, then builds every report of its first
// seconds and the values in force at times around every line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/hid/platformHidScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platformHidScript script;
    script.parse(std::string(reinterpret_cast<const char*>(data), size));
    uint8_t report[9];
    for (uint64_t k = 0; k < 300; ++k) script.makeReport(k, report);
    for (const auto& l : script.lines) {
        volatile uint8_t v = script.valuesAt(l.timeMs).values[0];
        v = script.valuesAt(uint64_t(l.timeMs) + 1).values[7];
        (void)v;
    }
    volatile int c = script.hasCalibration ? script.calibration[0] + script.calibration[1] + script.calibration[2] : 0;
    (void)c;
    return 0;
}
