#include "app/widgets/vxInstrumentFeed.h"

#include "app/model/zarnObject.h"
#include "app/widgets/vxTransmitterDisplay.h"
#include "app/widgets/vxVariometer.h"

namespace vxInstrumentFeed {

namespace {
std::function<std::vector<recordedModel>()>& source() {
    static std::function<std::vector<recordedModel>()> s;
    return s;
}
}  // namespace

void setTransmitterRecord(const vxAircraftState& state, int kind, int subKind) {
    if (g_transmitterDisplay) g_transmitterDisplay->setControls(state, kind, subKind);
}

void setVariometerState(const simVector3& velocity, const simVector3& position) {
    if (g_variometer) g_variometer->setModelState(velocity, position);
}

void feedFromModel(const zarnObject& model) {
    setTransmitterRecord(model.controlState, model.category, model.modelClass);
    const simDynamicMath::vec3 v = model.getVelocity(), p = model.getPosition();
    setVariometerState(simVector3(float(v.x), float(v.y), float(v.z)), simVector3(float(p.x), float(p.y), float(p.z)));
}

void setRecordedModels(std::function<std::vector<recordedModel>()> s) { source() = std::move(s); }

std::vector<recordedModel> recordedModels() { return source() ? source()() : std::vector<recordedModel>(); }

}  // namespace vxInstrumentFeed
