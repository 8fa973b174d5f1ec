#pragma once
#include <vector>

#include "app/model/vxModelBodyState.h"
#include "app/model/vxModelControlState.h"
#include "app/model/vxModelSoundState.h"

class vxModelNetworking;

// One received snapshot of a remote model: its session time, one entry per body and per sound
// (counts taken from the model when the snapshot is made, entries zeroed) and the control state.
class vxModelNetworkingState {
public:
    vxModelNetworkingState(vxModelNetworking* owner, float time, int bodyCount, int soundCount)
        : time(time), bodies(size_t(bodyCount > 0 ? bodyCount : 0)), sounds(size_t(soundCount > 0 ? soundCount : 0)),
          owner(owner) {}
    virtual ~vxModelNetworkingState() = default;

    int bodyCount() const { return int(bodies.size()); }
    int soundCount() const { return int(sounds.size()); }

    float time = 0;
    std::vector<vxModelBodyState> bodies;
    std::vector<vxModelSoundState> sounds;
    vxModelControlState control;
    vxModelNetworking* owner = nullptr;
};
