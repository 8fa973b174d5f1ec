#pragma once
#include <string>

#include "engine/core/simSafeDeleteObject.h"
#include "engine/physics/simDynamicMath.h"

#include <ode/ode.h>

class simDynamicObject;
class simDynamicObjectBody;

// One ODE joint between two bodies of a dynamic object (fixed, slider, hinge, double hinge,
// universal, spherical, motor); an impact on one of its bodies above its robustness breaks it.
class simDynamicObjectJoint : public simSafeDeleteObject {
public:
    enum kindType { fixed = 0, slider = 1, hinge = 2, doubleHinge = 3, universal = 4, spherical = 5, motor = 6 };

    simDynamicObjectJoint(simDynamicObject* owner, int index, int kind, const std::string& name);
    ~simDynamicObjectJoint() override;
    std::string getTypeName() const override { return "simDynamicObjectJoint"; }
    virtual void destroy() { delete this; }

    void attach(simDynamicObjectBody* body1, simDynamicObjectBody* body2);
    // Called by a body that is destroyed first: the joint lets go of both bodies.
    void detachBodies();
    void setParameter(int parameter, double value);
    double getParameter(int parameter) const;
    double getAngle(int which) const;
    void setAttributeValue(int attribute, double value);
    void setStringAttribute(int attribute, const std::string& text);
    void addTorque(const simDynamicMath::vec3& torque);
    void setAnchor(const simDynamicMath::vec3& point, bool relative);
    void breakJoint();

    dJointID getODEJoint() const { return joint; }
    int getKind() const { return kind; }
    simDynamicObjectBody* getBody1() const { return body1; }
    simDynamicObjectBody* getBody2() const { return body2; }

    std::string name;
    std::string breakageParam;
    int index = 0;
    simDynamicObject* owner = nullptr;
    bool breakable = false;
    double robustness = 0;
    float creationTime = 0;

private:
    dJointID joint = nullptr;
    simDynamicObjectBody* body1 = nullptr;
    simDynamicObjectBody* body2 = nullptr;
    int kind = 0;
};
