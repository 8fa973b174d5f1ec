/*
 * Reads a shape number and plane coefficients, makes the matching ODE geom if there is a physics
 * space, and later writes triangles for drawing. Collision and drawing take separate paths from
 * the same size, position and rotation, so a change to one usually needs its counterpart in the
 * other. The triangle count must equal what is then written, since the set allocates from it and
 * the writing has no bounds check.
 */
#include "app/site/vxCollisionObject_primitive.h"

#include <cmath>

#include "app/site/vxCollisionSet.h"
#include "app/site/vxSiteFileReader.h"
#include "app/site/vxUnitShapes.h"
#include "engine/physics/simDynamicMath.h"

simMatrix vxCollisionObject_primitive::rotationFromAngles(const simVector3& r) {
    return simMatrixRotationYawPitchRoll(r.y, r.z, -r.x);
}

simMatrix vxCollisionObject_primitive::getShapeRotation() const {
    simMatrix R = rotationFromAngles(rotation);
    // With row vectors the left matrix acts first: the capsule's axis (0, 0, 1) becomes (0, 1, 0),
    // and only then gets the object's own turn.
    if (shape == capsule) R = simMatrixMultiply(simMatrixRotationX(-1.5707964f), R);
    return R;
}

bool vxCollisionObject_primitive::readKind(vxSiteFileReader& r) {
    if (!r.readInt(shape) || !r.readFloat(planeA) || !r.readFloat(planeB) || !r.readFloat(planeC) ||
        !r.readFloat(planeD))
        return false;
    if (std::fabs(planeD) > largestCoordinate) {
        r.fail();
        return false;
    }
    _build();
    return true;
}

void vxCollisionObject_primitive::_build() {
    dSpaceID space = _space();
    if (!space) return;
    switch (shape) {
        // The file's plane is ax + by + cz + d = 0 and ODE's is ax + by + cz = d: normal (0, 1, 0)
        // with planeD -50 gives ground at y = 50. A zero normal defines no plane and makes no
        // geom.
        case plane:
            // The file stores the distance with the opposite sign to ODE's.
            if (planeA != 0 || planeB != 0 || planeC != 0) geom = dCreatePlane(space, planeA, planeB, planeC, -planeD);
            break;
        case sphere:
            if (size.x > 0) geom = dCreateSphere(space, size.x / 2);
            break;
        case box:
            if (size.x > 0 && size.y > 0 && size.z > 0) geom = dCreateBox(space, size.x, size.y, size.z);
            break;
        // ODE's length leaves out the round caps: size.x 20 and size.y 100 make a capsule 120
        // long. A length of 0 is allowed and leaves a ball.
        case capsule:
            if (size.x > 0 && size.y >= 0) geom = dCreateCapsule(space, size.x / 2, size.y);
            break;
        default:
            break;
    }
    if (!geom) return;
    _claim(geom);
    // ODE planes cannot be placed, and setting a position or rotation on one is an error.
    if (shape == plane) return;
    dGeomSetPosition(geom, position.x, position.y, position.z);
    dMatrix3 R;
    simDynamicMath::toODERotation(getShapeRotation(), R);
    dGeomSetRotation(geom, R);
}

const char* vxCollisionObject_primitive::unitShapeFile() const {
    return shape == sphere ? "unitSphere.geo" : shape == box ? "unitBox.geo" : shape == capsule ? "unitCylinder.geo" : "";
}

void vxCollisionObject_primitive::countRenderTriangles(size_t& ground, size_t&) const {
    if (visible) ground += shape == plane ? 2 : vxUnitShapes::get(unitShapeFile()).size() / 3;
}

void vxCollisionObject_primitive::buildRenderGeometry(unsigned char*& ground, unsigned char*&) {
    if (!visible) return;
    if (shape == plane) {
        simDynamicMath::vec3 n(planeA, planeB, planeC);
        // Tilted off the y axis, because straight up crossed with the normal of level ground would
        // be zero.
        simDynamicMath::vec3 h = simDynamicMath::vec3(0.1f, 1, 0.1f).normalised();
        simDynamicMath::vec3 w = simDynamicMath::cross(h, n).normalised();
        simDynamicMath::vec3 t = simDynamicMath::cross(w, n).normalised();
        const float s = 20000;
        simVector3 c = position;
        simVector3 p00 = c - w * s - t * s, p10 = c + w * s - t * s, p11 = c + w * s + t * s, p01 = c - w * s + t * s;
        simVector3 normals[3] = {n, n, n};
        float uvs[3][2] = {{0, 0}, {0, 0}, {0, 0}};
        int32_t colours[3] = {-1, -1, -1};
        // Both triangles wind so that (b - a) x (c - a) points along the plane's normal.
        simVector3 a[3] = {p00, p01, p11}, b[3] = {p00, p11, p10};
        vxCollisionSet::appendTriangle(ground, vxTriangle(a, normals, uvs, colours));
        vxCollisionSet::appendTriangle(ground, vxTriangle(b, normals, uvs, colours));
        return;
    }
    const auto& vertices = vxUnitShapes::get(unitShapeFile());
    simMatrix scale = shape == sphere ? simMatrixScaling(size.x, size.x, size.x) : simMatrixScaling(size.x, size.y, size.z);
    simMatrix m = simMatrixMultiply(scale, rotationMatrix);
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
        simVector3 p[3], n[3];
        for (int k = 0; k < 3; ++k) {
            // The position is added outside the matrix, so the same matrix can turn the normals
            // without shifting them.
            p[k] = simVec3TransformCoord(vertices[i + k].position, m) + position;
            n[k] = simVec3TransformCoord(vertices[i + k].normal, m);
        }
        float uvs[3][2] = {{0, 0}, {0, 0}, {0, 0}};
        int32_t colours[3] = {-1, -1, -1};
        vxCollisionSet::appendTriangle(ground, vxTriangle(p, n, uvs, colours));
    }
}
