#pragma once
#include "app/site/vxCollisionObject.h"

// A named point of the flying site for other code: the common record only, no geometry.
class vxCollisionObject_marker : public vxCollisionObject {
public:
    using vxCollisionObject::vxCollisionObject;
    bool readKind(vxSiteFileReader&) override { return true; }
    void countRenderTriangles(size_t&, size_t&) const override {}
    void buildRenderGeometry(unsigned char*&, unsigned char*&) override {}
};
