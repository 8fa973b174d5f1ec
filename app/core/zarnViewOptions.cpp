#include "app/core/zarnViewOptions.h"

#include <algorithm>
#include <cmath>

#include "app/core/zarnOptions.h"
#include "engine/core/simConsole.h"
#include "engine/core/utils.h"

zarnViewOptions zarnViewOptions::read() {
    zarnViewOptions o;
    if (!g_zarnOptions) return o;
    o.cameraMode = g_zarnOptions->default_cameraMode;
    o.cameraSpeed = g_zarnOptions->default_cameraSpeed;
    o.autozoom = g_zarnOptions->default_autozoom;
    o.splitScreenSideBySide = g_zarnOptions->default_splitScreenOrientation;
    return o;
}

void zarnViewOptions::storeManualZoom(double zoom) {
    if (g_zarnOptions) g_zarnOptions->default_cameraManualZoom = zoom;
}

double zarnViewOptions::readManualZoom() {
    if (!g_zarnOptions) return 0;
    const double saved = g_zarnOptions->default_cameraManualZoom;
    double zoom = std::isfinite(saved) ? std::min(std::max(saved, -1.0), 5.0) : 0.0;
    if (zoom != saved) {
        simLog(utils::format("Options: default_cameraManualZoom %g is outside -1 .. 5; %g used\n", saved, zoom));
        g_zarnOptions->default_cameraManualZoom = zoom;
    }
    return zoom;
}
