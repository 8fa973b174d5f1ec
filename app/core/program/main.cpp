#include "app/core/zarnApplication.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/widgets/vxWidgetServices.h"
#include "app/updates/vxGui_updates.h"
#include "app/screens/zarnScreens.h"
#include "app/multiplayer/zarnMultiplayer.h"
#include "app/competition/zarnCompetition.h"
#include "platform/memory/platformAllocator.h"
#include "platform/window/platformDriverResidency.h"

int main() {
    // The allocator's settings, before anything else runs.
    platformAllocator::chooseSettings();
    // An instrumented build's leak check at exit can name what the graphics drivers keep.
    platformDriverResidency::keepGraphicsDriversLoaded();
    // The subsystems beside the application core fill their service entries first.
    installScreenSystems();
    installUpdateServices();
    installWidgetServices();
    installMultiplayerServices();
    installRecorderServices();
    installCompetitionServices();
    return corvaneMain();
}
