#pragma once
#include <string>

#include "app/model/zarnModelInfo.h"
#include "engine/physics/simDynamicMath.h"

class vxModelSmokeParticle;
class zarnObject;
struct vxFlightInformationData;

// What a model needs of the application, the flying site, the weather and the training and
// competition modes. The application installs its own host; until it does, a plain host serves:
// eight empty player slots, no flying site (start spots at the origin, always clear), no wind,
// no training or competition mode, and nothing stored in the options.
class zarnModelHost {
public:
    virtual ~zarnModelHost() = default;

    // Player slots 0..7; none outside the range.
    virtual zarnObject* getModel(int index) const;
    virtual void setModel(int index, zarnObject* model);

    // Flying site.
    virtual bool hasFlyingSite() const { return false; }
    virtual bool hasWater() const { return false; }
    // Whether the flying site's water draws the splashes and wakes itself: the water quality
    // option is "High" and the water has its reflection resources.
    virtual bool waterDrawsItsOwnEffects() const { return false; }
    virtual zarnModelSpot getModelStartPosition(int category, int spotIndex) { return zarnModelSpot(); }
    virtual bool isStartPositionFree(const simDynamicMath::vec3& position, float radius);
    // The stored start spot of a pilot when it is named "Custom" (false when there is none).
    virtual bool getCustomStartSpot(int pilot, zarnModelSpot& spot) { return false; }

    // Whether the flying site's start positions are being placed by hand (no camera follows
    // a new model then), and pointing a camera at a model as its tracking target.
    virtual bool isPositioningMode() const { return false; }
    virtual void pointCameraAt(int camera, zarnObject* model) {}
    // The flight recorder learns of a model when it is initialised and forgets it when it goes.
    virtual void addToFlightRecorder(zarnObject* model) {}
    // The values tuned in flight are written into a newly loaded model again (its script table
    // is new, the pilot's tuning list is not).
    virtual void reapplyInflightTuning() {}
    virtual void removeFromFlightRecorder(zarnObject* model) {}
    // The flight recorder keeps a smoke puff the model made, with the four numbers it was made
    // from (minimum height, life, size, opacity).
    virtual void recordSmokePuff(zarnObject* model, vxModelSmokeParticle* puff, const float numbers[4]) {}

    // Weather: the wind at a point, metres per second.
    virtual simDynamicMath::vec3 getWindAt(const simDynamicMath::vec3& point) { return simDynamicMath::vec3(); }

    // Training and competition modes (0 = none) and whether they accept a model.
    virtual int getTrainingMode() const { return 0; }
    virtual int getCompetitionMode() const { return 0; }
    virtual bool isEligibleForTraining(int category, int modelClass) { return true; }
    virtual bool isEligibleForCompetition(int category, int modelClass) { return true; }
    virtual void setTrainingMode(int mode) {}
    // The options default_training_hover_setup (mode 1) and default_training_torque_setup (mode 3).
    virtual int getTrainingSetup(int mode) const { return 0; }
    // The option streamerCutting_streamerLength (0, 1 or 2).
    virtual int getStreamerLengthOption() const { return 1; }
    // The model's streamers: made once it has flown half a second, removed with the model.
    virtual void createStreamers(zarnObject& model) {}
    virtual void removeStreamers(zarnObject& model) {}
    // How many of the model's streamers still trail from it (a cut one no longer does); -1 when
    // there is no streamer list.
    virtual int countStreamers(const zarnObject& model) { return -1; }
    virtual void setCompetitionMode(int mode) {}

    // The error box of a collection (the plain host reports it as a serious error).
    virtual void showErrorBox(const std::string& collection, const std::string& text);

    // Options: the stored model choice of a player slot falls back to "Default".
    virtual void storeVariant(int slot, const std::string& variant) {}
    virtual void storeScheme(int slot, const std::string& scheme) {}

    // The application's pause and hold: the plain host asks the engine's application.
    virtual bool isPausedOrHeld() const;
    virtual bool isPaused() const;
    virtual void setPaused(bool paused);
    // Removing a model (reset control, streamers all cut) and rebuilding the model of a slot
    // (crash reset, training limits). Both only queue the model for deletion: it stays valid to
    // the end of the current update. The plain host cannot rebuild and only removes.
    virtual void destroyModel(zarnObject* model);
    virtual void destroyModelInSlot(int index);
    // A model whose script cannot fly it (its entry names no type table, or the table has no
    // update function) goes as destroyModelInSlot takes it, and the slot does not build the
    // same choice again until the pilot chooses anew: it would fail the same way at its first
    // update. The plain host only removes it.
    virtual void refuseModelInSlot(int index) { destroyModelInSlot(index); }

    // Controls of pilot 0..7: the value of a named control of the pilot's profile (false when
    // the pilot has no profile or the control no mapping, or it is a key mapping while a GUI
    // element holds the keyboard); smoothed as the control record reads it, else raw.
    virtual bool getControlValue(int pilot, const std::string& name, bool smoothed, float& value) { return false; }
    // Whether the named control changed sign since it was last asked.
    virtual bool hasControlChangedSign(int pilot, const std::string& name) { return false; }
    // Whether the pilot's interface is receiving (device state 2).
    virtual bool isInterfaceReceiving(int pilot) const { return false; }

    // Instruments: whether the first camera (whose model the instruments show) follows the
    // model, and feeding the transmitter display, the variometer and the flight-information
    // widget.
    virtual bool isCameraTarget(const zarnObject* model) const { return false; }
    virtual void feedInstruments(const zarnObject& model) {}
    virtual bool hasFlightInformationWidget() const { return false; }
    virtual void setFlightInformation(const vxFlightInformationData& data) {}

    // Options: default_crashBehaviour, default_training_hover_inverted, the water quality
    // ("Low", "Medium" or "High") and the 25 failure settings {mode, value}.
    virtual int getCrashBehaviour() const { return 2; }
    virtual int getHoverInverted() const { return 0; }
    virtual std::string getWaterQuality() const { return "Medium"; }
    virtual void getFailureSetting(int slot, int& mode, float& value) const {
        mode = 0;
        value = 0;
    }

    // Weather: the turbulence at a point.
    virtual float getTurbulence(const simDynamicMath::vec3& point) { return 0; }

    // The flying site's water: ripples where the model touches it, and a ripple under rotors
    // and propellers (size and growth) when the water draws its own ripples.
    virtual void emitWaterRipples(zarnObject* model, const simDynamicMath::vec3& point,
                                  const simDynamicMath::vec3& velocity) {}
    virtual void addWaterRipple(zarnObject* model, const simDynamicMath::vec3& point, float size, float growth) {}
    // A model that goes takes its smoke puffs and the water's wakes and ripples it made with it
    // (the plain host has no water: the puffs only).
    virtual void removeParticlesOf(zarnObject* model);

    // Competitions: the score of a player slot (never below 0) and a bomb dropped by a model.
    virtual void addCompetitionScore(int slot, int points) {}
    virtual void dropBomb(int index, const simDynamicMath::vec3& position, const simDynamicMath::vec3& velocity) {}

    // The host in use (never none), and installing another (none: the plain host again).
    static zarnModelHost& current();
    static void install(zarnModelHost* host);

private:
    zarnObject* slots[8] = {};
};
