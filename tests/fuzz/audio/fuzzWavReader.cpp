#include <cstddef>
#include <cstdint>

#include "platform/audio/platformWavReader.h"

// Any byte string: the reader either refuses it or hands out a format whose frame size
// divides the sample data it kept.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platformWavReader reader;
    if (reader.parse(data, size)) {
        const platformWaveFormat& f = reader.getFormat();
        if (f.blockAlign == 0 || reader.getDataSize() % f.blockAlign != 0 || reader.getDataSize() > size) __builtin_trap();
        volatile uint8_t sum = 0;
        for (uint8_t b : reader.getData()) sum = static_cast<uint8_t>(sum + b);
    }
    return 0;
}
