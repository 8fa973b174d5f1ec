// A ".vxr" recording with hostile contents. The first byte chooses what the rest is: a whole
// file (header and compressed body), or a plain body that is compressed here and given a header
// that announces its true sizes, so that the body reader is reached with any bytes. Reading must
// fail cleanly or give a recording whose counts and times playback can use.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/recorder/vxFlightRecorderModel.h"
#include "app/recorder/vxRecordingFile.h"
#include "engine/core/utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        unsigned char* packed = nullptr;
        unsigned long packedLength = 0;
        utils::compress(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), packed, packedLength, -1);
        vxRecordingHeader h;
        h.uncompressedSize = int32_t(bytes.size());
        h.compressedSize = int32_t(packedLength);
        std::string file;
        h.write(file);
        file.append(reinterpret_cast<const char*>(packed), packedLength);
        delete[] packed;
        bytes = file;
    }
    vxRecordingHeader header;
    vxRecordingBody body;
    std::string reason;
    if (!vxRecordingFile::parse(bytes, header, body, reason)) return 0;
    if (!std::isfinite(body.length) || body.length < 0) __builtin_trap();
    for (const auto& m : body.models) {
        for (size_t i = 1; i < m->frames.size(); ++i)
            if (!(m->frames[i - 1].time <= m->frames[i].time)) __builtin_trap();
        // Posing against a geometry of a different node count stays inside both.
        std::vector<vxFlightRecorderModel::nodeEntry> out(3);
        if (m->frames.size() >= 2)
            vxFlightRecorderModel::poseNodes(m->frames[0], m->frames[1], 0.5f, {0, 1, 3}, out);
        m->findFrame(body.length / 2);
    }
    // What was read writes back to the size the writer computes.
    if (vxRecordingFile::writeBody(body).size() != vxRecordingFile::bodySize(body)) __builtin_trap();
    return 0;
}
