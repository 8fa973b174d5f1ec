#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/core/zarnSystemFactory.h"
#include "engine/core/simUpdateObject.h"

class simGuiButton;
class simGuiElement;

// A pilot at the first-start language screen, as a user answers it: once the screen has been
// shown for a moment, the mouse moves onto the flag of the pilot's language and clicks it. It is
// one of the application's update objects, which the screen's waiting loop keeps updating.
class languagePilot : public simUpdateObject {
public:
    explicit languagePilot(std::string language) : pick(std::move(language)) {}
    std::string getTypeName() const override { return "languagePilot"; }
    void update() override;

    // Called once, when the pilot first sees the screen, with the flag button of the pilot's
    // language (none when it has no flag).
    std::function<void(simGuiElement* dialog, simGuiButton* button)> onSeen;
    // Called just before the mouse moves onto the flag.
    std::function<void()> beforeMoving;

    // The screen was seen; the pilot's language had no flag, so the pilot closed the program.
    bool seen = false;
    bool closedProgram = false;
    // The screen was answered another way (a script's call): the pilot does nothing more.
    bool answered = false;

private:
    std::string pick;
    int step = 0;
};

// The program's system factory with a language pilot made together with the GUI, so that it is
// there when the language screen waits.
class languagePilotFactory : public zarnSystemFactory {
public:
    explicit languagePilotFactory(std::string language) : language(std::move(language)) {}
    void createGui() override;
    std::string language;
    std::unique_ptr<languagePilot> pilot;
};

class zarnApplication;

// Starts the real application on the staged program folder with this settings folder (after
// installing the program's engine systems), with the factory's pilot at the language screen.
zarnApplication* startWithLanguagePilot(const std::string& settingsFolder, languagePilotFactory& factory);
