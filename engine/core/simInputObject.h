#pragma once

struct simInputEvent;

// A receiver of input events (GUI manager, cameras, widgets, the model, control profiles...):
// registered with the input hub at construction, it gets every event, newest receiver first.
class simInputObject {
public:
    explicit simInputObject(bool registerObject = true);
    virtual ~simInputObject();
    virtual void handleInputEvent(const simInputEvent& event) = 0;
};
