#pragma once
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/render/simDrawTrace.h"
#include "tests/app/core/headlessSimulator.h"

// The pilot's mouse on the main menu of a headless program: the top entry is clicked where the
// bar lays it out, each entry below it where the last drawn frame shows its text.
namespace mainMenuMouse {

inline simDrawTrace drawnFrame(headlessSimulator& p) {
    simDrawTrace trace;
    {
        simDrawTraceScope scope(trace);
        p.app->redraw();
    }
    return trace;
}

// Where the drawn frame shows this text: its middle; false when it shows no such text.
inline bool findDrawnText(headlessSimulator& p, const std::string& text, int& x, int& y) {
    const simDrawTrace trace = drawnFrame(p);
    const simDrawTrace::item* found = nullptr;
    for (const auto& t : trace.items)
        if (t.what == simDrawTrace::text && t.content == text) found = &t;
    if (!found) return false;
    x = int((found->x0 + found->x1) / 2);
    y = int((found->y0 + found->y1) / 2);
    return true;
}

// Opens the top entry path[0] and clicks the entries below it in turn; false when one of them
// is not on screen.
inline bool clickPath(headlessSimulator& p, const std::vector<std::string>& path) {
    simGuiMenuBar* bar = p.app->mainMenuBar;
    if (!bar || path.empty()) return false;
    for (int i = 0; simGuiMenuBarItem* item = bar->getItem(i); ++i) {
        if (item->text != path[0]) continue;
        const std::vector<float> places = bar->layoutItems();
        p.moveMouse(places[size_t(i)] + item->getWidth() / 2.0f, float(bar->getY() + 10));
        p.click();
        p.frames(40);
        for (size_t step = 1; step < path.size(); ++step) {
            int x = 0, y = 0;
            if (!findDrawnText(p, path[step], x, y)) return false;
            p.moveMouse(float(x), float(y));
            p.frames(5);
            p.click();
            p.frames(step + 1 < path.size() ? 40 : 1);
        }
        return true;
    }
    return false;
}

}  // namespace mainMenuMouse
