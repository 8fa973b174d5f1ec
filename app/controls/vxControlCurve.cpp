/*
 * Maps an input from 0 to 1 to an output from -1 to 1 through seven points joined by cubic Hermite
 * segments. evaluate takes the points as evenly spaced and uses only their y; the stored x matters
 * to isLinear, to comparison and to the file format.
 */
#include "app/controls/vxControlCurve.h"

#include <cmath>

#include "app/controls/vxByteStream.h"

void vxControlCurve::setDefault() {
    static const point line[7] = {{0.0f, -1.0f},        {1.0f / 6.0f, -2.0f / 3.0f}, {1.0f / 3.0f, -1.0f / 3.0f},
                                  {0.5f, 0.0f},         {2.0f / 3.0f, 1.0f / 3.0f},  {5.0f / 6.0f, 2.0f / 3.0f},
                                  {1.0f, 1.0f}};
    for (int i = 0; i < 7; ++i) points[i] = line[i];
}

float vxControlCurve::evaluate(float xIn) const {
    float x = xIn < 0.0f ? 0.0f : (xIn > 1.0f ? 1.0f : xIn);
    double xd = x;
    // Picks the segment, and s is the place within it: 0.6 gives k = 3 and s = 0.6, which on the
    // default line yields 0.2. An input of 1 stays in segment 5 with s = 1, so k + 1 never passes
    // the last point.
    int k = xd < 1.0 / 6.0 ? 0 : xd < 1.0 / 3.0 ? 1 : xd < 1.0 / 2.0 ? 2 : xd < 2.0 / 3.0 ? 3 : xd < 5.0 / 6.0 ? 4 : 5;
    float s = (x - static_cast<float>(k) / 6.0f) / (1.0f / 6.0f);
    // Only y takes part; tangents are Catmull-Rom with the ends mirrored.
    auto y = [&](int i) -> float {
        if (i < 0) return 2.0f * points[0].y - points[1].y;
        if (i > 6) return 2.0f * points[6].y - points[5].y;
        return points[i].y;
    };
    float t0 = (y(k + 1) - y(k - 1)) / 2.0f;
    float t1 = (y(k + 2) - y(k)) / 2.0f;
    float s2 = s * s, s3 = s2 * s;
    float h = (2 * s3 - 3 * s2 + 1) * y(k) + (s3 - 2 * s2 + s) * t0 + (-2 * s3 + 3 * s2) * y(k + 1) + (s3 - s2) * t1;
    // The cubic can overshoot between points that are themselves in range.
    if (h < -1.0f) return -1.0f;
    if (h > 1.0f) return 1.0f;
    return h;
}

bool vxControlCurve::isLinear() const {
    for (int i = 0; i < 7; ++i) {
        double lx = i / 6.0, ly = 2.0 * i / 6.0 - 1.0;
        if (std::fabs(points[i].x - lx) > 0.01 || std::fabs(points[i].y - ly) > 0.01) return false;
    }
    return true;
}

bool vxControlCurve::read(vxByteReader& in) {
    bool finite = true;
    for (point& p : points) {
        if (!in.readFloat(p.x) || !in.readFloat(p.y)) return false;
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) finite = false;
    }
    // The check waits until all fourteen floats are consumed, so the reader stands at the next
    // field even when the curve falls back to the default line. Data that ends early returns false
    // with some points already overwritten.
    if (!finite) setDefault();
    return true;
}

void vxControlCurve::write(vxByteWriter& out) const {
    for (const point& p : points) {
        out.writeFloat(p.x);
        out.writeFloat(p.y);
    }
}

bool vxControlCurve::operator==(const vxControlCurve& o) const {
    for (int i = 0; i < 7; ++i)
        if (points[i].x != o.points[i].x || points[i].y != o.points[i].y) return false;
    return true;
}
