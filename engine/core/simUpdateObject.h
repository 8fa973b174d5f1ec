#pragma once
#include <string>

#include "engine/core/simStopwatch.h"

// An object the application updates once per fixed step, in the order of its update list,
// with a per-call delta time in simulation milliseconds (0..100).
class simUpdateObject {
public:
    explicit simUpdateObject(bool registerObject = true, bool atFront = false);
    virtual ~simUpdateObject();
    virtual void update() = 0;
    virtual std::string getTypeName() const = 0;

    void updateDeltaTime();
    void resetDeltaTime();
    double getDeltaTime() const { return deltaTime; }
    bool isRegistered() const { return registered; }

protected:
    bool registered = false;
    simStopwatch stopwatch;
    double deltaTime = 0;
    double lastTime = 0;
};
