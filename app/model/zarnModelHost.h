#pragma once
#include <string>

#include "app/model/zarnModelInfo.h"
#include "engine/physics/simDynamicMath.h"

class zarnObject;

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
    virtual void removeFromFlightRecorder(zarnObject* model) {}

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
    virtual void setCompetitionMode(int mode) {}

    // The error box of a collection (the plain host reports it as a serious error).
    virtual void showErrorBox(const std::string& collection, const std::string& text);

    // Options: the stored model choice of a player slot falls back to "Default".
    virtual void storeVariant(int slot, const std::string& variant) {}
    virtual void storeScheme(int slot, const std::string& scheme) {}

    // The host in use (never none), and installing another (none: the plain host again).
    static zarnModelHost& current();
    static void install(zarnModelHost* host);

private:
    zarnObject* slots[8] = {};
};
