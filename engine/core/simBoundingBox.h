#pragma once
#include <cstdio>

#include "platform/gfx/math/simMatrix.h"
#include "platform/gfx/math/simVector.h"

// An axis-aligned box kept by geometry, scene objects and cameras, with its eight corners,
// centre and radius (half the diagonal) recomputed after every change.
class simBoundingBox {
public:
    simBoundingBox() { clear(); }

    // The empty box: min 100000 and max -100000 on every axis, so the first point sets both.
    void clear();
    // min < max on all three axes.
    bool isValid() const;
    void set(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    void setFromCentre(const simVector3& centre, const simVector3& size);
    void addPoint(const simVector3& p);
    void addBox(const simBoundingBox& b);
    void translate(const simVector3& v);
    void scale(double factor);
    // The axis-aligned box around the current corners transformed as points.
    void transform(const simMatrix& m);
    // Reads min and max as six 32-bit little-endian floats; nothing when there is no file or
    // the file ends early.
    void read(FILE* file);

    simVector3 min;
    simVector3 max;
    simVector3 corners[8];
    simVector3 centre;
    float radius = 0;

private:
    void _update();
};
