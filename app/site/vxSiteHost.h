#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/site/vxFlyingSiteSpot.h"
#include "platform/gfx/math/simVector.h"

class simShaderEffect;
class vxFlyingSite;
class vxWeather;

// The looping wind sound the weather plays (a sound instance of the sound system). Deleting it
// stops it.
class vxWindSound {
public:
    virtual ~vxWindSound() = default;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void setPitch(float percent) = 0;
    virtual void setVolume(float percent) = 0;
    virtual void setPosition(const simVector3& position) = 0;
};

// The options the site and the weather read.
struct vxSiteOptions {
    bool useUserConditions = true;        // weather_useUserConditions
    bool useFlyingSiteConditions = true;  // weather_useFlyingSiteConditions
    bool windSound = true;                // default_windSound
    bool showThermals = false;            // default_showThermals
    bool sunGlow = false;                 // default_sunGlow
    bool glows = false;                   // default_glows
    bool showSkyOrientation = false;      // default_showSkyOrientation
    bool showWindsock = true;             // default_showWindsock
    std::string waterQuality = "High";    // default_waterQuality (the user's choice; never changed)
    bool reflections = true;              // default_reflections
    std::string flyingSiteQuality = "High";  // default_flyingSiteQuality
};

// What the flying site and the weather need of the application around them: its flying-site
// slot and weather, the models in the player slots, the options, the active training,
// competition or layout mode, the multiplayer session, the menu bar, the scene's glow and the
// sound system. The application implements it; every answer has a neutral default, so a site
// or a weather works without one.
class vxSiteHost {
public:
    virtual ~vxSiteHost() = default;

    virtual vxWeather* getWeather() { return nullptr; }
    virtual void setFlyingSite(vxFlyingSite* site) {}
    virtual vxFlyingSite* getFlyingSite() { return nullptr; }

    // The model in player slot 0..7: false when the slot is empty.
    virtual bool getModel(int slot, simVector3& position, float& scale) { return false; }
    virtual void crashModel(int slot, int crashKind) {}

    virtual vxSiteOptions getOptions() { return vxSiteOptions(); }
    // The pilot's stored start (options "default_modelStart_%d").
    virtual vxFlyingSiteSpot getStoredStart(int pilot) { return vxFlyingSiteSpot(); }
    // The start position of an active training, competition or layout mode; false when none is
    // active.
    virtual bool getModeStartPosition(int kind, int pilot, vxFlyingSiteSpot& spot) { return false; }

    // The session: hosting one, or a client of someone else's session (no server).
    virtual bool isSessionHost() { return false; }
    virtual bool isSessionClient() { return false; }
    // Sends a message through the session client, reliable and ordered.
    virtual void sendMessage(const std::vector<uint8_t>& bytes) {}

    virtual bool isPausedOrHeld();
    virtual void setMenuItemEnabled(const std::string& key, bool enabled) {}
    virtual void setGlowEnabled(bool enabled) {}
    // The layout mode's mode (2 marks the flying box with flags); 0 when no layout mode is active.
    virtual int getLayoutMode() { return 0; }
    // Every camera's maximum zoom (9, or 13 for a panorama of 4096-texel faces).
    virtual void setCameraMaximumZoom(float zoom) {}
    // Draws the ground markings of the active layout mode, training exercise and competition,
    // in that order, each leaving the renderer's states as it found them. The site calls it in
    // its pass after its water and before its flags, so that the flags stand over the markings.
    virtual void renderGroundMarkings() {}
    // The scene's current lighting effect, with which the site's ground is lit; null when none.
    virtual simShaderEffect* getLightingEffect() { return nullptr; }
    // The flight recorder: records a water ripple (kind 0) or a wake particle (kind 1) that a
    // model made and answers the clean-up the effect calls as it is deleted, so the recorder
    // forgets it; an empty function while no recorder exists.
    virtual std::function<void()> recordWaterEffect(int kind, const void* model, const simVector3& point,
                                                    const simVector3& velocity) {
        return nullptr;
    }
    // Starts "wind_sound.wav" looping with volume 0 and pitch 100; null when the sound is missing.
    virtual std::unique_ptr<vxWindSound> startWindSound() { return nullptr; }
};
