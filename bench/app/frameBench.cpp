// The frame benchmark: runs the real program (build/program/CorvaneSim) headless at 1024 x 768
// on its default flying site and model, on offscreen GL (Mesa llvmpipe), and prints
// - the CPU time per frame of the main thread (the thread's own CPU time, whatever it runs),
// - the CPU time per frame of the whole process (every thread: the rasteriser's too),
// - frames per second,
// - the time from start (the fork of the program) to its first frame that shows the flying site
//   (to its first frame while the program loads no site),
// - the peak resident memory (the kernel's high-water mark, VmHWM),
// - the CPU time the main thread and the whole process used up to that first frame (start-up's
//   own cost, which a busy machine disturbs less than the wall-clock time).
// - how many fixed steps the simulation ran during the measured frames.
// Each figure comes twice: with llvmpipe's default rasteriser threads and with LP_NUM_THREADS=2.
// The program is measured held and flying. Held: no interface is plugged in, so the program
// holds the simulation (as it must without a transmitter) and its frames draw but step nothing.
// Flying: the scripted USB interface (CORVANE_SCRIPTED_USB, replayed in real time) with a
// calibration file stands for the pilot's transmitter and flies a standard take-off, so the
// measured frames run the physics, the model's script and the camera as well.
// The plain baseline measured in the same run is bench_app_floor: a bare SDL + OpenGL program
// opening the same window and clearing it every frame, the cost no program on this driver
// escapes. The program is run --repeat times (default 3) per setting and the medians printed;
// --frames N (default 300) frames are measured after ten settling frames.
//
// The program measures itself through its frame-probe seam (CORVANE_FRAME_PROBE=N): it logs the
// monotonic time of its first frames and the clocks over the measured frames to its diagnostic
// log, then quits.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/platformFiles.h"
#include "tools/flightRunner/flightRunner.h"

namespace {

double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct run {
    bool ok = false;
    bool siteShown = false;
    double mainMs = 0, processMs = 0, fps = 0, firstFrameMs = 0, peakMiB = 0;
    double startMainCpuMs = 0, startProcessCpuMs = 0;  // CPU used up to that first frame
    double steps = 0;  // fixed steps run during the measured frames (-1: not reported)
};

std::string readText(const std::string& path) {
    std::string text;
    platformFiles::readFile(path, text);  // a missing file reads as empty: the run did not report
    return text;
}

// The probe's lines, from the program's log or the floor program's output.
run parseProbe(const std::string& text, double startMs, int frames) {
    run r;
    double first = -1, site = -1, wall = 0, thread = 0, process = 0;
    double firstCpu[2] = {0, 0}, siteCpu[2] = {0, 0};
    int measured = 0;
    long steps = -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        double v;
        double t = 0, p = 0;
        const char* cpu = ", main thread CPU %lf ms, process CPU %lf ms";
        if (std::sscanf(line.c_str(), (std::string("frame probe: first frame at %lf ms") + cpu).c_str(), &v, &t, &p) >= 1) {
            first = v, firstCpu[0] = t, firstCpu[1] = p;
        } else if (std::sscanf(line.c_str(), (std::string("frame probe: first frame showing the site at %lf ms") + cpu).c_str(),
                               &v, &t, &p) >= 1) {
            site = v, siteCpu[0] = t, siteCpu[1] = p;
        } else {
            // Read into temporaries: a line that only starts like one of these must not clobber
            // the figures already read.
            int n = 0;
            double w = 0, th = 0, pr = 0;
            long st = 0;
            int end = 0;  // the whole steps line was read
            if (std::sscanf(line.c_str(), "frame probe: %d frames in %lf ms, main thread CPU %lf ms, process CPU %lf ms", &n, &w,
                            &th, &pr) == 4)
                measured = n, wall = w, thread = th, process = pr;
            else if (std::sscanf(line.c_str(), "frame probe: %ld fixed steps run during the measured frames%n", &st, &end) == 1 &&
                     end > 0)
                steps = st;
        }
    }
    if (first < 0 || measured != frames || wall <= 0) return r;
    r.ok = true;
    r.siteShown = site >= 0;
    r.firstFrameMs = (site >= 0 ? site : first) - startMs;
    r.startMainCpuMs = site >= 0 ? siteCpu[0] : firstCpu[0];
    r.startProcessCpuMs = site >= 0 ? siteCpu[1] : firstCpu[1];
    r.mainMs = thread / frames;
    r.processMs = process / frames;
    r.fps = frames * 1000.0 / wall;
    r.steps = static_cast<double>(steps);
    return r;
}

// Runs argv with the environment additions, waits (at most two minutes) and returns the child's
// peak resident memory in MiB (negative when it failed).
double runChild(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
                const std::string& stdoutPath, double& startMs) {
    std::fflush(stdout);  // the child must not inherit unwritten output
    startMs = monotonicMs();
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        for (const auto& e : env) setenv(e.first.c_str(), e.second.c_str(), 1);
        if (!stdoutPath.empty() && !freopen(stdoutPath.c_str(), "w", stdout)) _exit(126);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        alarm(120);  // a program that never quits is ended (alarm survives exec)
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", argv[0].c_str(), status);
        return -1;
    }
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

// The transmitter of the flying runs (replayed from the program's start): idle while the program
// starts, then the standard take-off: full throttle with a touch of up elevator and a little
// right rudder against the field's crosswind, lift-off, a gentle climb with the controls
// centred, then less power (Mode 2 channels: 1 aileron, 2 elevator, 3 throttle, 4 rudder; 128 is
// centre, 0 idle). The last line holds.
const char* const takeOffScript =
    "interval 10\n"
    "0    128 128 0   128 0 0 0 0\n"
    "2000 128 166 255 140 0 0 0 0\n"
    "4000 128 132 255 128 0 0 0 0\n"
    "7500 128 128 200 128 0 0 0 0\n";

// A returning pilot's settings, as the flight runner makes them: the program's defaults with
// the language chosen, a calibrated interface, a 1024 x 768 window, no frame limiter and no
// question at quit. Flying runs get the transmitter script too.
std::string makeSettings(bool flying) {
    char pattern[] = "/tmp/corvaneFrameBenchXXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return std::string();
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = made;
    o.extraOptions = "options.default_fullscreen = 0";
    bool ok = prepareFlightUserFolder(o);
    if (ok && flying) ok = platformFiles::writeFileAtomically(o.userFolder + "/takeOff.txt", takeOffScript);
    if (!ok) {
        std::filesystem::remove_all(o.userFolder);
        return std::string();
    }
    // The run's own folder for the program's single-instance lock: a program of someone else's
    // running on the machine must not stop this one from starting.
    std::filesystem::create_directory(o.userFolder + "/runtime");
    std::filesystem::permissions(o.userFolder + "/runtime", std::filesystem::perms::owner_all);
    return o.userFolder;
}

run runProgram(int frames, bool twoThreads, bool flying) {
    run r;
    std::string folder = makeSettings(flying);
    if (folder.empty()) return r;
    std::vector<std::pair<std::string, std::string>> env = {{"SDL_VIDEODRIVER", "offscreen"},
                                                            {"ALSOFT_DRIVERS", "null"},
                                                            {"SDL_AUDIODRIVER", "dummy"},
                                                            {"XDG_RUNTIME_DIR", folder + "/runtime"},
                                                            {"CORVANE_FRAME_PROBE", std::to_string(frames)}};
    if (flying) env.push_back({"CORVANE_SCRIPTED_USB", folder + "/takeOff.txt"});
    else unsetenv("CORVANE_SCRIPTED_USB");
    if (twoThreads) env.push_back({"LP_NUM_THREADS", "2"});
    else unsetenv("LP_NUM_THREADS");
    double start = 0;
    double peak = runChild({std::string(CORVANE_PROGRAM_DIR) + "/CorvaneSim", "-SETTINGSPATH", folder}, env, "/dev/null", start);
    if (peak >= 0) {
        r = parseProbe(readText(folder + "/CorvaneSim/diagnostic.log"), start, frames);
        r.peakMiB = peak;
    }
    std::filesystem::remove_all(folder);
    return r;
}

run runFloor(int frames, bool twoThreads) {
    run r;
    char pattern[] = "/tmp/corvaneFrameFloorXXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0) return r;
    close(fd);
    std::vector<std::pair<std::string, std::string>> env = {{"SDL_VIDEODRIVER", "offscreen"}};
    if (twoThreads) env.push_back({"LP_NUM_THREADS", "2"});
    else unsetenv("LP_NUM_THREADS");
    double start = 0;
    double peak = runChild({std::string(CORVANE_BENCH_DIR) + "/bench_app_floor", std::to_string(frames)}, env, pattern, start);
    if (peak >= 0) {
        r = parseProbe(readText(pattern), start, frames);
        r.peakMiB = peak;
    }
    std::remove(pattern);
    return r;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

run medianOf(const std::vector<run>& runs) {
    run m;
    std::vector<double> a, b, c, d, e, f, g, h;
    for (const run& r : runs) {
        if (!r.ok) continue;
        m.ok = true;
        m.siteShown = m.siteShown || r.siteShown;
        a.push_back(r.mainMs), b.push_back(r.processMs), c.push_back(r.fps), d.push_back(r.firstFrameMs),
            e.push_back(r.peakMiB), f.push_back(r.startMainCpuMs), g.push_back(r.startProcessCpuMs), h.push_back(r.steps);
    }
    m.steps = median(h);
    m.startMainCpuMs = median(f), m.startProcessCpuMs = median(g);
    m.mainMs = median(a), m.processMs = median(b), m.fps = median(c), m.firstFrameMs = median(d), m.peakMiB = median(e);
    return m;
}

void printRow(const char* label, const run& r) {
    if (!r.ok) {
        std::printf("%-32s (did not run)\n", label);
        return;
    }
    std::printf("%-32s %12.3f %12.3f %8.1f %12.1f %10.1f %12.1f %12.1f", label, r.mainMs, r.processMs, r.fps, r.firstFrameMs,
                r.peakMiB, r.startMainCpuMs, r.startProcessCpuMs);
    if (r.steps >= 0) std::printf(" %8.0f", r.steps);
    std::printf("\n");
}

void printRatio(const char* label, const run& ours, const run& floor) {
    if (!ours.ok || !floor.ok) return;
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("%-32s %12.2f %12.2f %8.2f %12.2f %10.2f %12.2f %12.2f\n", label, ratio(ours.mainMs, floor.mainMs),
                ratio(ours.processMs, floor.processMs), ratio(ours.fps, floor.fps), ratio(ours.firstFrameMs, floor.firstFrameMs),
                ratio(ours.peakMiB, floor.peakMiB), ratio(ours.startMainCpuMs, floor.startMainCpuMs),
                ratio(ours.startProcessCpuMs, floor.startProcessCpuMs));
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300, repeats = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--repeat")) repeats = std::max(1, std::atoi(argv[i + 1]));
    }
    std::printf("CorvaneSim at 1024 x 768, offscreen GL, %d frames measured, median of %d runs\n", frames, repeats);
    std::printf("%-32s %12s %12s %8s %12s %10s %12s %12s %8s\n", "", "main ms/fr", "process ms/fr", "FPS", "first frame ms",
                "peak MiB", "start main", "start process", "steps");
    std::printf("(start main / start process: CPU milliseconds of the main thread / the process up to that first frame;\n"
                " steps: fixed steps the simulation ran during the measured frames)\n");
    bool siteShown = false;
    for (bool twoThreads : {false, true}) {
        std::vector<run> held, flying, floor;
        for (int k = 0; k < repeats; ++k) {
            held.push_back(runProgram(frames, twoThreads, false));
            flying.push_back(runProgram(frames, twoThreads, true));
            floor.push_back(runFloor(frames, twoThreads));
        }
        run h = medianOf(held), y = medianOf(flying), f = medianOf(floor);
        siteShown = siteShown || h.siteShown || y.siteShown;
        const char* setting = twoThreads ? "LP_NUM_THREADS=2" : "default rasteriser threads";
        std::printf("%s\n", setting);
        printRow("  CorvaneSim held (no interface)", h);
        printRow("  CorvaneSim flying (take-off)", y);
        printRow("  bare SDL + GL window (floor)", f);
        printRatio("  ratio held / floor", h, f);
        printRatio("  ratio flying / floor", y, f);
        if (y.ok && y.steps <= 0) std::printf("  (the flying runs stepped nothing: the transmitter did not reach the program)\n");
        if (h.ok && h.steps > 0) std::printf("  (the held runs stepped: the simulation was not held)\n");
    }
    std::printf("first frame: %s\n", siteShown ? "the first frame showing the flying site"
                                               : "the first frame of the main loop (no flying site was shown)");
    return 0;
}
