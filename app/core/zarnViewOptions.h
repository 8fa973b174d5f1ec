#pragma once

// The options the camera and the graphics object read, as one snapshot (the defaults when no
// options object exists), and the one they write.
struct zarnViewOptions {
    int cameraMode = 0;        // default_cameraMode: 0 normal, 1 ground in view, 2 free look, 3 shift look
    double cameraSpeed = 50;   // default_cameraSpeed, 0..100
    bool autozoom = true;      // default_autozoom
    bool splitScreenSideBySide = false;  // default_splitScreenOrientation

    static zarnViewOptions read();
    // default_cameraManualZoom (camera 0's manual zoom).
    static void storeManualZoom(double zoom);
    // The saved manual zoom as camera 0 takes it back at start: a value outside -1 .. 5 is
    // clamped and one that is not a number leaves 0; either is logged and stored corrected.
    static double readManualZoom();
};
