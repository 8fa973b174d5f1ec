/*
 * Passes model data on to whichever instruments exist and drops it for those that do not. The feed
 * functions are the live path and give way while playback feeds; the set functions carry no such
 * check, so they still get through during playback. Two replaceable callbacks supply the playback
 * state and the list of recorded models.
 */
#include "app/widgets/vxInstrumentFeed.h"

#include "app/model/vxFlightInformationData.h"
#include "app/model/zarnObject.h"
#include "app/widgets/vxFlightInformation.h"
#include "app/widgets/vxTransmitterDisplay.h"
#include "app/widgets/vxVariometer.h"

namespace vxInstrumentFeed {

namespace {
// A local static is built on first use, so a source can be set during start-up whatever the order
// of initialisation across files.
std::function<std::vector<recordedModel>()>& source() {
    static std::function<std::vector<recordedModel>()> s;
    return s;
}
std::function<bool()>& playbackSource() {
    static std::function<bool()> s;
    return s;
}
}  // namespace

void setTransmitterRecord(const vxAircraftState& state, int kind, int subKind) {
    if (g_transmitterDisplay) g_transmitterDisplay->setControls(state, kind, subKind);
}

void setVariometerState(const simVector3& velocity, const simVector3& position) {
    if (g_variometer) g_variometer->setModelState(velocity, position);
}

void setFlightInformation(const vxFlightInformationData& data) {
    if (g_flightInformation) g_flightInformation->flightData = data;
}

void feedFlightInformation(const vxFlightInformationData& data) {
    if (!playbackFeeds()) setFlightInformation(data);
}

void setPlaybackFeeding(std::function<bool()> s) { playbackSource() = std::move(s); }

// The callback is asked anew on each call; with none set the answer is false and live data passes.
bool playbackFeeds() { return playbackSource() && playbackSource()(); }

void feedFromModel(const zarnObject& model) {
    if (playbackFeeds()) return;
    setTransmitterRecord(model.controlState, model.category, model.modelClass);
    // The model's double values are narrowed to float for the variometer.
    const simDynamicMath::vec3 v = model.getVelocity(), p = model.getPosition();
    setVariometerState(simVector3(float(v.x), float(v.y), float(v.z)), simVector3(float(p.x), float(p.y), float(p.z)));
}

void setRecordedModels(std::function<std::vector<recordedModel>()> s) { source() = std::move(s); }

std::vector<recordedModel> recordedModels() { return source() ? source()() : std::vector<recordedModel>(); }

}  // namespace vxInstrumentFeed
