// A ".vxr" recording with hostile contents. The first byte chooses what the rest is: a whole
// file (header and compressed body), or a plain body that is compressed here and given a header
// that announces its true sizes, so that the body reader is reached with any bytes. Reading must
// fail cleanly or give a recording whose counts and times playback can use, and what reading
// allocates stays within the stated multiple of the body the header announces (the allocator's
// hooks count it); no single allocation may pass the limit set below.
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/recorder/vxFlightRecorderModel.h"
#include "app/recorder/vxRecordingFile.h"
#include "engine/core/utils.h"

namespace {

// The bytes allocated and not yet freed while a read is measured, and their peak.
bool measuring = false;
int64_t live = 0, peak = 0;

void onMalloc(const volatile void*, size_t size) {
    if (!measuring) return;
    live += int64_t(size);
    peak = std::max(peak, live);
}

void onFree(const volatile void* p) {
    if (!measuring || !p) return;
    live -= int64_t(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}

}  // namespace

// The target runs with a limit on any one allocation, whatever the command line gives.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static char limit[] = "-malloc_limit_mb=64";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, limit);
    args.push_back(nullptr);
    *argc = int(args.size() - 1);
    *argv = args.data();
    __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        std::string file;
        vxRecordingFile::packBody(bytes, vxRecordingHeader(), file);
        bytes = file;
    }
    // The body the header announces (what the reader may take memory in proportion to).
    int64_t announced = 0;
    {
        vxRecordingHeader h;
        size_t offset = 0;
        if (h.read(bytes, offset)) announced = std::max<int64_t>(h.uncompressedSize, 0);
    }
    vxRecordingHeader header;
    vxRecordingBody body;
    std::string reason;
    live = peak = 0;
    measuring = true;
    bool parsed = vxRecordingFile::parse(bytes, header, body, reason);
    measuring = false;
    // An allowance for what does not grow with the body: zlib's working state and window (under
    // 64 kB), the header's lists (in proportion to the file) and the reason text.
    if (peak > vxRecordingFile::loadMultiple * announced + 4 * int64_t(bytes.size()) + 64 * 1024) __builtin_trap();
    // What the dialogs read of a header, in and out of range.
    for (int i = -1; i <= header.getModelCount(); ++i) header.getModel(i);
    for (int i = -1; i <= header.getFlyingSiteCount(); ++i) header.getFlyingSite(i);
    if (!parsed) return 0;
    if (!std::isfinite(body.length) || body.length < 0) __builtin_trap();
    for (const auto& m : body.models) {
        for (size_t i = 1; i < m->frames.size(); ++i)
            if (!(m->frames[i - 1].time <= m->frames[i].time)) __builtin_trap();
        for (const auto& f : m->frames)
            if (f.nodes.size() > size_t(vxRecordingFile::maximumNodes)) __builtin_trap();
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
