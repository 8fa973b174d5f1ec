/*
 * Checks how the training and competition dialogs exchange values with the stored options. A table
 * names each dialog's controls and option keys, and the tests run the real handlers against
 * playedProgram, which keeps GUI elements and options in maps and counts the restarts.
 * changeDialog carries values from the controls to the options and then restarts the exercise,
 * while initDialog carries them the other way. The handlers reach the program through one global
 * pointer, so each test installs its own program before calling them.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>

#include "app/competition/zarnTrainingFunctions.h"

namespace {

using namespace zarnTrainingFunctions;

// The program the handlers act on, played by the test: GUI element values, options and the
// restarts they cause.
struct playedProgram : program {
    bool site = true;
    // Indexed by the family value, so training and competition must be the numbers 0 and 1 in some
    // order.
    int modes[2] = {0, 0};
    std::map<std::string, float> elements;
    std::map<std::string, int> options;
    int trainingRestarts = 0, competitionRestarts = 0, competitionModeSet = -1;

    bool hasFlyingSite() override { return site; }
    int currentMode(family kind) override { return modes[kind]; }
    bool hasElement(const std::string& name) override { return elements.count(name) != 0; }
    // Reading through the map's operator[] would create a missing element with value 0, so whether
    // an element exists has to be asked through hasElement() before this call.
    float elementValue(const std::string& name) override { return elements[name]; }
    void setElementValue(const std::string& name, float value) override { elements[name] = value; }
    int option(const std::string& key) override { return options.count(key) ? options[key] : 0; }
    void setOption(const std::string& key, int value) override { options[key] = value; }
    void restartTraining() override { ++trainingRestarts; }
    void restartCompetition() override { ++competitionRestarts; }
    void setCompetitionMode(int mode) override { competitionModeSet = mode; }
};

// Installs the program for one scope. It must be declared after the program it points to: locals
// are destroyed in reverse order, so the global pointer is cleared while the program still exists.
struct installed {
    explicit installed(program& p) { setProgram(&p); }
    ~installed() { setProgram(nullptr); }
};

// The change handler of each dialog: with its dialog open and a site loaded every control is
// stored (truncated) and the exercise restarts; otherwise nothing changes.
struct changeCase {
    family kind;
    int mode;
    const char* dialog;
    std::vector<std::pair<const char*, const char*>> controlToKey;
};
// Control names repeat between dialogs, as combo_startOrient does in modes 1, 2 and 3 of training,
// each time with another option key. The family and mode therefore decide where a value goes, not
// the control's name.
const changeCase changeCases[] = {
    {training, 1, "dialog_hoverTraining",
     {{"check_inverted", "default_training_hover_inverted"},
      {"combo_startOrient", "default_training_hover_startOrient"},
      {"combo_startSetup", "default_training_hover_setup"}}},
    {training, 3, "dialog_torqueTraining",
     {{"combo_startOrient", "default_training_torque_startOrient"}, {"combo_startSetup", "default_training_torque_setup"}}},
    {training, 2, "dialog_autorotationTraining",
     {{"combo_startOrient", "default_training_auto_startOrient"}, {"combo_startHeight", "default_training_auto_startHeight"}}},
    {training, 4, "dialog_landingTraining",
     {{"combo_startHeight", "default_training_landing_startHeight"},
      {"combo_startDistance", "default_training_landing_startDistance"}}},
    {competition, 1, "dialog_balloonBurstingToolbar",
     {{"combo_difficulty", "balloonBursting_difficulty"}, {"combo_roundTime", "balloonBursting_roundTime"}}},
    {competition, 6, "dialog_bombDropToolbar",
     {{"combo_difficulty", "bombDrop_difficulty"}, {"combo_roundTime", "bombDrop_roundTime"}}},
    {competition, 2, "dialog_streamerCuttingToolbar",
     {{"combo_streamerLength", "streamerCutting_streamerLength"}, {"combo_roundTime", "streamerCutting_roundTime"}}},
    {competition, 4, "dialog_preciseAutorotationToolbar",
     {{"combo_orientation", "preciseAutorotation_orientation"}, {"combo_startHeight", "preciseAutorotation_height"}}},
    {competition, 3, "dialog_thermalGlidingToolbar", {{"combo_initialHeight", "thermalGliding_initialHeight"}}},
};

enum situation { open, noSite, noDialog };

TEST(zarnTrainingFunctions, ChangeHandlersStoreTheirDialogAndRestart) {
    for (const changeCase& c : changeCases) {
        for (situation s : {open, noSite, noDialog}) {
            playedProgram p;
            installed scope(p);
            p.site = s != noSite;
            // An open dialog is simply an element with the dialog's name. In the noDialog case the
            // controls are still there, so only the missing dialog can keep their values from
            // being stored.
            if (s != noDialog) p.elements[c.dialog] = 0;
            // The controls get 1.7, 2.7 and 3.7, and truncation must store 1, 2 and 3; rounding
            // would store 2, 3 and 4. The differing values also reveal controls stored under each
            // other's keys.
            float value = 1.7f;
            for (const auto& ck : c.controlToKey) p.elements[ck.first] = value++;
            changeDialog(c.kind, c.mode);
            const bool stored = s == open;
            int expected = 1;
            for (const auto& ck : c.controlToKey) {
                EXPECT_EQ(p.options.count(ck.second), stored ? 1u : 0u) << c.dialog << " " << ck.second << " " << s;
                if (stored) { EXPECT_EQ(p.options[ck.second], expected++) << c.dialog << " " << ck.second; }
            }
            EXPECT_EQ(p.trainingRestarts, stored && c.kind == training ? 1 : 0) << c.dialog << " " << s;
            EXPECT_EQ(p.competitionRestarts, stored && c.kind == competition ? 1 : 0) << c.dialog << " " << s;
        }
    }
}

TEST(zarnTrainingFunctions, AMissingControlLeavesItsOptionAndANonNumberIsNotStored) {
    playedProgram p;
    installed scope(p);
    p.options["bombDrop_roundTime"] = 2;
    p.elements["dialog_bombDropToolbar"] = 0;
    // A NaN has no integer value, so the option must stay absent. combo_roundTime has no element
    // at all and its earlier 2 must survive. Neither stops the restart.
    p.elements["combo_difficulty"] = std::numeric_limits<float>::quiet_NaN();
    changeDialog(competition, 6);
    EXPECT_EQ(p.options["bombDrop_roundTime"], 2);
    EXPECT_EQ(p.options.count("bombDrop_difficulty"), 0u);
    EXPECT_EQ(p.competitionRestarts, 1);
}

TEST(zarnTrainingFunctions, InitFillsTheControlsOfTheCurrentModeOnly) {
    struct initCase {
        family kind;
        int mode;
        std::set<std::string> filled;
    };
    const initCase cases[] = {
        {training, 0, {}},
        {training, 1, {"check_inverted", "combo_startOrient", "combo_startSetup"}},
        {training, 4, {"combo_startHeight", "combo_startDistance"}},
        {competition, 5, {}},
        {competition, 6, {"combo_difficulty", "combo_roundTime"}},
        {competition, 3, {"combo_initialHeight"}},
    };
    const char* all[] = {"check_inverted",  "combo_startOrient", "combo_startSetup",     "combo_startHeight",
                         "combo_startDistance", "combo_difficulty", "combo_roundTime", "combo_initialHeight"};
    for (const initCase& c : cases) {
        playedProgram p;
        installed scope(p);
        p.modes[c.kind] = c.mode;
        // Every option holds 2 and every control -1, so a control that reads 2 afterwards was
        // filled and one that still reads -1 was left alone. Modes 0 of training and 5 of
        // competition fill nothing.
        for (const auto& row : controls()) p.options[row.key] = 2;
        for (const char* name : all) p.elements[name] = -1;
        initDialog(c.kind);
        for (const char* name : all)
            EXPECT_EQ(p.elements[name], c.filled.count(name) ? 2.0f : -1.0f) << c.kind << " " << c.mode << " " << name;
    }
}

}  // namespace
