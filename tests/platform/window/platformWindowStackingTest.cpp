// Window order and state as an X desktop shows them: a lowered window goes below the others
// (the simulator's window before the manual's viewer opens) and a maximised one reads back as
// maximised. Without an X display the test runs itself again under a virtual X server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/platformWindow.h"
#include "tests/support/testSupport.h"

// Last: the X11 headers it brings define short macros (Bool, None, Status) that others use.
#include <SDL.h>
#include <SDL_syswm.h>

namespace {

bool onX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string(driver) == "x11";
}

unsigned long x11WindowOf(platformWindow& w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(w.nativeHandle()), &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// The place of each window in the desktop's order, from the bottom.
std::vector<unsigned long> stackingOrder(platformWindow& any) {
    std::vector<unsigned long> out;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(any.nativeHandle()), &info)) return out;
    Display* display = info.info.x11.display;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XSync(display, 0);
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) out.push_back(children[i]);
        if (children) XFree(children);
    }
    return out;
}

int placeOf(const std::vector<unsigned long>& order, unsigned long window) {
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == window) return static_cast<int>(i);
    return -1;
}

void settle() {
    SDL_PumpEvents();
    SDL_Delay(50);
    SDL_PumpEvents();
}

}  // namespace

TEST(WindowOnTheDesktop, ALoweredWindowGoesBelowTheOthersAndAMaximisedOneReadsBack) {
    if (!std::getenv("CORVANE_X11_CHILD")) {
        // Under a virtual X server of its own, whatever display the run has.
        testSupport::tempFolder folder;
        const std::string log = folder.path() + "/child.log";
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY CORVANE_X11_CHILD=1 SDL_VIDEODRIVER=x11 xvfb-run -a '" +
                                    std::string(self) +
                                    "' --gtest_filter=WindowOnTheDesktop.* > '" + log + "' 2>&1";
        const int result = std::system(command.c_str());
        EXPECT_EQ(result, 0) << testSupport::readFile(log);
        return;
    }
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_TRUE(onX11());
    platformWindow simulator, other;
    ASSERT_TRUE(simulator.create("simulator", 10, 10, 300, 200, false));
    ASSERT_TRUE(other.create("viewer", 50, 50, 300, 200, false));
    simulator.show();
    other.show();
    settle();
    simulator.raise();
    settle();
    const unsigned long s = x11WindowOf(simulator), o = x11WindowOf(other);
    ASSERT_NE(s, 0u);
    ASSERT_NE(o, 0u);
    std::vector<unsigned long> order = stackingOrder(simulator);
    ASSERT_GT(placeOf(order, s), placeOf(order, o)) << "the simulator's window starts on top";

    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(simulator.getScreenRect(left, top, width, height));
    EXPECT_TRUE(simulator.lowerToBottom());
    settle();
    order = stackingOrder(simulator);
    EXPECT_EQ(placeOf(order, s), 0) << "the lowered window is at the bottom";
    EXPECT_LT(placeOf(order, s), placeOf(order, o));
    int left2 = 0, top2 = 0, width2 = 0, height2 = 0;
    ASSERT_TRUE(simulator.getScreenRect(left2, top2, width2, height2));
    EXPECT_EQ(left2, left);
    EXPECT_EQ(top2, top);
    EXPECT_EQ(width2, width);
    EXPECT_EQ(height2, height);

    EXPECT_FALSE(other.isMaximised());
    other.maximise();
    settle();
    EXPECT_TRUE(other.isMaximised());
    other.restore();
    settle();
    EXPECT_FALSE(other.isMaximised());
    simulator.destroy();
    other.destroy();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The X11 headers' short macros end here, before any source compiled after this one.
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef Always
