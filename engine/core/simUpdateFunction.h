/*
 * Bundles a callback with its arguments, its interval and a stopwatch of its own, so that each
 * instance is timed separately.
 */
#pragma once
#include <string>

#include "engine/core/simFunctionArguments.h"
#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simStopwatch.h"

// A plain callback run every interval milliseconds in the fixed step.
class simUpdateFunction : public simSafeDeleteObject {
public:
    using callbackType = void (*)(simFunctionArguments* arguments);
    simUpdateFunction(callbackType callback, float interval, const simFunctionArguments* arguments);
    ~simUpdateFunction() override;
    std::string getTypeName() const override { return "simUpdateFunction"; }

    static void clearArguments(simFunctionArguments* arguments);

    callbackType callback;
    // A copy of what the constructor was given, or the defaults when that was null.
    simFunctionArguments arguments;
    float interval;
    simStopwatch stopwatch;
};
