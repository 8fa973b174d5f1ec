// Flies the whole program at random (tools/explorer/explorer.h) and exits with 1 when the run
// failed, printing the seed and where its steps were written.
//
//     explorer [--seed N] [--steps N] [--seconds S] [--start returning|fresh] [--steps-file F]
//              [--replay F] [--plant KIND] [--frame-limit-ms MS] [--memory-limit-mb MB]
//              [--settings FOLDER] [--verbose]
//
// Without --settings the run gets a temporary settings folder. The frame limit is 2000 ms in an
// optimised build and ten times that in an instrumented or unoptimised one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/window/platformDriverResidency.h"
#include "tools/explorer/explorer.h"

namespace {
bool instrumented() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#endif
#endif
#ifndef NDEBUG
    return true;
#else
    return false;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // The second pilot's program, which a run may start, keeps them loaded too.
    platformDriverResidency::keepGraphicsDriversLoaded();
    platformDriverResidency::preloadGraphicsDriversInStartedPrograms();
    explorerOptions options;
    const std::string self = argv[0];
    options.programFolder = self.find('/') == std::string::npos ? "." : self.substr(0, self.rfind('/'));
    options.frameLimitMs = instrumented() ? 20000 : 2000;
    options.memoryLimitMb = instrumented() ? 1536 : 512;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        auto take = [&]() { ++i; return std::string(v ? v : ""); };
        if (a == "--verbose") options.verbose = true;
        else if (!v) { std::fprintf(stderr, "explorer: %s needs a value\n", a.c_str()); return 2; }
        else if (a == "--seed") options.seed = uint32_t(std::strtoul(take().c_str(), nullptr, 10));
        else if (a == "--steps") options.steps = std::atol(take().c_str());
        else if (a == "--seconds") options.seconds = std::atof(take().c_str());
        else if (a == "--start") options.start = take();
        else if (a == "--steps-file") options.stepsFile = take();
        else if (a == "--replay") options.replayFile = take();
        else if (a == "--plant") options.plant = take();
        else if (a == "--frame-limit-ms") options.frameLimitMs = std::atof(take().c_str());
        else if (a == "--memory-limit-mb") options.memoryLimitMb = std::atof(take().c_str());
        else if (a == "--settings") options.userFolder = take();
        else { std::fprintf(stderr, "explorer: unknown argument %s\n", a.c_str()); return 2; }
    }
    if (options.start != "returning" && options.start != "fresh") {
        std::fprintf(stderr, "explorer: --start is \"returning\" or \"fresh\"\n");
        return 2;
    }
    if (options.userFolder.empty()) {
        char folder[] = "/tmp/explorerXXXXXX";
        if (!mkdtemp(folder)) return 1;
        options.userFolder = folder;
    }

    if (options.stepsFile.empty()) options.stepsFile = options.userFolder + "/explorer-steps.txt";
    // No browser, installer or other program is started from a run, and the run keeps a home and
    // runtime folder of its own: nothing is written to the user's, and the program's one-instance
    // lock does not meet programs that other runs or tests have started.
    setenv("PATH", "/nonexistent", 1);
    const std::string own = options.userFolder + "/explorer-home";
    std::error_code error;
    for (const char* sub : {"/Documents", "/runtime"}) std::filesystem::create_directories(own + sub, error);
    setenv("HOME", own.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (own + "/Documents").c_str(), 1);
    setenv("XDG_DATA_HOME", (own + "/.local/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (own + "/runtime").c_str(), 1);
    if (options.replayFile.empty())
        std::printf("explorer: seed %u, start %s, steps written to %s\n", options.seed, options.start.c_str(),
                    options.stepsFile.c_str());
    else
        std::printf("explorer: replaying %s, steps written to %s\n", options.replayFile.c_str(), options.stepsFile.c_str());
    std::fflush(stdout);
    const explorerResult r = runExplorer(options);
    std::printf("explorer: seed %u: %ld steps, %ld frames, %ld restarts, slowest frame %.0f ms, peak memory %.0f MB: %s\n",
                r.seed, r.steps, r.frames, r.restarts, r.slowestFrameMs, r.peakRssMb,
                r.failed ? ("FAILED: " + r.failure).c_str() : "passed");
    if (r.failed) std::printf("explorer: seed %u failed; its steps are in %s\n", r.seed, options.stepsFile.c_str());
    return r.failed ? 1 : 0;
}
