#pragma once
#include <list>
#include <vector>

#include "engine/core/simEngineServices.h"
#include "engine/core/simUpdateObject.h"
#include "engine/physics/simDynamicMaterial.h"
#include "engine/physics/simDynamicMath.h"

#include <ode/ode.h>

class simDynamicObject;
class simDynamicObjectBody;
class simDynamicGeometryNode;
class simTriMeshData;

// The engine's one rigid-body world: an ODE world, its top-level quadtree space and the joint
// group of one step's contacts; the registry of dynamic objects, interpolated bodies and
// materials; advanced by one fixed step per call of update.
class simDynamics : public simUpdateObject, public simPhysicsService {
public:
    simDynamics(float worldCFM, float worldERP, float jointCFM, float jointStopERP);
    ~simDynamics() override;

    void update() override;
    std::string getTypeName() const override { return "simDynamics"; }
    void interpolate(double fraction) override;

    void setGravity(const simDynamicMath::vec3& gravity);
    void createSpace(const simDynamicMath::vec3& centre, const simDynamicMath::vec3& extents, int depth);
    // A new material with these values; the caller owns it.
    simDynamicMaterial* createMaterial(float friction[2], float bounce, float softCFM, float softERP, float roughness);

    // Contact generation (the near callback handed to ODE and the pair collider). A nested
    // space's own contents are collided with each other once per pass, when the space first
    // takes part in a pair, not again for every further pair (that would repeat their contacts);
    // see the README's "Differences".
    static void nearCallback(void* data, dGeomID o1, dGeomID o2);
    void collide(dGeomID o1, dGeomID o2);
    static float combineMaterialValue(float a, float b);

    // Triangle meshes: from 108-byte triangle records (positions first), and from the drawn
    // triangles of a geometry node (nullptr when the node draws none). The caller owns the result.
    simTriMeshData* createTriMeshData(const std::vector<unsigned char>& records);
    simTriMeshData* createTriMeshDataFromNode(simDynamicGeometryNode* node);

    // Registries (objects and materials add themselves in their constructors).
    void registerMaterial(simDynamicMaterial* material);
    void unregisterMaterial(simDynamicMaterial* material);
    void addObject(simDynamicObject* object);
    void removeObject(simDynamicObject* object);
    std::list<simDynamicObjectBody*>::iterator addInterpolatedBody(simDynamicObjectBody* body);
    void removeInterpolatedBody(std::list<simDynamicObjectBody*>::iterator position);
    void requestBreak(simDynamicObject* object) { pendingBreaks.push_back(object); }

    dWorldID getWorld() const { return world; }
    dSpaceID getSpace() const { return space; }
    dJointGroupID getContactGroup() const { return contactGroup; }
    int getStepCount() const { return stepCount; }
    const std::list<simDynamicObject*>& getObjects() const { return objects; }
    const std::list<simDynamicMaterial*>& getMaterials() const { return materials; }

    simDynamicMaterial defaultMaterial;
    bool skipStep = false;
    bool forceStep = false;
    double worldCFM = 0, worldERP = 0, jointCFM = 0, jointStopERP = 0;
    double maxLinearVelocity = 40000;
    double maxAngularVelocity = 1000;
    double maxTorque = 5e7;
    double maxForce = 1e6;
    simDynamicMath::vec3 spaceCentre, spaceExtents;

    // Live counts, for diagnostics.
    int jointCount = 0;
    // Spaces nested in the world's space that belong to no object (the streamers' elements):
    // their own contents meet in every pass, also when the space met nothing else. Their
    // owners add and remove them.
    std::vector<dSpaceID> innerSpaces;
    int bodyCount = 0;
    int objectCount = 0;
    int shapeCount = 0;
    int materialCount = 0;

private:
    static simDynamicMaterial makeDefaultMaterial();
    bool _firstInnerPass(dGeomID space);
    void collideInnerSpaces();

    std::list<simDynamicObject*> objects;
    std::list<simDynamicObjectBody*> interpolatedBodies;
    std::vector<simDynamicObject*> pendingBreaks;
    std::list<simDynamicMaterial*> materials;
    dWorldID world = nullptr;
    dSpaceID space = nullptr;
    dJointGroupID contactGroup = nullptr;
    int stepCount = 0;
    dContactGeom contactGeoms[8];
    dContact contacts[8];
    intptr_t collisionPass = 0;  // numbers the collision passes (marks on the spaces)
};

// The world, set by its constructor and cleared by its destructor.
extern simDynamics* g_dynamics;
