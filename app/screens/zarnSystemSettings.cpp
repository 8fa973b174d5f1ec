/*
 * Runs the system settings: edits gather in a working copy and reach the options, window, sound
 * and scene only when applied. init fills the copy from the options; groupChanged saves the page
 * being left into it, destroys that page and builds the next from it, so edits survive a change of
 * page. applySettings saves the visible page, then carries the copy over, doing the costly steps
 * only for values that differ. apply leaves the screen open, while accept and cancel close it. The
 * language configuration dialog shares the combo filling but writes directly to the options.
 */
#include "app/screens/zarnSystemSettings.h"

#include <lua.hpp>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/screens/zarnMenuCommands.h"
#include "app/screens/zarnScreens.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simConsole.h"
#include "engine/core/simFunctionArguments.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/simUpdateFunction.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiListBox.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiRadioButton.h"
#include "engine/gui/simGuiRadioButtonGroup.h"
#include "engine/render/simDisplayMode.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererCaps.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simTexture.h"
#include "engine/scene/simScene.h"
#include "engine/sound/simSound.h"
#include "engine/sound/simSoundeffect.h"
#include "platform/time/platformClock.h"

namespace zarnSystemSettings {

namespace {

// Holds the edits of all pages while just one page's elements exist; init overwrites it each time
// the screen opens.
workingCopy copy;
// The page whose elements exist now, or -1 for none; savePage and buildPage both do nothing for
// -1.
int shownGroup = -1;
// Kept when the screen closes, so that init can select the same group at the next opening.
int lastShownGroup = 0;
uint32_t lastVolumeBeep = 0;

// A page's index in the array is its group number: the row in the list and the case in buildPage
// and savePage. A new or moved page must change all of them together.
struct page {
    const char* text;
    const char* icon;
    // Script text that is run to create the page's elements.
    const char* builder;
};
const page pages[5] = {
    {"General", "icon_settings_general.bmp", "func_systemSettings_general()"},
    {"Display", "icon_settings_display.bmp", "func_systemSettings_display()"},
    {"Sound", "icon_settings_sound.bmp", "func_systemSettings_audio()"},
    {"Units", "icon_settings_units.bmp", "func_systemSettings_units()"},
    {"Language", "icon_settings_language.bmp", "func_systemSettings_language()"},
};

struct level {
    const char* name;
    // The slider value that stands for this level, matched exactly by levelOfPosition.
    int position;
    bool glows, sunGlow, reflections, antialiasing;
    const char *shadow, *smoke, *water, *scenery;
};
// The position 100 is missing on purpose of the lookup functions: they treat it separately as
// "Custom", which has no preset values to fill in.
const level levels[4] = {
    {"Low", 0, false, false, false, false, "Low", "Low", "Low", "Medium"},
    {"Medium", 25, false, false, true, false, "Medium", "High", "Medium", "Medium"},
    {"High", 50, true, false, true, false, "High", "High", "High", "Medium"},
    {"Highest", 75, true, true, true, true, "High", "High", "High", "High"},
};

// The six unit combo boxes, their categories and working fields.
struct unitBox {
    const char* combo;
    const char* category;
    // A pointer to member, so one loop can fill and save all six units through copy.*field.
    std::string workingCopy::*field;
};
const unitBox unitBoxes[6] = {
    {"combo_distance", "distance", &workingCopy::distance}, {"combo_area", "area", &workingCopy::area},
    {"combo_velocity", "velocity", &workingCopy::velocity}, {"combo_weight", "weight", &workingCopy::weight},
    {"combo_power", "power", &workingCopy::power},          {"combo_angle", "angle", &workingCopy::angle},
};

// Null for a missing element and for one of another type, so the helpers below skip pages that are
// not built.
simGuiComboBox* combo(const std::string& name) { return dynamic_cast<simGuiComboBox*>(guiElement(name)); }

void setNumber(const char* name, float value) {
    if (simGuiElement* e = guiElement(name)) e->setValue(value);
}
// A missing element leaves the field as it was, so saving cannot wipe a value whose control is
// absent; readText works the same way.
void readFlag(const char* name, bool& field) {
    if (simGuiElement* e = guiElement(name)) field = e->getValue() != 0;
}
void selectText(const char* name, const std::string& text, bool notify) {
    if (simGuiComboBox* c = combo(name)) c->selectItem(text, notify);
}
void readText(const char* name, std::string& field) {
    if (simGuiComboBox* c = combo(name)) field = c->getText();
}

simRenderer* renderer() { return g_graphics ? g_graphics->renderer : nullptr; }

// The combo box stores just an index into this list, so filling and saving must ask with the same
// limits and get the same order.
std::vector<simDisplayMode> displayModes() {
    std::vector<simDisplayMode> modes;
    if (simRenderer* r = renderer()) r->getDisplayModes(modes, simVector2(800, 600), simVector2(10000, 10000), 0, 200);
    return modes;
}

// Makes a radio button and a label for each theme file that defines a theme table when run.
void buildThemeChooser() {
    if (!g_resources || !g_guiManager || !g_scriptManager) return;
    // The new elements are created under the page's collection, which groupChanged destroys, and
    // under the settings dialog; both are set back at the end so that later elements do not land
    // there.
    g_resources->setCurrentCollection("systemSettings_group");
    g_guiManager->currentDialogForm = guiElement("dialog_systemSettings");
    std::vector<std::string> themes;
    simResources::listFolder("GUI/themes", "thm", themes, false, 0);
    // Centres a row of 90-wide slots on x = 402: three themes start at 402 - 135 = 267 and follow
    // at 357 and 447.
    int x = 402 - static_cast<int>(themes.size()) * 45;
    auto* group = new simGuiRadioButtonGroup("theme_radio_group", "");
    lua_State* L = g_scriptManager->getState();
    for (size_t i = 0; i < themes.size(); ++i, x += 90) {
        const std::string& file = themes[i];
        g_scriptManager->executeFile("GUI/themes", file, 0);
        // The stack height is noted so that one lua_settop below removes whatever this round
        // pushed, whether or not a table was found.
        const int top = lua_gettop(L);
        lua_getglobal(L, "theme");
        // A file that leaves no table gets no button, but its slot and its number are still used
        // up.
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "icon");
            // lua_type accepts real strings only, where lua_isstring would take numbers too. The
            // text is copied, so it outlasts the stack entry.
            const std::string icon = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
            // The icon value now lies on top, so the theme table is at -2.
            lua_getfield(L, -2, "name");
            const std::string name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
            simTexture* image = nullptr;
            // A theme with no icon, or whose icon fails to load, still gets its button, with a
            // null image.
            if (!icon.empty() &&
                g_resources->loadResource(g_zarnApplication, "GUI/themes", icon, "noMipmaps | noCompression", true, true, 0))
                image = dynamic_cast<simTexture*>(g_resources->getResource(icon, false));
            auto* button = new simGuiRadioButton(utils::format("radio_theme_%d", static_cast<int>(i)), group, x, 390,
                                                 64, 64, "", "");
            button->image = image;
            // savePage reads the file name back from here, since the button's own name holds just
            // its number.
            button->setDataString(0, file);
            button->setValue(file == copy.theme ? 1.0f : 0.0f);
            new simGuiLabel("label_theme_" + name, x, 460, 64, 23, "simGuiFontId_bold", name, "centre");
        }
        lua_settop(L, top);
    }
    g_resources->setCurrentCollection("general");
    g_guiManager->currentDialogForm = nullptr;
}

// Fills the display page from the working copy, then narrows the controls to what the device's
// capabilities allow.
void fillDisplayPage() {
    simLog("getValidDisplayModes...");
    const std::vector<simDisplayMode> modes = displayModes();
    simLog("populate...");
    if (simGuiComboBox* c = combo("combo_resolution")) {
        for (size_t i = 0; i < modes.size(); ++i) {
            const simDisplayMode& m = modes[i];
            const std::string text = utils::format("%dx%d (%dHz)", m.width, m.height, m.refreshRate);
            simLog(text);
            c->addItem(text, false, nullptr, 0);
            // Width, height and refresh rate must all match for the entry to be preselected; with
            // no match the box is left as it stands. The sizes are stored as floats, hence the
            // casts.
            if (m.width == static_cast<int>(copy.screenWidth) && m.height == static_cast<int>(copy.screenHeight) &&
                m.refreshRate == copy.refreshRate)
                c->setValue(static_cast<float>(i));
        }
    }
    setNumber("check_fullscreen", copy.fullscreen);
    setNumber("check_vsync", copy.vsync);
    setNumber("check_antialiasing", copy.antialiasing);
    setNumber("check_reflections", copy.reflections);
    setNumber("check_nightLightGlow", copy.glows);
    setNumber("check_sunGlow", copy.sunGlow);
    // The device's limits change what the page offers, not the stored setting.
    simRenderer* r = renderer();
    // Without a renderer or its capabilities no control is restricted.
    const simRendererCaps* caps = r ? r->caps : nullptr;
    // Below pixel shader 2 the sun glow and shadow controls are switched off, and water items 1
    // and 2 can no longer be chosen.
    if (caps && caps->pixelShaderMajor < 2) {
        if (simGuiElement* e = guiElement("check_sunGlow")) e->setValue(0), e->disable();
        if (simGuiElement* e = guiElement("combo_shadow")) e->disable();
        if (simGuiComboBox* water = combo("combo_water"))
            for (int i = 1; i <= 2; ++i)
                if (simGuiComboBoxItem* item = water->getItem(i)) item->enabled = false;
    }
    if (caps && !caps->antialiasing)
        if (simGuiElement* e = guiElement("check_antialiasing")) e->setValue(0), e->disable();
    selectText("combo_shadow", copy.shadowQuality, false);
    selectText("combo_smoke", copy.smokeQuality, false);
    selectText("combo_water", copy.waterQuality, false);
    selectText("combo_scenery", copy.sceneryQuality, false);
    // Comes after the stored quality has been selected, because it overrides that selection:
    // either texture limit below 4096 puts the box on item 0 and bars item 1.
    if (caps && (caps->maxTextureWidth < 4096 || caps->maxTextureHeight < 4096))
        if (simGuiComboBox* scenery = combo("combo_scenery")) {
            scenery->setValue(0);
            if (simGuiComboBoxItem* item = scenery->getItem(1)) item->enabled = false;
        }
    // The slider is set from the stored level name, after the other controls; an unknown name
    // gives -1 and leaves the slider alone.
    const int position = positionOfLevel(copy.graphicsScheme);
    if (position >= 0) setNumber("slider_graphicsQuality", static_cast<float>(position));
}

// Runs the page's script first, since the elements must exist before values can be put into them.
// The units page has no case here: unitsInit fills its boxes.
void buildPage(int g) {
    if (g < 0 || g > 4 || !g_scriptManager) return;
    g_scriptManager->runString(pages[g].builder);
    switch (g) {
    case 0:
        setNumber("slider_cameraSpeed", static_cast<float>(copy.cameraSpeed));
        if (simGuiElement* e = guiElement("combo_crashBehaviour")) e->setValueAndNotify(copy.crashBehaviour, true);
        buildThemeChooser();
        break;
    case 1:
        fillDisplayPage();
        break;
    case 2:
        setNumber("slider_soundVolume", static_cast<float>(copy.volume));
        setNumber("check_windsound", static_cast<float>(copy.windSound));
        selectText("combo_soundLibrary", copy.soundLibrary, true);
        break;
    case 4:
        selectText("comboLanguage", copy.language, true);
        break;
    default:
        break;
    }
}

// Reads a page's controls into the working copy. It must run while the page's elements still
// exist, so before its collection is destroyed.
void savePage(int g) {
    simLog("[func_systemSettings_saveSettings-");
    switch (g) {
    case 0:
        if (simGuiElement* e = guiElement("slider_cameraSpeed")) copy.cameraSpeed = e->getValue();
        if (simGuiElement* e = guiElement("combo_crashBehaviour")) copy.crashBehaviour = static_cast<int>(e->getValue());
        // The buttons are numbered from 0, and the first missing number ends the search; with none
        // selected the theme stays as it was.
        for (int i = 0;; ++i) {
            simGuiElement* button = guiElement(utils::format("radio_theme_%d", i));
            if (!button) break;
            if (button->getValue() == 1.0f) {
                copy.theme = button->getDataString(0);
                break;
            }
        }
        break;
    case 1: {
        // A slider value between the levels keeps the current name: 50 gives "High", while 60
        // returns the fallback.
        if (simGuiElement* e = guiElement("slider_graphicsQuality"))
            copy.graphicsScheme = levelOfPosition(static_cast<int>(e->getValue()), copy.graphicsScheme);
        if (simGuiElement* e = guiElement("combo_resolution")) {
            const std::vector<simDisplayMode> modes = displayModes();
            const int i = static_cast<int>(e->getValue());
            // The modes are queried afresh, so the index is checked against the new list; outside
            // it, the earlier resolution is kept.
            if (i >= 0 && i < static_cast<int>(modes.size())) {
                copy.screenWidth = static_cast<float>(modes[static_cast<size_t>(i)].width);
                copy.screenHeight = static_cast<float>(modes[static_cast<size_t>(i)].height);
                copy.refreshRate = modes[static_cast<size_t>(i)].refreshRate;
            }
        }
        readFlag("check_fullscreen", copy.fullscreen);
        readFlag("check_vsync", copy.vsync);
        readFlag("check_antialiasing", copy.antialiasing);
        readFlag("check_reflections", copy.reflections);
        readFlag("check_nightLightGlow", copy.glows);
        readFlag("check_sunGlow", copy.sunGlow);
        readText("combo_shadow", copy.shadowQuality);
        readText("combo_smoke", copy.smokeQuality);
        readText("combo_water", copy.waterQuality);
        readText("combo_scenery", copy.sceneryQuality);
        break;
    }
    case 2:
        if (simGuiElement* e = guiElement("slider_soundVolume")) copy.volume = static_cast<int>(e->getValue());
        if (simGuiElement* e = guiElement("check_windsound")) copy.windSound = static_cast<int>(e->getValue());
        readText("combo_soundLibrary", copy.soundLibrary);
        break;
    case 3:
        readText("combo_scheme", copy.unitScheme);
        // The boxes show a name and an identifier, but the identifier alone is stored: "Knots
        // (kt)" becomes "kt".
        for (const unitBox& u : unitBoxes)
            if (simGuiComboBox* c = combo(u.combo)) copy.*u.field = getTextInParentheses(c->getText());
        break;
    case 4:
        readText("comboLanguage", copy.language);
        break;
    default:
        break;
    }
}

// Without options the working copy keeps its previous contents. applySettings is the counterpart,
// so a new setting needs a line in both.
void fillFromOptions() {
    const zarnOptions* o = g_zarnOptions;
    if (!o) return;
    copy.cameraSpeed = o->default_cameraSpeed;
    copy.crashBehaviour = o->default_crashBehaviour;
    copy.theme = o->default_guiTheme;
    copy.screenWidth = o->default_screenResolution_x;
    copy.screenHeight = o->default_screenResolution_y;
    copy.refreshRate = o->default_screenRefresh;
    copy.fullscreen = o->default_fullscreen;
    copy.vsync = o->default_vsync;
    copy.antialiasing = o->default_antialiasing;
    copy.reflections = o->default_reflections;
    copy.glows = o->default_glows;
    copy.sunGlow = o->default_sunGlow;
    copy.shadowQuality = o->default_shadowQuality;
    copy.smokeQuality = o->default_particleQuality;
    copy.waterQuality = o->default_waterQuality;
    copy.sceneryQuality = o->default_flyingSiteQuality;
    copy.graphicsScheme = o->default_graphicsQuality_scheme;
    // The volume is a float in the options and a whole number here; the cast drops any fraction.
    copy.volume = static_cast<int>(o->default_masterVolume);
    copy.windSound = o->default_windSound ? 1 : 0;
    copy.soundLibrary = o->default_soundLibrary;
    copy.unitScheme = o->default_units_scheme;
    copy.distance = o->default_units_distance;
    copy.velocity = o->default_units_velocity;
    copy.area = o->default_units_area;
    copy.weight = o->default_units_weight;
    copy.power = o->default_units_power;
    copy.angle = o->default_units_angle;
    copy.language = o->language;
}

// While the volume slider's handle is dragged: the new volume at most once a second, with a beep.
void previewSoundVolume(simFunctionArguments*) {
    simGuiElement* slider = guiElement("slider_soundVolume");
    if (!slider || slider->getState() != 2) return;
    const uint32_t now = platformClock::milliseconds();
    // The unsigned difference stays right when the millisecond counter wraps: now = 100 and a last
    // beep at 4294967196 give 200, so the preview still waits.
    if (now - lastVolumeBeep <= 1000) return;
    if (g_sound) {
        // Changes the sound output and not the option, which is why cancel has to set the old
        // volume again.
        g_sound->setMasterVolume(slider->getValue());
        auto* beep = g_resources ? dynamic_cast<simSoundeffect*>(g_resources->getResource("message_beep.wav", false)) : nullptr;
        if (beep) beep->play(false, 100, 0, simVector3(0, 0, 0), simVector3(0, 0, 0), nullptr);
    }
    lastVolumeBeep = now;
}

int init(lua_State*) {
    // With -1 the first groupChanged builds a page even if the selected group is the one shown
    // last time.
    shownGroup = -1;
    fillFromOptions();
    if (auto* list = dynamic_cast<simGuiListBox*>(guiElement("list_settingsGroups"))) {
        list->imageSize = 64;
        for (const page& p : pages) {
            const int row = list->addItem(p.text);
            if (g_resources) g_resources->loadResource(g_zarnApplication, "GUI/icons", p.icon, "noMipmaps | noCompression", false, true, 0);
            // An icon that is not found as a texture leaves the row with a null picture; the row
            // itself remains.
            list->setItemPointer(g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(p.icon, false)) : nullptr, row);
        }
        list->setSelectedIndex(lastShownGroup);
    }
    // The volume preview belongs to the screen's collection and goes with the screen.
    if (g_application && g_resources) {
        // The caller's current collection is put back afterwards, so that only the update function
        // is created under this one.
        const std::string remembered = g_resources->getCurrentCollection();
        g_resources->setCurrentCollection("systemSettingsCollection");
        g_application->addUpdateFunction(new simUpdateFunction(&previewSoundVolume, 0, nullptr));
        g_resources->setCurrentCollection(remembered);
    }
    return 0;
}

int groupChanged(lua_State*) {
    simGuiElement* list = guiElement("list_settingsGroups");
    if (!list) return 0;
    const int g = static_cast<int>(list->getValue());
    lastShownGroup = g;
    // Choosing the visible group again must not rebuild it, because that would refill the controls
    // from the working copy and lose edits not yet saved.
    if (g == shownGroup) return 0;
    // The order matters: the old page is saved while its controls exist, then destroyed, then the
    // new one is built. On the first call shownGroup is -1 and nothing is saved.
    savePage(shownGroup);
    shownGroup = g;
    if (g_resources) g_resources->destroyCollection("systemSettings_group");
    buildPage(g);
    return 0;
}

void applyShadows(const std::string& quality) {
    int mapSize = 0;
    bool enabled = false, high = false;
    // Nothing changes for a quality name that shadowSettingsFor does not accept, or while no
    // shadow setter is installed.
    if (zarnApplication::shadowSettingsFor(quality, mapSize, enabled, high) && g_zarnServices.setShadowSettings)
        g_zarnServices.setShadowSettings(mapSize, enabled, high);
}

// Carries the working copy into the options and the running program. Plain values are assigned
// straight away; glow, water, shadow, scenery and theme are compared with the old option first,
// and their work is done only on a difference.
void applySettings() {
    simGuiElement* list = guiElement("list_settingsGroups");
    zarnOptions* o = g_zarnOptions;
    // Without the group list the screen is not there, and nothing is applied.
    if (!list || !o) return;
    simLog("Applying new system settings:\n");
    // The visible page has not been saved yet; the others were saved when groupChanged left them.
    savePage(static_cast<int>(list->getValue()));
    simLog("  Options...");
    o->default_cameraSpeed = copy.cameraSpeed;
    o->default_crashBehaviour = copy.crashBehaviour;
    o->default_screenResolution_x = copy.screenWidth;
    o->default_screenResolution_y = copy.screenHeight;
    o->default_screenRefresh = copy.refreshRate;
    o->default_fullscreen = copy.fullscreen;
    o->default_vsync = copy.vsync;
    o->default_antialiasing = copy.antialiasing;
    o->default_reflections = copy.reflections;
    // Noted here because it is needed twice later, for the window and for the scene, and the
    // option itself is overwritten only before the second use.
    const bool waterChanged = o->default_waterQuality != copy.waterQuality;
    o->default_particleQuality = copy.smokeQuality;
    o->default_units_scheme = copy.unitScheme;
    o->default_units_distance = copy.distance;
    o->default_units_velocity = copy.velocity;
    o->default_units_area = copy.area;
    o->default_units_weight = copy.weight;
    o->default_units_power = copy.power;
    o->default_units_angle = copy.angle;
    o->default_graphicsQuality_scheme = copy.graphicsScheme;
    o->language = copy.language;
    // Compared with the active language and not with the previous choice, so the warning appears
    // at each apply for as long as the two differ. Its text is asked for in the newly chosen
    // language.
    if (o->language != o->activeLanguage)
        simGuiMessageBox::showWarningBox(zarnApplication::getText("gui_configLanguage_confirmText", o->language),
                                         "currentWarningCollection");
    // Must come before the option is overwritten below, or the two would always be equal.
    if (o->default_soundLibrary != copy.soundLibrary)
        simGuiMessageBox::showWarningBox("You must restart Corvane in order for sound library changes to take effect",
                                         "currentWarningCollection");
    o->default_masterVolume = static_cast<float>(copy.volume);
    o->default_windSound = copy.windSound != 0;
    o->default_soundLibrary = copy.soundLibrary;
    if (g_sound) g_sound->setMasterVolume(o->default_masterVolume);
    simLog("  done\n");
    simLog("  Applying new display settings...");
    if (simWindow* w = g_graphics ? g_graphics->window : nullptr) {
        // The window is given all its new values first, and applyChanges follows once at the end.
        w->setScreenMode(static_cast<int>(o->default_screenResolution_x), static_cast<int>(o->default_screenResolution_y),
                         o->default_screenRefresh);
        w->setFullscreen(o->default_fullscreen);
        w->setVsync(o->default_vsync);
        w->setAntialiasing(o->default_antialiasing);
        // The water's render targets follow its quality only through a device reset.
        if (waterChanged) w->sizeChanged = true;
        w->applyChanges();
    }
    // May be null when no site is available; the branches below then fall back to the scene or do
    // just the option change.
    vxFlyingSite* site = g_zarnServices.getFlyingSite ? g_zarnServices.getFlyingSite() : nullptr;
    // Either glow option triggers the update, but with no site just the sun glow decides whether
    // the scene's glow handler is on.
    if (o->default_glows != copy.glows || o->default_sunGlow != copy.sunGlow) {
        o->default_glows = copy.glows;
        o->default_sunGlow = copy.sunGlow;
        if (site) site->applyGlowOptions();
        else if (g_scene) g_scene->glowHandler.setEnabled(o->default_sunGlow);
    }
    if (waterChanged) {
        o->default_waterQuality = copy.waterQuality;
        // The water draws at the quality the device allows; the user's choice is what is stored.
        if (site) site->water.switchReflections(site->water.currentQuality());
        else if (g_scene) g_scene->reflector.setEnabled(false);
    }
    if (o->default_shadowQuality != copy.shadowQuality) {
        o->default_shadowQuality = copy.shadowQuality;
        applyShadows(o->default_shadowQuality);
    }
    if (o->default_flyingSiteQuality != copy.sceneryQuality) {
        o->default_flyingSiteQuality = copy.sceneryQuality;
        if (site) {
            site->reloadPanorama();
            // The faces of the quality left behind are let go: as after the screens that let go
            // of a whole site, the cache collects at every update from now on, so that they do
            // not wait for its interval.
            if (g_resources) g_resources->setCollectEveryUpdate();
        }
    }
    // Reloads the interface theme only when another theme file was chosen.
    if (o->default_guiTheme != copy.theme) {
        o->default_guiTheme = copy.theme;
        if (g_guiManager) g_guiManager->loadTheme(o->default_guiTheme);
    }
    simLog("  done\n");
}

// Removes the page and the screen without touching options or the editor, so both close and
// closeAtShutdown can use it. Resetting shownGroup marks that no page exists.
void destroyScreen() {
    if (g_resources) {
        g_resources->destroyCollection("systemSettings_group");
        g_resources->destroyCollection("systemSettingsCollection");
    }
    shownGroup = -1;
}

void close() {
    destroyScreen();
    // The editor comes back for the pilot it was open for (one of the split-screen pilots).
    if (reopenEditAircraftForPilot >= 0) {
        // setupPilot is set before the editor's script runs, and the request is cleared so that
        // closing the settings another time does not open the editor again.
        setupPilot = reopenEditAircraftForPilot;
        reopenEditAircraftForPilot = -1;
        zarnMenuCommands::openScreen("GUI/scripts/menus", "editAircraft.sim", "dialogEditAircraft");
    }
}

// Leaves the screen open; a later cancel does not take back what was applied here.
int apply(lua_State*) {
    applySettings();
    return 0;
}

int accept(lua_State*) {
    applySettings();
    close();
    return 0;
}

int cancel(lua_State*) {
    // Undoes the slider's preview by returning to the stored volume. The edits in the working copy
    // need no undoing, because init refills it.
    if (g_sound && g_zarnOptions) g_sound->setMasterVolume(g_zarnOptions->default_masterVolume);
    close();
    return 0;
}

// Graphics levels.
int graphicsSchemeChanged(lua_State*) {
    std::string name = "High";
    // A slider value that is no level's position counts as "High" here; 100 gives "Custom".
    if (simGuiElement* slider = guiElement("slider_graphicsQuality"))
        name = levelOfPosition(static_cast<int>(slider->getValue()), "High");
    simLog(name + "\n");
    copy.graphicsScheme = name;
    // Changes the controls, not the working copy; savePage picks the values up later. "Custom"
    // matches no level, so the user's own combination stays in place.
    for (const level& l : levels) {
        if (name != l.name) continue;
        setNumber("check_nightLightGlow", l.glows);
        setNumber("check_sunGlow", l.sunGlow);
        setNumber("check_reflections", l.reflections);
        setNumber("check_antialiasing", l.antialiasing);
        selectText("combo_shadow", l.shadow, false);
        selectText("combo_smoke", l.smoke, false);
        selectText("combo_water", l.water, false);
        selectText("combo_scenery", l.scenery, false);
    }
    return 0;
}

// A single option set by hand no longer matches a preset, so the slider goes to 100, the position
// of "Custom".
int graphicsOptionChanged(lua_State*) {
    setNumber("slider_graphicsQuality", 100);
    return 0;
}

// Units.
void fillUnitCombo(lua_State* L, simGuiComboBox* c, const char* category, const std::string& current) {
    // Expects the conversions table on top of the Lua stack and leaves the stack as it found it. A
    // category that is not a table adds no entries.
    lua_getfield(L, -1, category);
    if (lua_istable(L, -1)) {
        const int n = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            std::string id, name;
            if (lua_istable(L, -1)) {
                // An entry holds the identifier at 1 and the name at 2. After the first push the
                // entry is at -2, and both values are popped together.
                lua_rawgeti(L, -1, 1);
                if (lua_isstring(L, -1)) id = lua_tostring(L, -1);
                lua_rawgeti(L, -2, 2);
                if (lua_isstring(L, -1)) name = lua_tostring(L, -1);
                lua_pop(L, 2);
            }
            lua_pop(L, 1);
            // The form "name (id)" is what savePage relies on: getTextInParentheses takes the
            // identifier out of it again.
            c->addItem(name + " (" + id + ")", false, nullptr, 0);
            // The item just added is the last, so its index is the count less one: the third item
            // added to an empty box has index 2.
            if (id == current) c->setValue(static_cast<float>(c->getItemCount() - 1));
        }
    }
    lua_pop(L, 1);
}

int unitsInit(lua_State*) {
    if (!g_scriptManager) return 0;
    lua_State* L = g_scriptManager->getState();
    const int top = lua_gettop(L);
    lua_getglobal(L, "conversions");
    if (lua_istable(L, -1)) {
        // The scheme is selected first, with notification; whatever that sets in the unit boxes,
        // the stored units are chosen after it.
        selectText("combo_scheme", copy.unitScheme, true);
        for (const unitBox& u : unitBoxes)
            if (simGuiComboBox* c = combo(u.combo)) fillUnitCombo(L, c, u.category, copy.*u.field);
    }
    lua_settop(L, top);
    return 0;
}

int schemeChanged(lua_State*) {
    simGuiComboBox* scheme = combo("combo_scheme");
    if (!scheme) return 0;
    const std::string text = scheme->getText();
    // Any other scheme text leaves the six units as they are, so a mixed choice is not
    // overwritten.
    if (text != "Metric" && text != "Imperial") return 0;
    for (const unitBox& u : unitBoxes)
        if (simGuiElement* c = guiElement(u.combo))
            c->setValue(text == "Imperial" && std::string(u.category) != "angle" ? 1.0f : 0.0f);
    return 0;
}

int unitChanged(lua_State*) {
    // Choosing one unit by hand moves the scheme box to item 2, with notification.
    if (simGuiElement* scheme = guiElement("combo_scheme")) scheme->setValueAndNotify(2, true);
    return 0;
}

// Languages.
void fillLanguageCombo(const std::string& language) {
    simGuiComboBox* c = combo("comboLanguage");
    if (!c || !g_scriptManager) return;
    lua_State* L = g_scriptManager->getState();
    const int top = lua_gettop(L);
    lua_getglobal(L, "languageList");
    if (lua_istable(L, -1)) {
        const int n = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            if (lua_istable(L, -1)) {
                lua_getfield(L, -1, "displayName");
                // Entries without a string as displayName are left out of the box.
                if (lua_type(L, -1) == LUA_TSTRING) c->addItem(lua_tostring(L, -1), false, nullptr, 0);
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    // Selected after the entries are added, since the choice is made by text.
    c->selectItem(language, true);
}

int configLanguageInit(lua_State*) {
    // This dialog starts from the stored language, whereas the settings page starts from the
    // working copy and so shows a choice not yet applied.
    fillLanguageCombo(g_zarnOptions ? g_zarnOptions->language : std::string());
    return 0;
}

int settingsLanguageInit(lua_State*) {
    fillLanguageCombo(copy.language);
    return 0;
}

int configLanguageAccept(lua_State*) {
    // Stored at once, without the working copy, because this dialog has no separate apply step.
    if (simGuiComboBox* c = combo("comboLanguage"))
        if (g_zarnOptions) g_zarnOptions->language = c->getText();
    const std::string language = g_zarnOptions ? g_zarnOptions->language : std::string();
    // The texts are asked for in the language just chosen, not the active one. The box has its own
    // collection, so it remains when the dialog's collection is destroyed below, and its button
    // destroys it.
    simGuiMessageBox::showMessageBox(nullptr, zarnApplication::getText("gui_configLanguage", language),
                                     zarnApplication::getText("gui_configLanguage_confirmText", language), nullptr,
                                     zarnApplication::getText("common_ok", language),
                                     "destroyCollection(\"currentLanguageConfirmCollection\")", "", "", "", "",
                                     "currentLanguageConfirmCollection");
    if (g_resources) g_resources->destroyCollection("configureLanguage");
    return 0;
}

const simScriptFunction table[] = {
    {"func_systemSettings_init", &init, 0},
    {"func_systemSettings_accept", &accept, 0},
    {"func_systemSettings_apply", &apply, 0},
    {"func_systemSettings_cancel", &cancel, 0},
    {"func_systemSettings_settingsGroupChanged", &groupChanged, 0},
    {"func_systemSettings_configUnits_init", &unitsInit, 0},
    {"func_systemSettings_configUnits_schemeChanged", &schemeChanged, 0},
    {"func_systemSettings_configUnits_unitChanged", &unitChanged, 0},
    {"func_systemSettings_configLanguage_init", &settingsLanguageInit, 0},
    {"func_systemSettings_graphicsSchemeChanged", &graphicsSchemeChanged, 0},
    {"func_systemSettings_graphicsOptionChanged", &graphicsOptionChanged, 0},
    {"func_configLanguage_accept", &configLanguageAccept, 0},
    {"func_configLanguage_init", &configLanguageInit, 0},
};

}  // namespace

// Unlike close, this does not reopen the aircraft editor, which would create a new screen during
// shutdown.
void closeAtShutdown() { destroyScreen(); }

// Gives the live object, not a copy: changes through the reference are part of the next apply.
workingCopy& working() { return copy; }
int currentGroup() { return shownGroup; }
int& lastGroup() { return lastShownGroup; }

// Returns the text after the first "(" up to the first ")": "Metres (m)" gives "m". Without "("
// the result is empty; without ")" it runs to the end of the text. A ")" that comes before any "("
// also ends the search with an empty result.
std::string getTextInParentheses(const std::string& text) {
    std::string out;
    bool inside = false;
    for (char c : text) {
        if (c == ')') break;
        if (inside) out += c;
        else if (c == '(') inside = true;
    }
    return out;
}

// Positions must match exactly: 25 gives "Medium", 100 gives "Custom", and 30 gives the fallback.
std::string levelOfPosition(int position, const std::string& fallback) {
    for (const level& l : levels)
        if (position == l.position) return l.name;
    if (position == 100) return "Custom";
    return fallback;
}

// The reverse of levelOfPosition: "Highest" gives 75 and "Custom" 100. An unknown name gives -1,
// which callers must not put on the slider.
int positionOfLevel(const std::string& name) {
    for (const level& l : levels)
        if (name == l.name) return l.position;
    return name == "Custom" ? 100 : -1;
}

std::vector<simScriptFunction> screenFunctions() { return {std::begin(table), std::end(table)}; }

}  // namespace zarnSystemSettings
