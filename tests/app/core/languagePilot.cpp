#include "tests/app/core/languagePilot.h"

#include "app/core/zarnApplication.h"
#include "engine/core/simEngineServices.h"

#include "engine/core/simApplication.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiElementManager.h"
#include "platform/time/platformClock.h"

void languagePilot::update() {
    if (answered) return;
    simGuiElement* dialog = g_guiManager ? g_guiManager->getElement("dialog_chooseLanguage") : nullptr;
    if (!dialog || !g_input || !g_input->mouse) return;
    auto* button = dynamic_cast<simGuiButton*>(g_guiManager->getElement("button_language_" + pick));
    if (!seen) {
        seen = true;
        if (onSeen) onSeen(dialog, button);
        // Answered there (a script's call closed the screen): the pilot does nothing more, and
        // the screen's elements may be gone already.
        if (answered) return;
    }
    // The pilot takes a moment to look: with the 1 ms the screen waits a round, a whole fixed
    // step, so the clock stays on the step boundaries that manual-clock runs keep to.
    platformClock::sleep(9);
    if (dialog->ageClock.getElapsed() < 300) return;
    if (!button) {
        // No flag of the pilot's language: all the pilot can do is close the program.
        closedProgram = true;
        g_application->stopRunning();
        return;
    }
    ++step;
    simMouse* mouse = g_input->mouse;
    if (step == 1) {
        if (beforeMoving) beforeMoving();
        simInputEvent move;
        move.type = simInputEvent::mouseMove;
        int x = button->getX() + button->getWidth() / 2, y = button->getY() + button->getHeight() / 2;
        move.dx = x - mouse->x;
        move.dy = y - mouse->y;
        mouse->x = move.x = x;
        mouse->y = move.y = y;
        g_input->postEvent(move);
    } else if (step == 3) {
        mouse->setButton(0, true);
    } else if (step == 5) {
        mouse->setButton(0, false);
        step = 0;  // a screen shown again is answered again
    }
}

void languagePilotFactory::createGui() {
    zarnSystemFactory::createGui();
    pilot = std::make_unique<languagePilot>(language);
}

zarnApplication* startWithLanguagePilot(const std::string& settingsFolder, languagePilotFactory& factory) {
    installEngineSystems();
    simSystemFactory* previousFactory = g_services.factory;
    g_services.factory = &factory;
    simApplication::setProcessCommandLine("\"" + std::string(CORVANE_PROGRAM_DIR) + "/CorvaneSim\" -SETTINGSPATH " +
                                          settingsFolder);
    auto* app = new zarnApplication(simVersion(2, 0, 'n'), nullptr);
    simApplication::setProcessCommandLine("");
    g_services.factory = previousFactory;
    return app;
}
