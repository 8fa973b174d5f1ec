#pragma once
#include <memory>
#include <string>

#include "app/core/zarnSystemFactory.h"
#include "engine/core/simUpdateObject.h"

// A pilot at the first-start language screen, as a user answers it: once the screen has been
// shown for a moment, the mouse moves onto the flag of the pilot's language and clicks it. It is
// one of the application's update objects, which the screen's waiting loop keeps updating.
class languagePilot : public simUpdateObject {
public:
    explicit languagePilot(std::string language) : pick(std::move(language)) {}
    std::string getTypeName() const override { return "languagePilot"; }
    void update() override;

    // The screen was seen; the pilot's language had no flag, so the pilot closed the program.
    bool seen = false;
    bool closedProgram = false;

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
