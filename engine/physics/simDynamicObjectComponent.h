#pragma once
#include <string>

#include "engine/physics/simDynamicMath.h"

class simDynamicObject;
class simDynamicObjectShape;
class simDynamicGeometryNode;

// A detachable part of a dynamic object: a drawn node, a spare body of the same name that
// waits for it, up to two shapes that stand for it while attached, and impact thresholds.
class simDynamicObjectComponent {
public:
    simDynamicObjectComponent(simDynamicObject* owner, const std::string& name, simDynamicGeometryNode* node,
                              const std::string& shapeName1, const std::string& shapeName2, float storedValue,
                              float ownImpactThreshold, const std::string& functionName, float watchedImpactThreshold);
    virtual ~simDynamicObjectComponent();

    // An impact on one of the component's own shapes (watched false) or on a shape of the
    // watched body (watched true); above the threshold the part comes off at the next step.
    void checkImpact(float impact, bool watched);
    // Places the part's body where the node is drawn and lets it go.
    void detach();
    // Called by a shape that is destroyed while it still stands for this component.
    void forgetShape(simDynamicObjectShape* shape);

    std::string name;
    std::string functionName;
    simDynamicGeometryNode* node = nullptr;
    simDynamicObjectShape* shapes[2] = {nullptr, nullptr};
    float storedValue = 0;
    float ownImpactThreshold = 0;
    float watchedImpactThreshold = 0;
    bool detached = false;
    simDynamicObject* owner = nullptr;
};
