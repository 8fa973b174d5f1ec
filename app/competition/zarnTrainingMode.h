#pragma once
#include <string>

#include "app/site/vxFlyingSiteSpot.h"

// The active training mode (0 none, 1 hover, 2 autorotation, 3 torque, 4 landing): it picks the
// model's start position, says which models may fly it and opens the mode's toolbar. The model
// repeats the exercise itself; the application re-creates removed models at the start given here.
class zarnTrainingMode {
public:
    zarnTrainingMode();
    virtual ~zarnTrainingMode();
    static zarnTrainingMode* current();

    int getMode() const { return mode; }
    void setMode(int mode);
    void restartModels();
    bool isModelEligible(int category, int subClass);
    // The pilot's start spot in the mode; false in mode 0 (the site's default spot).
    bool getStartPosition(vxFlyingSiteSpot& spot, int kind, int pilot);
    // The landing ring of the autorotation and landing modes, in the flying site's render pass.
    void renderMarkers();
    // The rules without the program: the options and the site's "spot" given.
    struct setup {
        int hoverOrientation = 0, hoverInverted = 0, autoOrientation = 0, torqueOrientation = 0;
        int landingDistance = 0, landingHeight = 0;
    };
    static bool startPositionFor(int mode, const setup& options, const vxFlyingSiteSpot& site, vxFlyingSiteSpot& spot);

protected:
    virtual int option(const std::string& key) const;
    virtual bool isIndoorSite() const;
    virtual vxFlyingSiteSpot siteSpot() const;
    virtual void postMessage(const std::string& text);
    virtual void destroyAllModels();
    virtual void destroyCollection(const std::string& name);
    virtual void runScript(const std::string& folder, const std::string& file);

private:
    int mode = 0;
};
