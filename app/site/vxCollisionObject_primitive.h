#pragma once
#include "app/site/vxCollisionObject.h"

// A plane, sphere, box or capsule of the flying site. A sphere, box or capsule is turned by the
// object's rotation angles, the same turn its drawn shape gets, and a capsule's ODE axis (z) is
// laid along the drawn cylinder's axis (y).
class vxCollisionObject_primitive : public vxCollisionObject {
public:
    enum shapeKind { plane = 0, sphere = 1, box = 2, capsule = 3 };

    using vxCollisionObject::vxCollisionObject;
    bool readKind(vxSiteFileReader& reader) override;
    void countRenderTriangles(size_t& ground, size_t& skyline) const override;
    void buildRenderGeometry(unsigned char*& ground, unsigned char*& skyline) override;
    // The built-in unit shape the primitive is drawn with ("" for a plane or an unknown shape).
    const char* unitShapeFile() const;

    // The turn of a sphere, box or capsule as a drawing matrix (row vectors): the yaw-pitch-roll
    // matrix of yaw rotation.y, pitch rotation.z and roll -rotation.x.
    static simMatrix rotationFromAngles(const simVector3& rotation);
    // The turn handed to ODE for the shape: rotationFromAngles, with the capsule's axis first
    // turned from z onto y.
    simMatrix getShapeRotation() const;

    int32_t shape = 0;
    float planeA = 0, planeB = 0, planeC = 0, planeD = 0;

private:
    void _build();
};
