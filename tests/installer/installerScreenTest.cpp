// The installer's question box as a user meets it: the installer runs under a virtual X server
// with a package waiting in the download folder and no manifest, the test finds the box on the
// screen, compares its picture with a reference, answers it with a real key press and checks
// what the installer did with that answer.
#include <gtest/gtest.h>  // before X11's headers, whose None is a macro
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/installer/installerTestSupport.h"
#include "tests/installer/testPackageWriter.h"

extern char** environ;

namespace tpw = testPackageWriter;

namespace {

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The title of a top-level window (_NET_WM_NAME, else WM_NAME).
std::string windowTitle(Display* display, Window window) {
    std::string title;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    if (XGetWindowProperty(display, window, name, 0, 256, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success && data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (title.empty()) {
        char* old = nullptr;
        if (XFetchName(display, window, &old) && old) {
            title = old;
            XFree(old);
        }
    }
    return title;
}

// The viewable top-level window with that title, or 0.
Window findWindow(Display* display, const std::string& title) {
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
            windowTitle(display, children[i]) == title)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

int maskShift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) { mask >>= 1; ++s; }
    return s;
}

// A window's picture as R, G, B bytes, whatever the depth of the screen.
// tolerance: per channel, what the screen's coarsest step may take from a colour, at least 24.
std::vector<uint8_t> capture(Display* display, Window window, int& w, int& h, int tolerance[3]) {
    std::vector<uint8_t> rgb;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return rgb;
    w = a.width;
    h = a.height;
    XImage* image = XGetImage(display, window, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!image) return rgb;
    rgb.resize(static_cast<size_t>(w) * h * 3);
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    for (int c = 0; c < 3; ++c) {
        int bits = __builtin_popcountl(masks[c]);
        tolerance[c] = bits > 0 && bits < 8 ? std::max(24, 255 / ((1 << bits) - 1)) : 24;
    }
    // A screen of 8 bits has a colour map: its pixels are looked up there.
    const bool mapped = a.visual->c_class != TrueColor && a.visual->c_class != DirectColor;
    std::vector<XColor> map;
    if (mapped) {
        map.resize(static_cast<size_t>(a.visual->map_entries));
        for (size_t i = 0; i < map.size(); ++i) map[i].pixel = i;
        XQueryColors(display, a.colormap, map.data(), static_cast<int>(map.size()));
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            uint8_t* out = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            if (mapped) {
                if (p < map.size()) {
                    out[0] = static_cast<uint8_t>(map[p].red >> 8);
                    out[1] = static_cast<uint8_t>(map[p].green >> 8);
                    out[2] = static_cast<uint8_t>(map[p].blue >> 8);
                }
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                unsigned long m = masks[c] >> maskShift(masks[c]);
                unsigned long v = (p & masks[c]) >> maskShift(masks[c]);
                out[c] = m ? static_cast<uint8_t>(v * 255 / m) : 0;
            }
        }
    XDestroyImage(image);
    return rgb;
}

// Pixels that differ from the reference by more than the tolerance in a channel, or -1 when the
// sizes differ; text may differ a little between font builds, so the caller lets 1.5 % of the
// pixels differ (the rule of the GUI image tests).
int differingPixels(const std::vector<uint8_t>& rgb, int w, int h, const int tolerance[3], const std::string& path) {
    int rw = 0, rh = 0, n = 0;
    unsigned char* ref = stbi_load(path.c_str(), &rw, &rh, &n, 3);
    if (!ref) return -1;
    int differing = -1;
    if (rw == w && rh == h) {
        differing = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
            bool differs = false;
            for (int c = 0; c < 3; ++c) differs = differs || std::abs(int(rgb[i + c]) - int(ref[i + c])) > tolerance[c];
            if (differs) ++differing;
        }
    }
    stbi_image_free(ref);
    return differing;
}

// The virtual X server and the installer under it, started as one process group: a test that
// stops early ends the whole group rather than leave the installer waiting for an answer.
struct runningGroup {
    pid_t id = 0;
    bool collected = false;
    int wait() {
        int status = 0;
        waitpid(id, &status, 0);
        collected = true;
        return status;
    }
    ~runningGroup() {
        if (id <= 0 || collected) return;
        kill(-id, SIGTERM);
        waitpid(id, nullptr, 0);
    }
};

struct screenCase {
    const char* screen;  // xvfb-run's screen setting
    KeySym key;          // the answer
    bool yes;
};

}  // namespace

TEST(InstallerScreen, TheManualInstallBoxIsPaintedAndTakesItsAnswer) {
    const std::string reference = std::string(CORVANE_SOURCE_DIR) + "/tests/installer/reference/manualInstallBox.png";
    const screenCase cases[] = {
        {"1280x1024x24", XK_Return, true},  // the default button, "Yes"
        // A colour-mapped screen, where the box once stayed black; closing it counts as "No".
        {"1024x768x8", XK_Escape, false},
    };
    for (const screenCase& c : cases) {
        SCOPED_TRACE(c.screen);
        installerSandbox box;
        std::string installer = box.program + "corvaneUpdateInstaller";
        std::filesystem::copy_file(std::string(CORVANE_PROGRAM_DIR) + "/corvaneUpdateInstaller", installer);
        chmod(installer.c_str(), 0755);
        testSupport::writeArgumentRecorder(box.program + "CorvaneSim", box.program + "started.txt");
        // As the downloads leave it when the manifest is lost: a package and no manifest.
        box.putPackage("found.crv", tpw::package({}, {{"/Personal Settings/Settings/found.txt", "found"}}));
        // The installer's display and its authority file are written where the test finds them.
        std::string info = box.temp.file("display.txt");
        std::string script = box.temp.file("run.sh");
        testSupport::writeFile(script, "#!/bin/sh\nprintf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > \"$1.part\" && "
                                       "mv \"$1.part\" \"$1\"\nexec \"$2\" -SETTINGSPATH \"$3\"\n");
        std::string output = box.temp.file("output.txt");
        int first = 200 + static_cast<int>((getpid() * 7) % 3000);
        std::string command = "env -u CORVANE_INSTALLER_ANSWER xvfb-run -a -n " + std::to_string(first) +
                              " -s '-screen 0 " + c.screen + "' sh '" + script + "' '" + info + "' '" + installer +
                              "' '" + box.settings + "' > '" + output + "' 2>&1";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        runningGroup runner;
        int spawned = posix_spawn(&runner.id, "/bin/sh", nullptr, &attributes, const_cast<char**>(argv), environ);
        posix_spawnattr_destroy(&attributes);
        ASSERT_EQ(spawned, 0);

        std::string lines = testSupport::waitForFileText(info, 30);
        size_t cut = lines.find('\n');
        Display* display = nullptr;
        if (cut != std::string::npos) {
            setenv("XAUTHORITY", lines.substr(cut + 1, lines.find('\n', cut + 1) - cut - 1).c_str(), 1);
            for (int i = 0; i < 100 && !display; ++i, pause(50)) display = XOpenDisplay(lines.substr(0, cut).c_str());
        }
        ASSERT_NE(display, nullptr) << "no display: " << testSupport::readFile(output);
        // Closed before the server ends, whichever way the test goes on.
        std::unique_ptr<Display, int (*)(Display*)> connection(display, XCloseDisplay);
        Window question = 0;
        for (int i = 0; i < 600 && !question; ++i, pause(50)) question = findWindow(display, "Manual update install");
        ASSERT_NE(question, 0u) << testSupport::readFile(output);

        // The box is looked at as soon as it is on the screen, then until it shows its picture.
        int w = 0, h = 0, differing = -1, tolerance[3] = {24, 24, 24};
        std::vector<uint8_t> rgb;
        for (int i = 0; i < 100; ++i, pause(50)) {
            rgb = capture(display, question, w, h, tolerance);
            differing = differingPixels(rgb, w, h, tolerance, reference);
            if (differing >= 0 && differing <= w * h * 15 / 1000) break;
        }
        ASSERT_FALSE(rgb.empty());
        stbi_write_png("manualInstallBox_actual.png", w, h, 3, rgb.data(), w * 3);
        const char* update = std::getenv("CORVANE_UPDATE_REFERENCES");
        if (update && std::string(update) == "1" && c.yes) stbi_write_png(reference.c_str(), w, h, 3, rgb.data(), w * 3);
        EXPECT_GE(differing, 0) << "size " << w << "x" << h << " or no reference " << reference;
        EXPECT_LE(differing, w * h * 15 / 1000) << differing << " pixels differ";

        // The installer's own window behind it is painted too: mostly its light background.
        Window main = findWindow(display, "Corvane Update Installer");
        ASSERT_NE(main, 0u);
        int mw = 0, mh = 0, mainTolerance[3];
        std::vector<uint8_t> mainRgb = capture(display, main, mw, mh, mainTolerance);
        int light = 0;
        for (size_t i = 0; i + 2 < mainRgb.size(); i += 3) light += mainRgb[i] > 160 && mainRgb[i + 1] > 160 && mainRgb[i + 2] > 160;
        EXPECT_GT(light, mw * mh / 2) << "installer window " << mw << "x" << mh;

        // The answer, as a key press on the box that has the keyboard.
        XSetInputFocus(display, question, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        KeyCode code = XKeysymToKeycode(display, c.key);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
        connection.reset();

        int status = runner.wait();
        std::string text = testSupport::readFile(output);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
        if (c.yes) {
            EXPECT_EQ(testSupport::readFile(box.user + "/Settings/found.txt"), "found") << text;
            EXPECT_EQ(testSupport::readFile(box.user + "/Settings/installedUpdates.crv"), "found.crv;00/00/00;0;\n");
            EXPECT_FALSE(platformFiles::fileExists(box.downloads + "/found.crv"));
        } else {
            EXPECT_FALSE(platformFiles::fileExists(box.user + "/Settings/found.txt")) << text;
            EXPECT_FALSE(platformFiles::fileExists(box.user + "/Settings/installedUpdates.crv"));
            EXPECT_TRUE(platformFiles::fileExists(box.downloads + "/found.crv"));
        }
        // Either way the simulator is started again.
        EXPECT_EQ(testSupport::waitForFileText(box.program + "started.txt", 10), "-SETTINGSPATH\n" + box.settings + "\n") << text;
    }
}
