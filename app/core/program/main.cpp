#include "app/core/zarnApplication.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/widgets/vxWidgetServices.h"
#include "platform/memory/platformAllocator.h"

int main(int, char** argv) {
    // May start the program once more with the allocator's settings: before anything else runs.
    platformAllocator::chooseSettings(argv);
    installWidgetServices();
    installRecorderServices();
    return corvaneMain();
}
