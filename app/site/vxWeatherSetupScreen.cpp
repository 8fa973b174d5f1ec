/*
 * Moves wind, turbulence and thermal settings between the screen's wheels, its list of named
 * set-ups, their files, the options and the running weather. init comes first: it sets the range
 * of the speed wheels, reads the files and fills the list, whose rows point into setups. Picking a
 * row copies its set-up to the wheels, and turning a wheel copies the wheels back into a selected
 * user set-up, in memory only. finished then writes the user set-ups to disk and hands the wheel
 * values to the weather and the options.
 */
#include "app/site/vxWeatherSetupScreen.h"

#include "app/site/vxSiteHost.h"
#include "app/site/vxWeather.h"
#include "app/site/vxWeatherSetupGui.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/core/utilsVectors.h"

namespace {

constexpr float setupPi = 3.1415f;
const char* const speedBase = "wheel_windSpeed_base";
const char* const directionBase = "wheel_windDirection_base";
const char* const randomnessBase = "wheel_randomness_base";
const char* const speedGust = "wheel_windSpeed_gust";
const char* const directionGust = "wheel_windDirection_gust";
const char* const randomnessGust = "wheel_randomness_gust";
const char* const gustFrequency = "wheel_gustFrequency";
const char* const turbulence = "wheel_turbulence";
const char* const thermalStrength = "wheel_thermalStrength";
const char* const thermalDuration = "wheel_thermalDuration";
const char* const saveCollection = "setupWeather_saveSetup";

}  // namespace

vxWeatherSetupScreen::vxWeatherSetupScreen(vxWeatherSetupGui* g, settings* o, vxSiteHost* h)
    : gui(g), options(o), host(h) {}

vxWeatherSetupScreen::~vxWeatherSetupScreen() = default;

// Starts from default conditions and sets a field only when its wheel answers, so v is not read
// unset and a missing wheel keeps the default. Speeds are converted from the user's unit back to
// metres per second.
vxWeatherConditions vxWeatherSetupScreen::getWeatherFromWheels() {
    vxWeatherConditions c;
    if (!gui) return c;
    const std::string unit = gui->getVelocityUnit();
    float v;
    if (gui->getWheelValue(speedBase, v)) c.baseSpeed = gui->convertMeasurementInverse(v, unit);
    if (gui->getWheelValue(speedGust, v)) c.gustSpeed = gui->convertMeasurementInverse(v, unit);
    if (gui->getWheelValue(directionBase, v)) c.baseDirection = utils::headingVector(v / 180.0f * setupPi, 0);
    if (gui->getWheelValue(directionGust, v)) c.gustDirection = utils::headingVector(v / 180.0f * setupPi, 0);
    if (gui->getWheelValue(randomnessBase, v)) c.baseRandomness = v;
    if (gui->getWheelValue(randomnessGust, v)) c.gustRandomness = v;
    if (gui->getWheelValue(gustFrequency, v)) c.gustFrequency = v;
    if (gui->getWheelValue(turbulence, v)) c.turbulence = v;
    if (gui->getWheelValue(thermalStrength, v)) c.thermalStrength = v;
    if (gui->getWheelValue(thermalDuration, v)) c.thermalDuration = v;
    return c;
}

// The reverse of getWeatherFromWheels. Setting a wheel runs no handler, so filling them does not
// lead back into wheelChanged.
void vxWeatherSetupScreen::setWheelsFromWeather(const vxWeatherConditions& c) {
    if (!gui) return;
    const std::string unit = gui->getVelocityUnit();
    gui->setWheelValue(speedBase, gui->convertMeasurement(c.baseSpeed, unit));
    gui->setWheelValue(speedGust, gui->convertMeasurement(c.gustSpeed, unit));
    gui->setWheelValue(directionBase, utils::vectorHeading(c.baseDirection) / setupPi * 180.0f);
    gui->setWheelValue(directionGust, utils::vectorHeading(c.gustDirection) / setupPi * 180.0f);
    gui->setWheelValue(randomnessBase, c.baseRandomness);
    gui->setWheelValue(randomnessGust, c.gustRandomness);
    gui->setWheelValue(gustFrequency, c.gustFrequency);
    gui->setWheelValue(turbulence, c.turbulence);
    gui->setWheelValue(thermalStrength, c.thermalStrength);
    gui->setWheelValue(thermalDuration, c.thermalDuration);
}

// Null covers a missing list, no selection and a row without a set-up, such as "Custom". Without a
// list rowOut is not written, so a caller should preset it.
vxWeatherSetup* vxWeatherSetupScreen::_selectedSetup(int* rowOut) {
    if (!gui || !gui->hasList()) return nullptr;
    int row = gui->getSelectedRow();
    if (rowOut) *rowOut = row;
    return row >= 0 ? gui->getRowSetup(row) : nullptr;
}

void vxWeatherSetupScreen::init() {
    if (!gui) return;
    const std::string unit = gui->getVelocityUnit();
    for (const char* wheel : {speedBase, speedGust}) {
        gui->setWheelUnit(wheel, unit);
        // Set before any value, because setWheelValue clamps to the range. The limit is 30 metres
        // per second in the user's unit, for example 108 in km/h.
        gui->setWheelRange(wheel, 0, gui->convertMeasurement(30.0f, unit));
    }
    if (!gui->hasList()) return;
    // The rows hold raw pointers into setups, so they go before the entries are freed.
    gui->clearList();
    setups.clear();
    gui->addRow("Custom", nullptr);
    std::vector<std::string> systemFiles, userFiles;
    simResources::listFolder(vxWeatherSetup::systemFolder, "vxw", systemFiles, false, 0);
    simResources::listFolder(vxWeatherSetup::userFolder, "vxw", userFiles, false, 1);
    for (const auto& file : systemFiles) {
        auto entry = std::make_unique<vxWeatherSetup>();
        readWeatherSetup(vxWeatherSetup::systemFolder, file, *entry, false);
        // The row keeps a plain pointer. It stays valid when the unique_ptr is moved and when the
        // vector grows, as the entry itself does not move.
        gui->addRow(entry->name, entry.get());
        setups.push_back(std::move(entry));
    }
    if (!userFiles.empty()) {
        // An empty row without a set-up separates the two groups; it is left out when the user has
        // no files.
        gui->addRow("", nullptr);
        for (const auto& file : userFiles) {
            auto entry = std::make_unique<vxWeatherSetup>();
            readWeatherSetup(vxWeatherSetup::userFolder, file, *entry, true);
            gui->addRow(entry->name, entry.get());
            setups.push_back(std::move(entry));
        }
    }
    const std::string current = options ? options->getCurrentSetup() : std::string("Custom");
    // This runs the list's handler, which fills the wheels from the chosen set-up. "Custom" has
    // none, so its values come from the options below.
    gui->selectRowByText(current);
    if (current == "Custom" && options) setWheelsFromWeather(options->getWeather());
}

void vxWeatherSetupScreen::setupSelected() {
    if (vxWeatherSetup* s = _selectedSetup()) setWheelsFromWeather(s->conditions);
}

// A user set-up follows the wheels at once but reaches its file only in finished. A system set-up
// is never altered: the selection moves to "Custom", whose row has no set-up, so setupSelected
// leaves the wheels as the user turned them.
void vxWeatherSetupScreen::wheelChanged() {
    vxWeatherSetup* s = _selectedSetup();
    if (!s) return;
    if (s->isUserSetup)
        s->conditions.assign(getWeatherFromWheels());
    else
        gui->selectRowByText("Custom");
}

void vxWeatherSetupScreen::saveSetup() {
    if (!gui) return;
    std::vector<vxGuiElementDescription> elements;
    vxGuiElementDescription dialog;
    dialog.kind = "dialog";
    dialog.name = saveCollection;
    dialog.text = "Save weather setup";
    dialog.width = 250;
    dialog.height = 175;
    dialog.alignment = "centre";
    dialog.function = "destroyCollection(\"setupWeather_saveSetup\")";
    elements.push_back(dialog);
    elements.push_back({"label", "setupWeather_saveSetup_label", "Setup name:", 50, 45, 200, 20, "", "simGuiFontId_main", "left"});
    // saveSetupConfirmed reads the edit box by this name, so the two must match.
    elements.push_back({"editBox", "setupWeather_saveSetup_name", "New weather setup", 50, 65, 150, 20, "", "", ""});
    elements.push_back({"button", "setupWeather_saveSetup_accept", "Accept", 15, 130, 100, 26,
                        "func_setupWeather_saveSetup_confirmed", "", ""});
    elements.push_back({"button", "setupWeather_saveSetup_cancel", "Cancel", 125, 130, 100, 26,
                        "destroyCollection(\"setupWeather_saveSetup\")", "", ""});
    gui->buildDialog(saveCollection, elements);
}

void vxWeatherSetupScreen::saveSetupConfirmed() {
    if (!gui) return;
    std::string name;
    if (gui->getEditText("setupWeather_saveSetup_name", name)) {
        vxWeatherSetup entry;
        entry.name = name;
        entry.isUserSetup = true;
        // The list shows the name as typed, while the file name is made from the filtered text.
        entry.fileName = utils::filterCharacters(name, true, true) + ".vxw";
        entry.conditions = getWeatherFromWheels();
        if (!writeWeatherSetup(vxWeatherSetup::userFolder, entry.fileName, entry))
            gui->showErrorBox("currentErrorCollection", "The weather setup \"" + name + "\" could not be saved");
        // Set before init, which reads the files again, the new one included, and selects the row
        // with this name. Pointers to earlier entries are invalid after init.
        if (options) options->setCurrentSetup(name);
        init();
    }
    gui->destroyCollection(saveCollection);
}

void vxWeatherSetupScreen::deleteSetup() {
    // A set-up is returned only when there is a gui, so gui needs no check of its own below.
    vxWeatherSetup* s = _selectedSetup();
    if (!s) return;
    if (!s->isUserSetup) {
        gui->showErrorBox("currentErrorCollection", "This is a system weather setup and cannot be deleted");
        return;
    }
    gui->showMessageBox("currentMessageBoxCollection", "Confirm weather setup delete",
                        "Are you sure you want to delete this weather setup?",
                        {{"Yes", "func_setupWeather_deleteSetup_confirmed"},
                         {"No", "destroyCollection(\"currentMessageBoxCollection\")"}});
}

void vxWeatherSetupScreen::deleteSetupConfirmed() {
    if (!gui) return;
    int row = -1;
    // The selection is looked up again instead of being remembered from deleteSetup, and the user
    // flag is tested again because this handler can be called from a script directly.
    vxWeatherSetup* s = _selectedSetup(&row);
    if (s && s->isUserSetup) {
        std::string path = simResources::findFile(vxWeatherSetup::userFolder, s->fileName, 1);
        // The text "NULL" is how findFile reports that nothing was found; the row is removed in
        // that case too.
        if (path != "NULL") utils::deleteFile(path);
        // Only the row goes; the entry stays in setups until the next init. finished walks the
        // rows, so it does not write the deleted set-up back.
        gui->removeRow(row);
    }
    gui->destroyCollection("currentMessageBoxCollection");
}

void vxWeatherSetupScreen::finished() {
    if (!gui) return;
    vxWeatherConditions conditions = getWeatherFromWheels();
    int row = gui->hasList() ? gui->getSelectedRow() : -1;
    if (row >= 0 && options) options->setCurrentSetup(gui->getRowText(row));
    if (gui->hasList()) {
        for (int i = 0; i < gui->getRowCount(); ++i) {
            vxWeatherSetup* s = gui->getRowSetup(i);
            if (s && s->isUserSetup && !writeWeatherSetup(vxWeatherSetup::userFolder, s->fileName, *s))
                gui->showErrorBox("currentErrorCollection", "The weather setup \"" + s->name + "\" could not be saved");
        }
    }
    // A session client leaves the running weather alone, but its choice is still stored in the
    // options below.
    if (!(host && host->isSessionClient()))
        if (vxWeather* weather = host ? host->getWeather() : nullptr) weather->setUserConditions(conditions);
    if (options) {
        vxWeatherConditions stored;
        // assign takes over the settings and restarts the drift, so the options hold no half-built
        // gust.
        stored.assign(conditions);
        options->setWeather(stored);
    }
    gui->destroyCollection("setupWeather");
}
