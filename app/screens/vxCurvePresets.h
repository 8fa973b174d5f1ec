#pragma once

// The curve editor's eight preset shapes: the seven y values of P0..P6 each sets (the points'
// x values stay, but for the straight line, which is the whole default curve at x = 0, 1/6, ...
// 1). The icon generator draws each preset's button from these same points.
namespace vxCurvePresets {

struct preset {
    const char* button;   // the editor's button
    const char* icon;     // its picture, in "GUI/icons/curves"
    const char* tooltip;
    float y[7];
};

inline constexpr preset all[8] = {
    {"button_curve_linear", "curve_linear.bmp", "Linear curve",
     {-1.0f, -2.0f / 3.0f, -1.0f / 3.0f, 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}},
    {"button_curve_expo25", "curve_expo25.bmp", "25% expo curve", {-1, -0.485f, -0.156f, 0, 0.156f, 0.485f, 1}},
    {"button_curve_expo50", "curve_expo50.bmp", "50% expo curve", {-1, -0.4f, -0.11f, 0, 0.11f, 0.4f, 1}},
    {"button_curve_expoNeg25", "curve_expoNeg25.bmp", "-25% expo curve", {-1, -0.8f, -0.5f, 0, 0.5f, 0.8f, 1}},
    {"button_curve_expoNeg50", "curve_expoNeg50.bmp", "-50% expo curve", {-1, -0.875f, -0.6f, 0, 0.6f, 0.875f, 1}},
    {"button_curve_expoSquare", "curve_expoSquare.bmp", "Square curve", {-1, -0.92f, -0.8125f, -0.6f, -0.23f, 0.3f, 1}},
    {"button_curve_expoSquareRoot", "curve_expoSquareRoot.bmp", "Square-root curve",
     {-1, -0.3f, 0.23f, 0.6f, 0.8125f, 0.92f, 1}},
    {"button_curve_50v", "curve_50V.bmp", "V-throttle curve", {1, 0.666f, 0.333f, 0, 0.333f, 0.666f, 1}},
};

}  // namespace vxCurvePresets
