#pragma once
#include <cstdint>
#include <string>

#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simStopwatch.h"

struct simInputEvent;

// The ten argument slots of a callback, stored as four arrays of ten.
struct simFunctionArguments {
    int number[10] = {};
    std::string text[10];
    uint32_t extra1[10] = {};
    uint32_t extra2[10] = {};
};

// A plain callback run every interval milliseconds in the fixed step.
class simUpdateFunction : public simSafeDeleteObject {
public:
    using callbackType = void (*)(simFunctionArguments* arguments);
    simUpdateFunction(callbackType callback, float interval, const simFunctionArguments* arguments);
    ~simUpdateFunction() override;
    std::string getTypeName() const override { return "simUpdateFunction"; }

    static void clearArguments(simFunctionArguments* arguments);

    callbackType callback;
    simFunctionArguments arguments;
    float interval;
    simStopwatch stopwatch;
};

// A plain callback run for every input event.
class simInputEventFunction : public simSafeDeleteObject {
public:
    using callbackType = void (*)(const simInputEvent& event, simFunctionArguments* arguments);
    simInputEventFunction(callbackType callback, const simFunctionArguments* arguments);
    ~simInputEventFunction() override;
    std::string getTypeName() const override { return "simInputEventFunction"; }

    callbackType callback;
    simFunctionArguments arguments;
};

// A unit of work queued on the application and executed once per update, outside the code that
// received it (in this program, a received network message).
class simDeferredMessage {
public:
    simDeferredMessage() = default;
    explicit simDeferredMessage(const std::string& messageName) : name(messageName) {}
    virtual ~simDeferredMessage() = default;
    virtual void execute() = 0;

    std::string name;
};
