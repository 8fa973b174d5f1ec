#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

// The timing shared by the benchmarks that set one of our paths against a plain baseline doing
// the same work: a short warm-up, then alternating rounds of each, so both see the same machine
// load, and a table of milliseconds per frame with the ratio ours / baseline.
namespace benchRounds {

struct figures {
    double ours = 0, baseline = 0;  // milliseconds per frame
    double ratio() const { return baseline > 0 ? ours / baseline : 0.0; }
};

// Five warm-up frames of each, then four rounds of frames / 4 frames of ours followed by as many
// of the baseline.
template <class Ours, class Baseline>
figures alternate(int frames, Ours&& ours, Baseline&& baseline) {
    auto seconds = [](std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    for (int i = 0; i < 5; ++i) {
        ours();
        baseline();
    }
    figures out;
    for (int round = 0; round < 4; ++round) {
        auto a = std::chrono::steady_clock::now();
        for (int i = 0; i < frames / 4; ++i) ours();
        auto b = std::chrono::steady_clock::now();
        for (int i = 0; i < frames / 4; ++i) baseline();
        auto c = std::chrono::steady_clock::now();
        out.ours += seconds(a, b);
        out.baseline += seconds(b, c);
    }
    out.ours = out.ours * 1000.0 / (frames / 4 * 4);
    out.baseline = out.baseline * 1000.0 / (frames / 4 * 4);
    return out;
}

// The same rounds for any number of paths: five warm-up frames of each, then four rounds in which
// each path in turn draws frames / 4 frames. Milliseconds per frame, one figure per path.
inline std::vector<double> alternateAll(int frames, const std::vector<std::function<void()>>& paths) {
    std::vector<double> seconds(paths.size(), 0.0);
    for (int i = 0; i < 5; ++i)
        for (const auto& p : paths) p();
    for (int round = 0; round < 4; ++round)
        for (size_t k = 0; k < paths.size(); ++k) {
            auto a = std::chrono::steady_clock::now();
            for (int i = 0; i < frames / 4; ++i) paths[k]();
            seconds[k] += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
        }
    for (double& s : seconds) s = s * 1000.0 / (frames / 4 * 4);
    return seconds;
}

// The frame count from "--frames N" (fallback without it), at least 4: one per round.
inline int framesArgument(int argc, char** argv, int fallback) {
    int frames = fallback;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
    return frames < 4 ? 4 : frames;
}

// The table: a label column, our column, the baseline's column (10 wide) and the ratio.
inline void printHeading(int labelWidth, const char* ours, int oursWidth, const char* baseline) {
    std::printf("%-*s %*s %10s %8s\n", labelWidth, "", oursWidth, ours, baseline, "ratio");
}

inline void printRow(const char* label, int labelWidth, int oursWidth, const figures& f) {
    std::printf("%-*s %*.3f %10.3f %8.2f\n", labelWidth, label, oursWidth, f.ours, f.baseline, f.ratio());
}

}  // namespace benchRounds
