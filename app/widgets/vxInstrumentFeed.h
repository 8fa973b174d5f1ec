#pragma once
#include <functional>
#include <vector>

#include "platform/gfx/math/simVector.h"

class vxAircraftState;
struct vxFlightInformationData;
class zarnCameraTrackingTarget;
class zarnObject;

// The one entry through which the instruments are fed from outside the widgets: the model
// simulation feeds them from the model that a camera follows, and the flight recorder feeds them
// the same way from the recorded model it plays back and lists its recorded models for the
// binoculars.
namespace vxInstrumentFeed {

// The transmitter display's control record, model kind and sub-kind.
void setTransmitterRecord(const vxAircraftState& state, int kind, int subKind);
// The variometer's velocity (cm/s) and position (cm).
void setVariometerState(const simVector3& velocity, const simVector3& position);
// The flight-information panel's data.
void setFlightInformation(const vxFlightInformationData& data);
// The live feeds: both instruments above from a live model (what the model simulation calls for
// the followed model) and the panel's data of the flown model. Neither is taken while the
// recorder feeds the instruments from a played model.
void feedFromModel(const zarnObject& model);
void feedFlightInformation(const vxFlightInformationData& data);
// Whether the recorder feeds the instruments from a played model now (its source answers; none:
// never).
void setPlaybackFeeding(std::function<bool()> source);
bool playbackFeeds();

// A recorded model as the binoculars see it: the camera target it is, its position, its
// geometry's scale and how it is drawn (both passes).
struct recordedModel {
    zarnCameraTrackingTarget* target = nullptr;
    simVector3 position{0, 0, 0};
    float scale = 1;
    std::function<void()> draw;
};
// The recorder's models while it plays a recording back or is paused in playback (an empty
// list otherwise); an empty function removes the source.
void setRecordedModels(std::function<std::vector<recordedModel>()> source);
std::vector<recordedModel> recordedModels();

}  // namespace vxInstrumentFeed
