#pragma once
#include "engine/core/simInput.h"

// The simulator's input hub: the engine's dispatch, then the application's reactions to each
// event: cycling the spectated pilot, the aircraft quick-select bar, the chat line and the 22
// hotkeys (which act on the release of their key).
class zarnInput : public simInput {
public:
    zarnInput();
    ~zarnInput() override;
    void postEvent(simInputEvent& event) override;
};

extern zarnInput* g_zarnInput;
