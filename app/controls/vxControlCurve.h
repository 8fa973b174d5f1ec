#pragma once
#include <string>

class vxByteReader;
class vxByteWriter;

// The seven-point response curve of a control mapping: a Catmull-Rom spline through P0..P6
// whose segment is chosen by x in sixths; the default is the straight line from (0, -1) to (1, 1).
class vxControlCurve {
public:
    struct point {
        float x = 0;
        float y = 0;
    };

    vxControlCurve() { setDefault(); }
    void setDefault();
    float evaluate(float x) const;
    bool isLinear() const;
    // 7 x (float x, float y), 56 bytes. read fails when the bytes run out; points that are not
    // finite numbers make the curve the default one.
    bool read(vxByteReader& in);
    void write(vxByteWriter& out) const;
    bool operator==(const vxControlCurve& other) const;

    point points[7];
};
