#pragma once
#include <string>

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
