#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/simApplication.h"
#include "engine/render/simDrawTrace.h"

// The names of the loading screen's elements drawn in the program's next frame (a text with
// what it says): none once the program has loaded and the screen has faded out, which it does
// over 500 ms. A picture of what a pilot opens from the menu checks it is empty.
inline std::vector<std::string> loadingScreenDrawn(simApplication& app) {
    simDrawTrace trace;
    {
        simDrawTraceScope scope(trace);
        app.redraw();
    }
    const std::vector<std::string> screen = {"loadingDialog",    "blackBackground",     "loadingLogo",
                                             "loadingFlag",      "label_versionNumber", "label_loadingStatusText",
                                             "dialogPleaseWait", "loadingProgress"};
    std::vector<std::string> drawn;
    for (const simDrawTrace::item& i : trace.items)
        if (std::find(screen.begin(), screen.end(), i.owner) != screen.end() || i.owner.rfind("loadingLogoChevron", 0) == 0)
            drawn.push_back(i.owner + (i.what == simDrawTrace::text ? " \"" + i.content + "\"" : std::string()));
    return drawn;
}
