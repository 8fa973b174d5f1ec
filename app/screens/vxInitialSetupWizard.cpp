// "Initial Setup": the first start's wizard. It opens the set-up transmitter wizard on stage 1,
// writes the chosen graphics level (stage 2) and unit scheme (stage 3) into the options, clears
// the first-run flag and, at its end, starts the automatic update check.
#include <lua.hpp>

#include <cmath>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/screens/vxInitialSetupWizard.h"
#include "app/screens/vxScreenParts.h"
#include "app/screens/vxWizard.h"
#include "app/screens/vxWizardDefinitions.h"
#include "app/screens/vxWizardList.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simWindow.h"

namespace {

// The choices outlive the script calls that make them: the change handlers store them here and
// initialSetupOnStageChanged applies them later. Stage 1 puts the level back to Medium but leaves
// the unit scheme as it is.
std::string graphicsLevel = "Medium";
std::string unitScheme = "Metric";

struct levelRow {
    const char* level;
    bool glows, sunGlow, reflections, antialiasing;
    const char* quality;  // shadows, particles and water
};
// Low and Medium differ only in the quality text, Highest and High only in antialiasing. The level
// texts must match those levelOfSlider returns, or applyLevelToOptions finds no row.
const levelRow levelRows[] = {
    {"Low", false, false, true, false, "Low"},
    {"Medium", false, false, true, false, "Medium"},
    {"High", true, false, true, false, "High"},
    {"Highest", true, false, true, true, "High"},
};

struct unitRow {
    const char* scheme;
    const char* distance;
    const char* velocity;
    const char* area;
    const char* weight;
    const char* power;
    const char* angle;
};
// The scheme texts are compared with the text of combo_units, so that list and this table have to
// agree. The escapes are single bytes, not UTF-8 sequences.
const unitRow unitRows[] = {
    {"Metric", "m", "m/s", "m\xB2", "kg", "kw", "\xB0"},
    {"Imperial", "ft", "mph", "ft\xB2", "lb", "hp", "\xB0"},
};

// The scheme name is stored even when no row matches it; the window and the shadows are touched
// only after a row has gone into the options.
void applyGraphicsLevel() {
    zarnOptions* o = g_zarnOptions;
    if (!o) return;
    o->default_graphicsQuality_scheme = graphicsLevel;
    if (!vxInitialSetup::applyLevelToOptions(graphicsLevel, *o)) return;
    if (g_graphics && g_graphics->window) {
        // Vsync comes from the options as they stand, since no level row sets it. Both values are
        // handed over before the single applyChanges call.
        g_graphics->window->setVsync(o->default_vsync);
        g_graphics->window->setAntialiasing(o->default_antialiasing);
        g_graphics->window->applyChanges();
    }
    // The glow pass follows the glow options by itself at the next update.
    int mapSize = 0;
    bool enabled = false, high = false;
    if (zarnApplication::shadowSettingsFor(o->default_shadowQuality, mapSize, enabled, high) &&
        g_zarnServices.setShadowSettings)
        g_zarnServices.setShadowSettings(mapSize, enabled, high);
}

// Takes the wizard's name and the stage number. Whatever the stage, Back is enabled and Cancel
// disabled first; then stage 1 resets the level, stage 2 applies it and stage 3 writes the units.
int initialSetupOnStageChanged(lua_State* L) {
    simScriptArguments args(L);
    const int stage = static_cast<int>(args.getNumber(1));
    vxWizard* wizard = vxScreenParts::findWizard(args.getString(0));
    if (wizard) {
        wizard->setBackEnabled(true);
        if (simGuiElement* initialSetupCancel = wizard->getCancelButton()) initialSetupCancel->disable();
    }
    if (stage == 1) {
        graphicsLevel = "Medium";
        // 100/3 is 33.33, whose whole part 33 levelOfSlider reads as Medium, so the slider agrees
        // with the level set above.
        if (simGuiElement* slider = guiElement("slider_graphicsQuality")) slider->setValue(100.0f / 3.0f);
        // Opened in this stage's collection: it goes when the initial set-up leaves the stage.
        vxWizardDefinitions::open("Setup New Transmitter");
    } else if (stage == 2 && g_resources) {
        // Whatever is registered while the level is applied goes to "general" instead of the
        // collection current in the wizard, which is put back afterwards.
        const std::string saved = g_resources->getCurrentCollection();
        g_resources->setCurrentCollection("general");
        applyGraphicsLevel();
        g_resources->setCurrentCollection(saved);
    } else if (stage == 3 && g_zarnOptions) {
        // The first-run flag falls on reaching stage 3, not in onFinish, and does so even when the
        // scheme matched no row.
        vxInitialSetup::applyUnitsToOptions(unitScheme, *g_zarnOptions);
        g_zarnOptions->initialSetup = false;
    }
    return 0;
}

int graphicsQualityChanged(lua_State*) {
    if (simGuiElement* slider = guiElement("slider_graphicsQuality"))
        graphicsLevel = vxInitialSetup::levelOfSlider(slider->getValue(), graphicsLevel);
    return 0;
}

int unitsChanged(lua_State*) {
    if (simGuiElement* combo = guiElement("combo_units")) unitScheme = combo->getText();
    return 0;
}

int onFinish(lua_State*) {
    if (g_zarnServices.autoCheckForUpdates) g_zarnServices.autoCheckForUpdates();
    return 0;
}

// There is nothing to do here: the stage handler disables the Cancel button of the wizard it
// finds.
int initialSetupCancel(lua_State*) { return 0; }

const simScriptFunction initialSetupFunctions[] = {
    {"func_initialSetupWizard_cancel", &initialSetupCancel, 0},
    {"func_initialSetupWizard_onStageChanged", &initialSetupOnStageChanged, 3},
    {"func_initialSetupWizard_graphicsQualityChanged", &graphicsQualityChanged, 0},
    {"func_initialSetupWizard_unitsChanged", &unitsChanged, 0},
    {"func_initialSetupWizard_onFinish", &onFinish, 0},
};

}  // namespace

namespace vxInitialSetup {

// The two ends need exact values, while the middle levels accept a whole unit: 66.67 is cut to 66
// and gives High. 50 or 99.9 match nothing and keep the current level.
std::string levelOfSlider(float value, const std::string& current) {
    if (value == 0.0f) return "Low";
    const int whole = static_cast<int>(value);
    if (whole == 33) return "Medium";
    if (whole == 66) return "High";
    if (value == 100.0f) return "Highest";
    return current;
}

// The match is exact, including case. One text serves shadows, particles and water alike.
bool applyLevelToOptions(const std::string& level, zarnOptions& o) {
    for (const levelRow& r : levelRows) {
        if (level != r.level) continue;
        o.default_glows = r.glows;
        o.default_sunGlow = r.sunGlow;
        o.default_reflections = r.reflections;
        o.default_antialiasing = r.antialiasing;
        o.default_shadowQuality = o.default_particleQuality = o.default_waterQuality = r.quality;
        return true;
    }
    return false;
}

bool applyUnitsToOptions(const std::string& scheme, zarnOptions& o) {
    for (const unitRow& r : unitRows) {
        if (scheme != r.scheme) continue;
        o.default_units_scheme = r.scheme;
        o.default_units_distance = r.distance;
        o.default_units_velocity = r.velocity;
        o.default_units_area = r.area;
        o.default_units_weight = r.weight;
        o.default_units_power = r.power;
        o.default_units_angle = r.angle;
        return true;
    }
    return false;
}

}  // namespace vxInitialSetup

simScriptFunctionTable vxInitialSetupWizardFunctions() { return simScriptFunctionTable(initialSetupFunctions); }
