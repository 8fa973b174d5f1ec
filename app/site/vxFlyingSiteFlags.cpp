// The flying site's flags and windsock.
#include <algorithm>
#include <cmath>

#include "app/site/vxFlyingSite.h"
#include "app/site/vxFlyingSite_flag.h"
#include "app/site/vxSiteHost.h"
#include "engine/scene/simLight.h"

vxFlyingSite_flag* vxFlyingSite::findFlag(const std::string& name) const {
    for (vxFlyingSite_flag* flag : flags)
        if (flag->name == name && !flag->isQueued()) return flag;
    return nullptr;
}

namespace {
// Queues the flag for deletion and takes it out of the list at once: the list never holds a
// flag the queue is about to delete.
void dropFlag(std::vector<vxFlyingSite_flag*>& flags, vxFlyingSite_flag* flag) {
    // The match is by pointer, so another flag of the same name stays in the list.
    flags.erase(std::remove(flags.begin(), flags.end(), flag), flags.end());
    flag->safeDelete();
}
}  // namespace

void vxFlyingSite::createWindsock() {
    vxSiteOptions options = host ? host->getOptions() : vxSiteOptions();
    // A site without a sun light counts as not having a point sun, so it can still show the
    // windsock.
    bool pointSun = sunLight && sunLight->type == simLight::pointLight;
    if (!options.showWindsock || pointSun) {
        if (vxFlyingSite_flag* sock = findFlag("windsock")) dropFlag(flags, sock);
        return;
    }
    vxFlyingSiteSpot spot = spots.findSpot("windsock");
    // A windsock already standing is kept where it is, so repeated calls never add a second one.
    if (spot.isFound() && !findFlag("windsock"))
        flags.push_back(new vxFlyingSite_flag(host, "windsock", spot.position, 400, vxFlyingSite_flag::windsock));
}

// Each pass takes one old flag out of the list, which ends the loop. Clearing comes before the
// mode check, so leaving mode 2 removes the flags and calling again in mode 2 replaces them.
void vxFlyingSite::createFlags() {
    while (vxFlyingSite_flag* old = findFlag("layout_flag")) dropFlag(flags, old);
    if (!host || host->getLayoutMode() != 2) return;
    vxFlyingSiteSpot spot = spots.findSpot("spot");
    simVector3 s = spot.position;
    float a = std::atan2(s.z, s.x);
    // Moves the spot to the origin, turns about y and moves back, so the layout follows the spot's
    // bearing from the origin. A spot at (0, 0, 1000) has a of about 1.5708 and almost no turn;
    // one at (1000, 0, 0) has a = 0 and a quarter turn.
    simMatrix turn = simMatrixTranslation(-s.x, -s.y, -s.z) * simMatrixRotationY(1.57075f - a) *
                     simMatrixTranslation(s.x, s.y, s.z);
    const float offsets[6][2] = {{-500, -500}, {-500, 0}, {-500, 500}, {500, -500}, {500, 0}, {500, 500}};
    for (const auto& o : offsets) {
        // The turn is about y, so each flag stays 0.5 above the spot's height.
        simVector3 p = simVec3TransformCoord(simVector3(s.x + o[0], s.y + 0.5f, s.z + o[1]), turn);
        flags.push_back(new vxFlyingSite_flag(host, "layout_flag", p, 300, vxFlyingSite_flag::flag));
    }
}

void vxFlyingSite::renderFlags() {
    for (vxFlyingSite_flag* flag : flags) flag->render();
}
