// The frame benchmark. First the pilot's frame: the real program under an X server of its own
// (Xvfb, GLX, llvmpipe), with the default settings' effects and frame limiter, flying circuits
// with the scripted transmitter, beside the peer simulator CRRCSim when it is installed, both
// measured the same way and interleaved (see runX11Comparison below; --x11-runs N, default 3,
// --x11-window FROM TO in seconds after the first frame, default 10 40, --x11-only,
// --offscreen-only). Each program keeps its GL driver's shader cache from run to run, as a
// pilot's home keeps it; a first run of each fills it and is reported apart, uncounted. No X
// server, no peer, or a peer run that crashes or stalls is said and skipped or replaced; our
// figures are printed still.
// Then offscreen: runs the real program (build/program/CorvaneSim) headless at 1024 x 768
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
#include <fcntl.h>
#include <poll.h>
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
#include <functional>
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

// The transmitter of the runs under X, which measure a minute of flight: the take-off of the
// program's demonstration script, then left-hand circuits at cruise power (each a quarter turn
// rolled into, held with a little up elevator and rolled out of) until the run is ended.
std::string circuitScript() {
    std::string s = "interval 10\n"
                    "0     128 128 0   128 0 0 0 0\n"
                    "2000  128 150 255 145 0 0 0 0\n"
                    "3500  128 128 255 128 0 0 0 0\n"
                    "4500  128 122 150 128 0 0 0 0\n";
    for (int t = 6000; t < 120000; t += 4500) {
        s += std::to_string(t) + " 104 138 130 116 0 0 0 0\n";
        s += std::to_string(t + 500) + " 128 142 130 122 0 0 0 0\n";
        s += std::to_string(t + 3000) + " 152 130 130 136 0 0 0 0\n";
        s += std::to_string(t + 3500) + " 128 124 130 128 0 0 0 0\n";
    }
    return s;
}

// A returning pilot's settings, as the flight runner makes them: the program's defaults with
// the language chosen, a calibrated interface, a 1024 x 768 window, no frame limiter and no
// question at quit. Flying runs get the transmitter script too.
std::string makeSettings(bool flying, const std::string& script = takeOffScript, bool pilotsFrameLimiter = false) {
    char pattern[] = "/tmp/corvaneFrameBenchXXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return std::string();
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = made;
    o.extraOptions = "options.default_fullscreen = 0";
    if (pilotsFrameLimiter) o.extraOptions += "\noptions.default_vsync = 1";  // the default settings' own
    bool ok = prepareFlightUserFolder(o);
    if (ok && flying) ok = platformFiles::writeFileAtomically(o.userFolder + "/takeOff.txt", script);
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


// ---------------------------------------------------------------------------------------------
// The pilot's frame: the program under an X server of the benchmark's own (Xvfb 1024 x 768 x 24,
// GLX on llvmpipe), as a pilot runs it, beside the peer simulator (CRRCSim) when it is installed,
// both measured the same way, interleaved: frames counted by the swap counter loaded into the
// program (bench_app_swapCounter, LD_PRELOAD), CPU time from /proc over a steady window after the
// first frame, peak resident memory from VmHWM, and the time from start to the first frame (ours:
// the first frame showing the site, dated by the frame probe).

struct xServer {
    pid_t pid = -1;
    std::string display;  // ":N"
    std::string error;
};

// Starts Xvfb on a free display (it names the display it chose on a pipe once it is ready).
xServer startXServer() {
    xServer x;
    int fds[2];
    if (pipe(fds) != 0) {
        x.error = "no pipe";
        return x;
    }
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]), close(fds[1]);
        x.error = "no fork";
        return x;
    }
    if (pid == 0) {
        close(fds[0]);
        if (!freopen("/dev/null", "w", stderr)) _exit(126);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    double until = monotonicMs() + 15000;
    while (monotonicMs() < until) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) > 0) {
            char c;
            ssize_t n = read(fds[0], &c, 1);
            if (n <= 0) break;
            if (c == '\n') break;
            if (c >= '0' && c <= '9') number += c;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            break;
        }
    }
    close(fds[0]);
    if (number.empty()) {
        // The server that closed the pipe without naming a display has ended (or is ending).
        bool ended = pid <= 0;
        for (int i = 0; i < 50 && !ended; ++i, usleep(20000)) ended = waitpid(pid, nullptr, WNOHANG) == pid;
        if (!ended) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
        x.error = ended ? "Xvfb is not installed or could not start" : "Xvfb did not start in 15 s";
        return x;
    }
    x.pid = pid;
    x.display = ":" + number;
    return x;
}

void stopXServer(xServer& x) {
    if (x.pid <= 0) return;
    kill(x.pid, SIGTERM);
    waitpid(x.pid, nullptr, 0);
    x.pid = -1;
}

// CPU milliseconds (user + system) of a /proc stat file (a process or one of its threads).
double statCpuMs(const std::string& path) {
    std::string text = readText(path);
    size_t close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> f; ++i) {
        if (i == 14) utime = std::strtoull(f.c_str(), nullptr, 10);
        if (i == 15) {
            stime = std::strtoull(f.c_str(), nullptr, 10);
            return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    return -1;
}

struct cpuSample {
    double atMs = 0, frames = 0, processMs = 0, mainMs = 0, glThreadMs = 0;
};

// The process's, its main thread's and Mesa's GL threads' CPU time (the GL thread is named
// "<program>:gl<N>").
cpuSample sampleCpu(pid_t pid, double frames) {
    cpuSample s;
    s.atMs = monotonicMs();
    s.frames = frames;
    std::string proc = "/proc/" + std::to_string(pid);
    s.processMs = statCpuMs(proc + "/stat");
    s.mainMs = statCpuMs(proc + "/task/" + std::to_string(pid) + "/stat");
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(proc + "/task", ec)) {
        std::string name = readText(task.path().string() + "/comm");
        if (name.find(":gl") != std::string::npos) s.glThreadMs += std::max(0.0, statCpuMs(task.path().string() + "/stat"));
    }
    return s;
}

double peakMiBOf(pid_t pid) {
    std::string status = readText("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::strtod(status.c_str() + at + 6, nullptr) / 1024.0;
}

struct x11Run {
    bool ok = false;
    std::string failure;  // why the run gave no figures
    double fps = 0, processMs = 0, mainMs = 0, mainGlMs = 0, firstFrameMs = 0, peakMiB = 0;
};

struct x11Setting {
    std::string display;
    bool twoThreads = true;
    double windowFrom = 10000, windowTo = 40000;  // ms after the first frame
    // The GL driver's shader cache of each program, kept from run to run as a pilot's home keeps
    // it (otherwise a run's own, empty, folder).
    std::string oursCache, peerCache;
};

// Runs one program under the X server and measures it over the steady window. The program is
// ended (SIGKILL: the peer ignores SIGINT and SIGTERM) once the window is over; a program that
// ends before, draws no frame in a minute or stops drawing for ten seconds fails the run.
x11Run measureUnderX(const std::vector<std::string>& argv, std::vector<std::pair<std::string, std::string>> env,
                     const std::string& folder, const x11Setting& setting, double& startMs) {
    x11Run r;
    std::string counterPath = folder + "/swaps";
    env.push_back({"DISPLAY", setting.display});
    // The driver's shader cache: where the run says, else in the run's own folder (no cache of
    // the user running the benchmark).
    bool cacheGiven = false;
    for (const auto& e : env) cacheGiven = cacheGiven || e.first == "MESA_SHADER_CACHE_DIR";
    if (!cacheGiven) env.push_back({"MESA_SHADER_CACHE_DIR", folder + "/shaderCache"});
    env.push_back({"LD_PRELOAD", std::string(CORVANE_BENCH_DIR) + "/swapCounter.so"});
    env.push_back({"CORVANE_SWAP_COUNT", counterPath});
    if (setting.twoThreads) env.push_back({"LP_NUM_THREADS", "2"});
    std::fflush(stdout);
    startMs = monotonicMs();
    pid_t pid = fork();
    if (pid < 0) {
        r.failure = "could not start";
        return r;
    }
    if (pid == 0) {
        if (!setting.twoThreads) unsetenv("LP_NUM_THREADS");
        for (const auto& e : env) setenv(e.first.c_str(), e.second.c_str(), 1);
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (!freopen((folder + "/stdout.txt").c_str(), "w", stdout) || !freopen((folder + "/stderr.txt").c_str(), "w", stderr))
            _exit(126);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    auto counter = [&](double& first, double& frames) {
        double c[2] = {0, 0};
        int fd = open(counterPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        bool read = pread(fd, c, sizeof c, 0) == static_cast<ssize_t>(sizeof c);
        close(fd);
        if (read) first = c[0], frames = c[1];
        return read && c[1] > 0;
    };
    double first = 0, frames = 0, lastFrames = 0, lastChange = startMs;
    cpuSample from, to;
    bool haveFrom = false, ended = false;
    int status = 0;
    while (true) {
        usleep(20000);
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            r.failure = WIFSIGNALED(status) ? "crashed (signal " + std::to_string(WTERMSIG(status)) + ")"
                                            : "ended early (status " + std::to_string(WEXITSTATUS(status)) + ")";
            break;
        }
        double now = monotonicMs();
        if (!counter(first, frames)) {
            if (now - startMs > 60000) {
                r.failure = "stalled (no frame in 60 s)";
                break;
            }
            continue;
        }
        if (frames != lastFrames) lastFrames = frames, lastChange = now;
        else if (now - lastChange > 10000) {
            r.failure = "stalled (no frame for 10 s)";
            break;
        }
        if (!haveFrom && now >= first + setting.windowFrom) from = sampleCpu(pid, frames), haveFrom = true;
        if (haveFrom && now >= first + setting.windowTo) {
            to = sampleCpu(pid, frames);
            r.peakMiB = peakMiBOf(pid);
            r.ok = true;
            break;
        }
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    double counted = to.frames - from.frames;
    if (r.ok && (counted <= 0 || from.processMs < 0 || from.mainMs < 0)) r.ok = false, r.failure = "drew no frames in the window";
    if (!r.ok) return r;
    double wall = to.atMs - from.atMs;
    r.fps = counted * 1000.0 / wall;
    r.processMs = (to.processMs - from.processMs) / counted;
    r.mainMs = (to.mainMs - from.mainMs) / counted;
    r.mainGlMs = r.mainMs + (to.glThreadMs - from.glThreadMs) / counted;
    r.firstFrameMs = first - startMs;
    return r;
}

// Our program, flying circuits; its first frame is the first showing the site (the peer's is its
// first swap).
x11Run runOursUnderX(const x11Setting& setting) {
    std::string folder = makeSettings(true, circuitScript(), true);
    if (folder.empty()) {
        x11Run r;
        r.failure = "no settings folder";
        return r;
    }
    // The probe dates the first frame showing the site; its measured frames never end in the
    // window, so the program keeps running until it is ended.
    std::vector<std::pair<std::string, std::string>> env = {{"ALSOFT_DRIVERS", "null"},
                                                            {"SDL_AUDIODRIVER", "dummy"},
                                                            {"XDG_RUNTIME_DIR", folder + "/runtime"},
                                                            {"CORVANE_FRAME_PROBE", "1000000"},
                                                            {"CORVANE_SCRIPTED_USB", folder + "/takeOff.txt"}};
    if (!setting.oursCache.empty()) env.push_back({"MESA_SHADER_CACHE_DIR", setting.oursCache});
    double start = 0;
    x11Run r = measureUnderX({std::string(CORVANE_PROGRAM_DIR) + "/CorvaneSim", "-SETTINGSPATH", folder}, env, folder, setting, start);
    if (r.ok) {
        run probe = parseProbe(readText(folder + "/CorvaneSim/diagnostic.log") + "frame probe: 1 frames in 1 ms, main thread CPU 0 ms, process CPU 0 ms\n", start, 1);
        if (probe.ok && probe.siteShown) r.firstFrameMs = probe.firstFrameMs;
        else r.ok = false, r.failure = "showed no flying site";
    }
    std::filesystem::remove_all(folder);
    return r;
}

std::string peerProgram() {
    for (const char* p : {"/usr/games/crrcsim", "/usr/bin/crrcsim", "/usr/local/games/crrcsim", "/usr/local/bin/crrcsim"})
        if (access(p, X_OK) == 0) return p;
    return std::string();
}

x11Run runPeerUnderX(const std::string& program, const x11Setting& setting) {
    x11Run r;
    char pattern[] = "/tmp/corvaneFramePeerXXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        r.failure = "no folder";
        return r;
    }
    std::string folder = made;
    // A home of its own: the peer starts on its defaults (its configuration is written there).
    std::vector<std::pair<std::string, std::string>> env = {{"HOME", folder}, {"XDG_RUNTIME_DIR", folder}};
    if (!setting.peerCache.empty()) env.push_back({"MESA_SHADER_CACHE_DIR", setting.peerCache});
    double start = 0;
    r = measureUnderX({program, "-x", "1024", "-y", "768"}, env, folder, setting, start);
    std::filesystem::remove_all(folder);
    return r;
}

struct spread {
    double min = 0, median = 0, max = 0;
};

spread spreadOf(std::vector<double> v) {
    spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.min = v.front(), s.max = v.back(), s.median = v[v.size() / 2];
    return s;
}

void printX11Table(const char* setting, const std::vector<x11Run>& ours, const std::vector<x11Run>& peer, bool peerMeasured) {
    struct figure {
        const char* name;
        double x11Run::*field;
        const char* unit;
    };
    const figure figures[] = {{"frames per second", &x11Run::fps, ""},
                              {"process CPU per frame", &x11Run::processMs, " ms"},
                              {"main thread per frame", &x11Run::mainMs, " ms"},
                              {"  + Mesa's GL thread", &x11Run::mainGlMs, " ms"},
                              {"start to first site frame", &x11Run::firstFrameMs, " ms"},
                              {"peak memory", &x11Run::peakMiB, " MiB"}};
    auto values = [](const std::vector<x11Run>& runs, double x11Run::*field) {
        std::vector<double> v;
        for (const x11Run& r : runs)
            if (r.ok) v.push_back(r.*field);
        return v;
    };
    std::printf("%s (min / median / max of the runs that gave figures)\n", setting);
    std::printf("  %-28s %28s %28s %12s\n", "", "CorvaneSim", peerMeasured ? "CRRCSim" : "", peerMeasured ? "ours / peer" : "");
    for (const figure& f : figures) {
        std::vector<double> a = values(ours, f.field), b = values(peer, f.field);
        char left[64] = "(no runs)", right[64] = "";
        if (!a.empty()) {
            spread s = spreadOf(a);
            std::snprintf(left, sizeof left, "%.2f / %.2f / %.2f%s", s.min, s.median, s.max, f.unit);
        }
        if (peerMeasured) std::snprintf(right, sizeof right, "(no runs)");
        if (!b.empty()) {
            spread s = spreadOf(b);
            std::snprintf(right, sizeof right, "%.2f / %.2f / %.2f%s", s.min, s.median, s.max, f.unit);
        }
        std::printf("  %-28s %28s %28s", f.name, left, right);
        if (!a.empty() && !b.empty() && spreadOf(b).median > 0) std::printf(" %12.2f", spreadOf(a).median / spreadOf(b).median);
        std::printf("\n");
    }
}

// Runs the X11 comparison; returns false when there was no X server.
bool runX11Comparison(int runs, double windowFrom, double windowTo) {
    xServer x = startXServer();
    if (x.pid <= 0) {
        std::printf("no X server (%s): the X11 figures are skipped\n", x.error.c_str());
        return false;
    }
    std::string peer = peerProgram();
    std::printf("\nUnder X (Xvfb %s, 1024 x 768 x 24, GLX), flying \"pittsSpecial\" over \"flyingField\" with the scripted "
                "transmitter, steady window %.0f-%.0f s after the first frame, %d interleaved runs each\n",
                x.display.c_str(), windowFrom / 1000, windowTo / 1000, runs);
    if (peer.empty()) std::printf("CRRCSim is not installed: our figures alone\n");
    // Each program keeps its GL driver's shader cache from run to run, as it does on a pilot's
    // machine after its first start. A first, short run of each fills it and is not counted; its
    // first frame is the one a pilot waits for once, after installing.
    char pattern[] = "/tmp/corvaneFrameCacheXXXXXX";
    const char* made = mkdtemp(pattern);
    const std::string caches = made ? made : "";
    x11Setting first;
    first.display = x.display;
    first.windowFrom = 1000, first.windowTo = 2000;
    if (!caches.empty()) first.oursCache = caches + "/ours", first.peerCache = caches + "/peer";
    x11Run oursFirst = runOursUnderX(first), peerFirst;
    if (!peer.empty()) peerFirst = runPeerUnderX(peer, first);
    auto firstFrameText = [](const x11Run& r) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f ms", r.firstFrameMs);
        return r.ok ? std::string(text) : "no figure (" + r.failure + ")";
    };
    std::printf("first start, shader caches empty (not counted): first site frame %s", firstFrameText(oursFirst).c_str());
    if (!peer.empty()) std::printf(", CRRCSim %s", firstFrameText(peerFirst).c_str());
    std::printf("\n");
    for (bool twoThreads : {true, false}) {
        x11Setting setting;
        setting.display = x.display;
        setting.twoThreads = twoThreads;
        setting.windowFrom = windowFrom, setting.windowTo = windowTo;
        setting.oursCache = first.oursCache, setting.peerCache = first.peerCache;
        std::vector<x11Run> ours, theirs;
        auto measure = [&](const char* name, std::vector<x11Run>& into, const std::function<x11Run()>& once) {
            // A run that fails is said and replaced once.
            for (int attempt = 0; attempt < 2; ++attempt) {
                x11Run r = once();
                if (r.ok) {
                    into.push_back(r);
                    return;
                }
                std::printf("  (%s run %zu %s: %s)\n", name, into.size() + 1, r.failure.c_str(),
                            attempt == 0 ? "replaced" : "skipped");
                std::fflush(stdout);
            }
        };
        for (int k = 0; k < runs; ++k) {
            measure("CorvaneSim", ours, [&] { return runOursUnderX(setting); });
            if (!peer.empty()) measure("CRRCSim", theirs, [&] { return runPeerUnderX(peer, setting); });
        }
        printX11Table(twoThreads ? "LP_NUM_THREADS=2" : "default rasteriser threads", ours, theirs, !peer.empty());
        std::fflush(stdout);
    }
    stopXServer(x);
    if (!caches.empty()) std::filesystem::remove_all(caches);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300, repeats = 3, x11Runs = 3;
    double windowFrom = 10, windowTo = 40;
    bool offscreen = true, x11 = true;
    for (int i = 1; i < argc; ++i) {
        bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--frames") && value) frames = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--repeat") && value) repeats = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--x11-runs") && value) x11Runs = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--x11-window") && i + 2 < argc) {
            windowFrom = std::max(0.0, std::atof(argv[i + 1]));
            windowTo = std::max(windowFrom + 1, std::atof(argv[i + 2]));
        }
        if (!std::strcmp(argv[i], "--x11-only")) offscreen = false;
        if (!std::strcmp(argv[i], "--offscreen-only")) x11 = false;
    }
    if (x11) runX11Comparison(x11Runs, windowFrom * 1000, windowTo * 1000);
    if (!offscreen) return 0;
    std::printf("\n");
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
