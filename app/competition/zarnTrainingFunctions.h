#pragma once
#include <string>
#include <vector>

// The script functions of the training and competition toolbars and of the scoreboard: the
// "init" functions copy the stored options into the mode's dialog, the "change" functions copy
// the dialog back and restart the exercise, and the scoreboard's two buttons.
namespace zarnTrainingFunctions {

enum family { training = 0, competition = 1 };

// One control of a mode's dialog and the option it edits.
struct control {
    family kind;
    int mode;
    const char* dialog;
    const char* element;
    const char* key;
};
const std::vector<control>& controls();

// What the handlers do to the program; the program's defaults fill it, tests replace it.
struct program {
    virtual ~program() = default;
    virtual bool hasFlyingSite();
    virtual int currentMode(family kind);
    virtual bool hasElement(const std::string& name);
    virtual float elementValue(const std::string& name);
    virtual void setElementValue(const std::string& name, float value);
    virtual int option(const std::string& key);
    virtual void setOption(const std::string& key, int value);
    virtual void restartTraining();
    virtual void restartCompetition();
    virtual void setCompetitionMode(int mode);
};
// Replaces the program the handlers act on (null: the running program's).
void setProgram(program* p);

// Fills the controls of the current mode of that family from the options.
void initDialog(family kind);
// Stores the controls of that mode's dialog into the options and restarts; nothing without a
// flying site or without the dialog.
void changeDialog(family kind, int mode);

}  // namespace zarnTrainingFunctions

// Registers the thirteen functions as script globals.
void registerTrainingFunctions();
