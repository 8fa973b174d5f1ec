/*
 * Builds the application on a test-controlled clock and drives it one frame at a time: the clock
 * moves first, so the update that follows sees the new time.
 */
#include "tests/support/headlessHarness.h"

namespace testSupport {

headlessHarness::headlessHarness(const std::string& extraArguments, double fixedStepRate) {
    // The command line is shared by the whole process, so it is set just before construction and
    // emptied straight after.
    simApplication::setProcessCommandLine("\"/opt/corvane/CorvaneSim\" -SETTINGSPATH \"" + folder.path() + "\" " +
                                          extraArguments);
    application = std::make_unique<simApplication>(simVersion(1, 0, 'a'), "CorvaneTest", nullptr, true,
                                                   static_cast<float>(fixedStepRate));
    simApplication::setProcessCommandLine(std::string());
}

headlessHarness::~headlessHarness() { application.reset(); }

void headlessHarness::frame(double msPerFrame) {
    clockSource.advanceMs(msPerFrame);
    application->update();
    application->redraw();
}

void headlessHarness::runFrames(int frames, double msPerFrame) {
    for (int i = 0; i < frames; ++i) frame(msPerFrame);
}

}  // namespace testSupport
