#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/model/vxModelNetworkingState.h"
#include "app/model/vxModelStateMessage.h"
#include "engine/core/simStopwatch.h"

class zarnObject;

// A model's side of a multiplayer session. On the machine that flies the model it sends the
// model's bodies, sounds and controls every 100 ms; on every other machine it keeps up to 50
// received snapshots ordered by time and shows the model a fixed delay behind the session clock,
// interpolated between the two snapshots around that moment.
class vxModelNetworking {
public:
    static constexpr size_t maximumSnapshots = 50;
    static constexpr double sendInterval = 100.0;

    explicit vxModelNetworking(zarnObject* owner = nullptr);
    virtual ~vxModelNetworking();

    // Per fixed step: sends (own model) or applies the delayed snapshot (remote model).
    void update();
    // Body and sound counts from the model.
    void refreshCounts();
    void setCounts(int bodies, int sounds) {
        bodyCount = bodies;
        soundCount = sounds;
    }

    void setBodyState(int index, const vxModelBodyState& state, float time);
    void setSoundState(int index, const vxModelSoundState& state, float time);
    void setAircraftState(const vxModelControlState& state, float time);
    vxModelNetworkingState* findSnapshot(float time) const;
    vxModelNetworkingState* insertSnapshot(float time);
    bool findBracket(float time, vxModelNetworkingState*& a, vxModelNetworkingState*& b) const;

    enum result { nothing = 0, interpolated = 1, newest = 2 };
    // The state shown at time: interpolated within a bracket, else the newest snapshot as it is.
    result stateAt(float time, vxModelNetworkingState& out) const;
    // Shows the state at time on the model.
    result applyAt(float time);

    // Builds the messages 97, 99 and 98 of the owner, stamped time.
    vxModelStateMessage makeBodyMessage(float time) const;
    vxModelStateMessage makeSoundMessage(float time) const;
    vxModelStateMessage makeControlMessage(float time) const;

    // A received model message for the owner (97, 98, 99; 100 sets the owner crashed): refused
    // and logged when its model key differs or its counts do not fit the model.
    bool receive(const vxModelStateMessage& message);
    // Reads raw bytes and hands them to the model of their index; false (logged) when refused.
    static bool receiveBytes(const uint8_t* data, size_t length);

    // The delay behind the session clock for an owner's ping: 200 ms below 100 ms of ping, one
    // more 100 ms per 100 ms of ping, at most 2600 ms.
    static float displayDelay(float ping);

    const std::vector<std::unique_ptr<vxModelNetworkingState>>& snapshots() const { return list; }
    int getBodyCount() const { return bodyCount; }
    int getSoundCount() const { return soundCount; }

private:
    void _apply(const vxModelNetworkingState& state, bool unfreeze);
    zarnObject* owner = nullptr;
    int bodyCount = 0;
    int soundCount = 0;
    simStopwatch sendWatch;
    std::vector<std::unique_ptr<vxModelNetworkingState>> list;
};
