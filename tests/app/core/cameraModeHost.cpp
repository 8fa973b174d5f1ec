/*
 * Overrides the model host's training mode with a settable value held in one shared object.
 */
#include "tests/app/core/cameraModeHost.h"

#include "app/model/zarnModelHost.h"

namespace {

class trainingHost : public zarnModelHost {
public:
    int getTrainingMode() const override { return mode; }
    int mode = 0;
};

trainingHost host;

}  // namespace

void installTrainingModeHost(int trainingMode) {
    host.mode = trainingMode;
    // Any nonzero mode, even negative, installs the host.
    zarnModelHost::install(trainingMode ? &host : nullptr);
}
