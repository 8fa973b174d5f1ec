#include "app/core/zarnViewOptions.h"

#include "app/core/zarnOptions.h"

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
