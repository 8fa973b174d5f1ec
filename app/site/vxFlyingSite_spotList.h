#pragma once
#include <string>
#include <vector>

#include "app/site/vxFlyingSiteSpot.h"

class vxSiteFileReader;
class vxSiteHost;

// The start positions of a flying site in file order, and the lookups the model loader, the
// hotkeys, the session and the modes make: a pilot's own start ("default N"), a free start, the
// next start in the cycle and the start position of a new model.
class vxFlyingSite_spotList {
public:
    static constexpr size_t recordSize = 92;
    static constexpr float freeRadius = 300;

    explicit vxFlyingSite_spotList(vxSiteHost* host = nullptr) : host(host) {}

    // The start-position block: int32 count (0 or negative reads none), then count records of
    // text[64] name, int32 kind, float3 position, float3 rotation (angle 1 = y, angle 2 = x).
    bool read(vxSiteFileReader& reader);
    void add(const vxFlyingSiteSpot& spot) { spots.push_back(spot); }

    int countOfKind(int kind) const;
    vxFlyingSiteSpot findSpotOfKind(const std::string& name, int kind) const;
    vxFlyingSiteSpot findSpot(const std::string& name) const;
    vxFlyingSiteSpot getDefaultSpot(int kind, int pilot) const;
    vxFlyingSiteSpot findFreeSpot(int kind, int pilot) const;
    vxFlyingSiteSpot nextSpot(int kind, int pilot) const;
    vxFlyingSiteSpot getModelStartPosition(int kind, int pilot) const;

    // No player model within 300 units of the position, and the position at least 300 units
    // from the pilot's standpoint (the origin).
    bool isStartPositionFree(const simVector3& position) const;

    const std::vector<vxFlyingSiteSpot>& getSpots() const { return spots; }

private:
    int _effectiveKind(int kind) const;
    bool _isCandidate(const vxFlyingSiteSpot& spot, int kind) const;

    vxSiteHost* host;
    std::vector<vxFlyingSiteSpot> spots;
};
