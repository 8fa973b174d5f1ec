// The flying site: choosing and loading it by name, and what the site and the weather ask of
// the application (vxSiteHost).
#include "app/core/zarnApplication.h"
#include "app/core/zarnRecentLists.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnGraphics.h"
#include "app/core/zarnMainMenu.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnModelNames.h"
#include "app/model/zarnObject.h"
#include "app/site/vxFlyingSite.h"
#include "app/site/vxWeather.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/sound/simSoundHandle.h"
#include "engine/sound/simSoundeffect.h"
#include "engine/sound/simSoundeffectInstance.h"
#include "platform/files/platformFiles.h"

namespace {
// The weather's wind sound: one looping instance of a sound effect, driven through a weak
// handle (the sound system may end the instance first), stopped when deleted.
class windSoundInstance : public vxWindSound {
public:
    explicit windSoundInstance(simSoundeffect* effect) {
        effect->play(true, 0, 100, simVector3(0, 0, 0), simVector3(0, 0, 0), &handle);
    }
    ~windSoundInstance() override {
        if (handle) handle->stop();
    }
    bool isPlaying() const { return bool(handle); }
    void pause() override {
        if (handle) handle->pause();
    }
    void resume() override {
        if (handle) handle->resume();
    }
    void setPitch(float percent) override {
        if (handle) handle->setPitch(percent);
    }
    void setVolume(float percent) override {
        if (handle) handle->setVolume(percent);
    }
    void setPosition(const simVector3& position) override {
        if (handle) handle->setPosition(position, false);
    }

private:
    simSoundHandle handle;
};
}  // namespace

std::string zarnApplication::findFlyingSiteFile(const std::string& name) const {
    if (!zarnModelNames::isUsable(name)) return std::string();
    std::string file = name + ".vxf";
    std::string found = zarnModelNames::findInside("environments", file);
    if (found != "NULL" && !found.empty()) return found;
    // The user's sites may stand in folders of their own below "Flying sites" (a pack of
    // sites, as the scenery screen and the quick menu list them).
    found = zarnModelNames::findInside("Flying sites", file, 1);
    if (found != "NULL" && !found.empty()) return found;
    return std::string();
}

bool zarnApplication::loadFlyingSite(const std::string& name, bool ownLoadingPhase) {
    if (name == currentFlyingSiteName && flyingSite) {
        setStatus(true, "success");
        return true;
    }
    if (ownLoadingPhase) beginLoading(10, true, "");
    destroyAllModels(false);
    std::string path = findFlyingSiteFile(name);
    if (path.empty()) {
        // The site that is loaded stays, and so does its name: the request is only reported.
        simLog("ERROR (zarnApplication::loadFlyingSite): flying site not found: " + name + "\n");
        if (ownLoadingPhase) endLoading();
        return false;
    }
    if (flyingSite) flyingSite->safeDelete();
    flyingSite = nullptr;
    auto* site = new vxFlyingSite(this);
    int result = site->load(path);
    if (result != vxFlyingSite::loaded) {
        simLog(utils::format("ERROR (zarnApplication::loadFlyingSite): flying site not loaded (%d): ", result) + name +
               "\n");
        delete site;
        flyingSite = nullptr;
        // No site is loaded now; the options keep the last site that loaded.
        currentFlyingSiteName.clear();
        setSiteShown(false);
        if (ownLoadingPhase) endLoading();
        return false;
    }
    currentFlyingSiteName = name;
    if (g_zarnOptions) {
        g_zarnOptions->default_flyingSite = name;
        zarnRecentLists::noteFlyingSite(g_zarnOptions->recentFlyingSites, name);
    }
    refreshRecentFlyingSitesMenu();
    // Every path that changes the site comes through here (the flying-site screen, recently
    // used, the quick menu, a session), so a running recording notes each change.
    if (g_zarnServices.recordFlyingSite) g_zarnServices.recordFlyingSite(name);
    setSiteShown(true);
    // Whichever menu, screen or session loaded the site, a running competition starts a new
    // round on it (before the models are built at its start positions).
    if (g_zarnServices.restartCompetition) g_zarnServices.restartCompetition();
    // Until a model is there to follow, the pilot looks out over a newly chosen field (at start
    // the first camera keeps its view in front of the pilot).
    if (initialised) aimHeldView();
    updateLocalModels();
    if (ownLoadingPhase) endLoading();
    setStatus(true, "success");
    return true;
}

void zarnApplication::destroyFlyingSite() {
    delete flyingSite;  // its destructor clears the pointer
    flyingSite = nullptr;
    setSiteShown(false);
}

// ---------------------------------------------------------------------------------------------
// vxSiteHost

void zarnApplication::setFlyingSite(vxFlyingSite* site) {
    if (site != flyingSite) positioning.leaveWithSite();
    flyingSite = site;
}

bool zarnApplication::getModel(int slot, simVector3& position, float& scale) {
    zarnObject* model = getModel(slot);
    if (!model) return false;
    simDynamicMath::vec3 p = model->getPosition();
    position = simVector3(p.x, p.y, p.z);
    scale = model->scale;
    return true;
}

void zarnApplication::crashModel(int slot, int crashKind) {
    if (zarnObject* model = getModel(slot)) model->crash(crashKind);
}

vxSiteOptions zarnApplication::getOptions() {
    vxSiteOptions o;
    if (!g_zarnOptions) return o;
    o.useUserConditions = g_zarnOptions->weather_useUserConditions;
    o.useFlyingSiteConditions = g_zarnOptions->weather_useFlyingSiteConditions;
    o.windSound = g_zarnOptions->default_windSound;
    o.showThermals = g_zarnOptions->default_showThermals;
    o.showSkyOrientation = g_zarnOptions->default_showSkyOrientation;
    o.showWindsock = g_zarnOptions->default_showWindsock;
    o.flyingSiteQuality = g_zarnOptions->default_flyingSiteQuality;
    o.sunGlow = g_zarnOptions->default_sunGlow;
    o.glows = g_zarnOptions->default_glows;
    o.waterQuality = g_zarnOptions->default_waterQuality;
    o.reflections = g_zarnOptions->default_reflections;
    return o;
}

vxFlyingSiteSpot zarnApplication::getStoredStart(int pilot) {
    vxFlyingSiteSpot spot;
    if (!g_zarnOptions || static_cast<unsigned>(pilot) >= 8u) return spot;
    const zarnStartPosition& s = g_zarnOptions->default_modelStart[pilot];
    spot.position = simVector3(s.x, s.y, s.z);
    spot.angle1 = s.angle1;
    spot.angle2 = s.angle2;
    spot.name = s.name;
    spot.kind = 5;
    return spot;
}

// The site and the weather ask whether this program joined another's session: a session's host
// keeps its own weather and its start positions as a program alone does, and the pilots who
// joined take the weather from it.
bool zarnApplication::isSessionClient() { return isJoinedSession(); }

bool zarnApplication::getModeStartPosition(int kind, int pilot, vxFlyingSiteSpot& spot) {
    return g_zarnServices.modeStartPosition && g_zarnServices.modeStartPosition(kind, pilot, spot);
}
int zarnApplication::getLayoutMode() { return g_zarnServices.layoutMode ? g_zarnServices.layoutMode() : 0; }
int zarnApplication::getTrainingMode() const { return g_zarnServices.trainingMode ? g_zarnServices.trainingMode() : 0; }
bool zarnApplication::isEligibleForTraining(int category, int modelClass) {
    return !g_zarnServices.isEligibleForTraining || g_zarnServices.isEligibleForTraining(category, modelClass);
}
void zarnApplication::setTrainingMode(int mode) {
    if (g_zarnServices.setTrainingMode) g_zarnServices.setTrainingMode(mode);
}
int zarnApplication::getCompetitionMode() const {
    return g_zarnServices.competitionMode ? g_zarnServices.competitionMode() : 0;
}
bool zarnApplication::isEligibleForCompetition(int category, int modelClass) {
    return !g_zarnServices.isEligibleForCompetition || g_zarnServices.isEligibleForCompetition(category, modelClass);
}
void zarnApplication::setCompetitionMode(int mode) {
    if (g_zarnServices.setCompetitionMode) g_zarnServices.setCompetitionMode(mode);
}
void zarnApplication::addCompetitionScore(int slot, int points) {
    if (g_zarnServices.addCompetitionScore) g_zarnServices.addCompetitionScore(slot, points);
}
void zarnApplication::dropBomb(int index, const simDynamicMath::vec3& position, const simDynamicMath::vec3& velocity) {
    if (g_zarnServices.dropBomb) g_zarnServices.dropBomb(index, position, velocity);
}
bool zarnApplication::isSessionHost() { return g_zarnServices.isSessionHost && g_zarnServices.isSessionHost(); }

void zarnApplication::sendMessage(const std::vector<uint8_t>& bytes) {
    if (g_zarnServices.sendSessionMessage) g_zarnServices.sendSessionMessage(bytes);
}

void zarnApplication::setMenuItemEnabled(const std::string& key, bool enabled) {
    if (simGuiMenuBarItem* item = zarnMainMenu::findEntry(key)) item->enabled = enabled;
}

std::unique_ptr<vxWindSound> zarnApplication::startWindSound() {
    auto* effect = g_resources ? dynamic_cast<simSoundeffect*>(g_resources->getResource("wind_sound.wav", false)) : nullptr;
    if (!effect) return nullptr;
    auto sound = std::make_unique<windSoundInstance>(effect);
    if (!sound->isPlaying()) return nullptr;
    return sound;
}

void zarnApplication::renderGroundMarkings() {
    if (g_zarnGraphics) zarnGraphics::keepingStates(g_zarnGraphics->extras.competitionMarkers);
}

void zarnApplication::applyUserWeather() {
    if (!weather || !g_zarnOptions) return;
    vxWeatherConditions conditions = g_zarnOptions->getUserWeather();
    if (conditions.sanitise()) {
        simLog("ERROR: weather options out of range (not a number, negative or too large): limited\n");
        g_zarnOptions->setUserWeather(conditions);
    }
    weather->setUserConditions(conditions);
}

void zarnApplication::setGlowEnabled(bool enabled) {
    if (g_scene) g_scene->glowHandler.setEnabled(enabled);
}

simShaderEffect* zarnApplication::getLightingEffect() {
    if (!g_scene || !g_resources || g_scene->shadower.lightingEffect.empty()) return nullptr;
    return dynamic_cast<simShaderEffect*>(g_resources->getResource(g_scene->shadower.lightingEffect, false));
}

bool zarnApplication::isSessionClientNow() {
    return g_zarnServices.isSessionClient && g_zarnServices.isSessionClient();
}
