// The flight recorder's costs for one model of 20 drawn nodes and one sound, recorded at its
// 10 frames per second:
// - bytes per recorded minute on disk (the compressed file) and in memory (the frames as held),
//   each against the uncompressed body of that minute (target: memory within 1.5 x the body);
// - the playback cost per frame (finding the frame pair, mixing the state, posing the nodes) of a
//   recording as long as the cap allows against a one-minute recording, in the same run
//   (target: ratio within 1.2);
// - the peak memory that loading a recording allocates (inflating and reading its body) against
//   the size of the inflated body (target: within vxRecordingFile::loadMultiple), for a recorded
//   minute and for a file of 20 kB whose frames hold only absent nodes (one byte each in the
//   body, a whole node each in memory), which is refused; the time of that refusal against the
//   time of loading the minute.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxFlightRecorderModel.h"
#include "app/recorder/vxRecordingFile.h"
#include "bench/benchRounds.h"
#include "engine/core/utils.h"

// The bytes allocated and not yet freed while a load is measured, and their peak: counted by the
// allocator's hooks in a sanitized build, by replacing the global allocation functions otherwise.
namespace allocations {
bool measuring = false;
int64_t live = 0, peak = 0;
void added(size_t n) {
    if (!measuring) return;
    live += int64_t(n);
    peak = std::max(peak, live);
}
void removed(size_t n) {
    if (measuring) live -= int64_t(n);
}
}  // namespace allocations

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_BENCH_SANITIZED 1
#endif
#endif

#ifdef CORVANE_BENCH_SANITIZED
#include <sanitizer/allocator_interface.h>
namespace {
void onMalloc(const volatile void*, size_t n) { allocations::added(n); }
void onFree(const volatile void* p) {
    if (p) allocations::removed(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}
void countAllocations() { __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree); }
}  // namespace
#else
namespace {
void* counted(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    allocations::added(malloc_usable_size(p));
    return p;
}
void uncounted(void* p) {
    if (!p) return;
    allocations::removed(malloc_usable_size(p));
    std::free(p);
}
void countAllocations() {}
}  // namespace
void* operator new(size_t n) { return counted(n); }
void* operator new[](size_t n) { return counted(n); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, size_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t) noexcept { uncounted(p); }
#endif

namespace {

const int nodeCount = 20;

std::unique_ptr<vxFlightRecorderModel> modelOf(float minutes) {
    auto m = std::make_unique<vxFlightRecorderModel>();
    m->modelSelection = zarnModelSelection("pittsSpecial", "Default", "Default");
    m->geometryName = "pittsSpecial.geo";
    m->soundNames = {"engine.wav"};
    const int frames = int(minutes * 600);
    m->frames.reserve(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        vxFlightRecorderFrame_modelState f;
        f.time = 100.0f * float(i);
        f.nodes.resize(nodeCount);
        for (int n = 0; n < nodeCount; ++n) {
            auto& node = f.nodes[size_t(n)];
            node.present = 1;
            node.pivot = simVector3(float(n), 0, 0);
            node.matrix = simMatrixRotationY(0.01f * float(i + n)) * simMatrixTranslation(float(i), 100, float(n));
            node.colour.set(255, 200, 200, 200);
        }
        f.sounds.push_back({0, 80, 100 + i % 50});
        f.objectState.position = simVector3(float(i), 100, 0);
        m->frames.push_back(std::move(f));
    }
    m->endTime = 100.0f * float(frames);
    return m;
}

// A file of about 20 kB: one model whose 5000 frames hold 1000 absent nodes each.
std::string absentNodesFile() {
    vxRecordingBody body;
    body.length = 500000;
    auto m = std::make_unique<vxFlightRecorderModel>();
    m->modelSelection = zarnModelSelection("pittsSpecial", "Default", "Default");
    m->geometryName = "pittsSpecial.geo";
    m->endTime = body.length;
    body.models.push_back(std::move(m));
    std::string plain = vxRecordingFile::writeBody(body);
    const size_t frameCountAt = 16 + 32 * 4 + 4 + 4 + 12;
    const int32_t frames = 5000, nodes = 1000;
    std::string frameBytes;
    for (int32_t f = 0; f < frames; ++f) {
        const float time = 100.0f * float(f);
        frameBytes.append(reinterpret_cast<const char*>(&time), 4);
        frameBytes.append(reinterpret_cast<const char*>(&nodes), 4);
        frameBytes.append(size_t(nodes) + 4 + vxAircraftState::packedSize + 38, '\0');
    }
    std::memcpy(&plain[frameCountAt], &frames, 4);
    plain.insert(frameCountAt + 4, frameBytes);
    std::string file;
    vxRecordingFile::packBody(plain, vxRecordingHeader(), file);
    return file;
}

size_t memoryOf(const vxFlightRecorderModel& m) {
    size_t bytes = m.frames.capacity() * sizeof(vxFlightRecorderFrame_modelState);
    for (const auto& f : m.frames)
        bytes += f.nodes.capacity() * sizeof(vxFlightRecorderFrame_nodeState) +
                 f.sounds.capacity() * sizeof(vxFlightRecorderFrame_soundState);
    return bytes;
}

}  // namespace

int main() {
    vxRecordingBody minute;
    minute.length = 60000;
    minute.models.push_back(modelOf(1));
    const double body = double(vxRecordingFile::bodySize(minute));
    std::string file;
    vxRecordingFile::compose(minute, {}, simVersion(), file);
    const double memory = double(memoryOf(*minute.models[0]));
    std::printf("per recorded minute of one model: body %.0f bytes, file %.0f bytes (%.2f x body), memory %.0f "
                "bytes (%.2f x body, target 1.5)\n",
                body, double(file.size()), double(file.size()) / body, memory, memory / body);

    // Loading that minute back, and refusing the file of absent nodes: the peak of what inflating
    // and reading allocate, and the time each takes.
    countAllocations();
    auto load = [](const std::string& bytes, const char* what) {
        vxRecordingHeader header;
        vxRecordingBody loaded;
        std::string reason;
        allocations::live = allocations::peak = 0;
        allocations::measuring = true;
        const auto start = std::chrono::steady_clock::now();
        const bool parsed = vxRecordingFile::parse(bytes, header, loaded, reason);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        allocations::measuring = false;
        // The body the header announces (a refused load leaves the header it was given unread).
        vxRecordingHeader announced;
        size_t offset = 0;
        announced.read(bytes, offset);
        const double inflated = double(announced.uncompressedSize);
        std::printf("%s (%.0f bytes, %s): body %.0f bytes, peak allocated %.0f bytes (%.2f x body, target %d), "
                    "%.1f ms\n",
                    what, double(bytes.size()), parsed ? "loaded" : ("refused: " + reason).c_str(), inflated,
                    double(allocations::peak), inflated > 0 ? double(allocations::peak) / inflated : 0.0,
                    int(vxRecordingFile::loadMultiple), ms);
        return ms;
    };
    const double minuteMs = load(file, "loading a recorded minute");
    const double refusedMs = load(absentNodesFile(), "a file of absent nodes");
    std::printf("refusing the file of absent nodes against loading the minute: ratio %.2f\n",
                minuteMs > 0 ? refusedMs / minuteMs : 0.0);

    const float capMinutes = vxFlightRecorder::maximumLength / 60000.0f;
    auto longest = modelOf(capMinutes);
    std::vector<vxFlightRecorderModel::nodeEntry> poses(nodeCount);
    const std::vector<uint32_t> kinds(nodeCount, 0);
    float tShort = 0, tLong = 0;
    auto step = [&](vxFlightRecorderModel& m, float& t, float length) {
        t += 16.7f;
        if (t >= length - 100) t = 0;
        int i = m.findFrame(t);
        if (i < 0) return;
        const auto& a = m.frames[size_t(i)];
        const auto& b = m.frames[size_t(i) + 1];
        float f = (t - a.time) / (b.time - a.time);
        m.currentState = vxFlightRecorderModel::mixState(a, b, f);
        vxFlightRecorderModel::poseNodes(a, b, f, kinds, poses);
    };
    benchRounds::figures fig = benchRounds::alternate(
        40000, [&] { step(*longest, tLong, capMinutes * 60000); }, [&] { step(*minute.models[0], tShort, 60000); });
    std::printf("playback per frame: %.0f-minute recording %.4f ms, 1-minute recording %.4f ms, ratio %.2f "
                "(target 1.2)\n",
                capMinutes, fig.ours, fig.baseline, fig.ratio());
    return 0;
}
