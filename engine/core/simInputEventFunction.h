/*
 * Pairs a function pointer with its own argument slots, so that several objects can share one
 * callback with different arguments.
 */
#pragma once
#include <string>

#include "engine/core/simFunctionArguments.h"
#include "engine/core/simSafeDeleteObject.h"

struct simInputEvent;

// A plain callback run for every input event.
class simInputEventFunction : public simSafeDeleteObject {
public:
    using callbackType = void (*)(const simInputEvent& event, simFunctionArguments* arguments);
    simInputEventFunction(callbackType callback, const simFunctionArguments* arguments);
    ~simInputEventFunction() override;
    std::string getTypeName() const override { return "simInputEventFunction"; }

    callbackType callback;
    // A copy by value, so the caller's struct may go after construction.
    simFunctionArguments arguments;
};
