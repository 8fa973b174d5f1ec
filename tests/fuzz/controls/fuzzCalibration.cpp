// Reads arbitrary bytes as a "controller_%d.vxt" calibration file, then maps every raw value of
// every channel, in and out of a capture, and writes the file image back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/controls/vxUsbCalibration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    vxUsbCalibration calibration(nullptr);
    calibration.read(bytes);
    for (int pass = 0; pass < 2; ++pass) {
        calibration.capturing = pass == 1;
        for (int c = 0; c < 8; ++c)
            for (int raw = 0; raw < 256; ++raw) {
                volatile float v = calibration.mapRawValue(c, raw);
                (void)v;
            }
        for (int c = 0; c < 8; ++c) {
            volatile float v = calibration.getMixedValue(c) + calibration.getMixedSmoothedValue(c);
            (void)v;
        }
    }
    calibration.capturing = false;
    for (int r = 0; r < 8; ++r) (void)calibration.countMixInputs(r);
    vxUsbCalibration copy(nullptr);
    copy.read(calibration.write());
    return 0;
}
