/*
 * Keeps a site's start positions and chooses one for a pilot. read fills the list in file order;
 * the lookups walk it without changing it and hand out copies, where an unsuccessful search gives
 * a default-constructed spot that callers test with isFound. The host supplies what the list
 * cannot know: the models' positions, the pilot's stored start and a mode's own start. It may be
 * null, and the lookups then work from the list alone.
 */
#include "app/site/vxFlyingSite_spotList.h"

#include <cstdio>

#include "app/site/vxSiteFileReader.h"
#include "app/site/vxSiteHost.h"

// Pilots count from 0 and the names from 1: pilot 0 owns "default 1".
static std::string defaultName(int pilot) {
    char text[32];
    std::snprintf(text, sizeof(text), "default %d", pilot + 1);
    return text;
}

bool vxFlyingSite_spotList::read(vxSiteFileReader& reader) {
    int32_t count = 0;
    // One record takes 64 + 4 + 12 + 12 = 92 bytes. Records read before a failure stay in the
    // list.
    if (!reader.readCount(count, recordSize)) return false;
    for (int32_t i = 0; i < count; ++i) {
        vxFlyingSiteSpot spot;
        int32_t kind = 0;
        simVector3 rotation;
        if (!reader.readText(spot.name, 64) || !reader.readInt(kind) || !reader.readFloat3(spot.position) ||
            !reader.readFloat3(rotation))
            return false;
        spot.kind = kind;
        spot.angle1 = rotation.y;
        spot.angle2 = rotation.x;
        spots.push_back(spot);
    }
    return true;
}

int vxFlyingSite_spotList::countOfKind(int kind) const {
    int n = 0;
    for (const auto& s : spots)
        if (s.kind == kind) ++n;
    return n;
}

// A site without a single spot of the wanted kind is searched as kind 1. Applying this twice
// changes nothing, so the lookups can call each other freely.
int vxFlyingSite_spotList::_effectiveKind(int kind) const { return countOfKind(kind) == 0 ? 1 : kind; }

vxFlyingSiteSpot vxFlyingSite_spotList::findSpotOfKind(const std::string& name, int kind) const {
    kind = _effectiveKind(kind);
    for (const auto& s : spots)
        if (s.name == name && s.kind == kind) return s;
    return vxFlyingSiteSpot();
}

vxFlyingSiteSpot vxFlyingSite_spotList::findSpot(const std::string& name) const {
    for (const auto& s : spots)
        if (s.name == name) return s;
    return vxFlyingSiteSpot();
}

vxFlyingSiteSpot vxFlyingSite_spotList::getDefaultSpot(int kind, int pilot) const {
    return findSpotOfKind(defaultName(pilot), kind);
}

bool vxFlyingSite_spotList::isStartPositionFree(const simVector3& p) const {
    const float r2 = freeRadius * freeRadius;
    // Compared as squares, height included: (200, 0, 200) gives 80000, below 90000, and is
    // refused, while a distance of exactly 300 is accepted.
    if (p.x * p.x + p.y * p.y + p.z * p.z < r2) return false;
    if (host) {
        for (int slot = 0; slot < 8; ++slot) {
            simVector3 m;
            float scale = 1;
            if (!host->getModel(slot, m, scale)) continue;
            simVector3 d = m - p;
            if (d.x * d.x + d.y * d.y + d.z * d.z < r2) return false;
        }
    }
    return true;
}

bool vxFlyingSite_spotList::_isCandidate(const vxFlyingSiteSpot& s, int kind) const {
    // Spots of kind 5 serve each requested kind.
    return s.name != "spot" && s.name.find("default") == std::string::npos && (s.kind == kind || s.kind == 5);
}

vxFlyingSiteSpot vxFlyingSite_spotList::findFreeSpot(int kind, int pilot) const {
    kind = _effectiveKind(kind);
    vxFlyingSiteSpot own = getDefaultSpot(kind, pilot);
    if (own.isFound() && isStartPositionFree(own.position)) return own;
    for (int i = 0; i < 8; ++i) {
        if (i == pilot) continue;
        vxFlyingSiteSpot other = getDefaultSpot(kind, i);
        if (other.isFound() && isStartPositionFree(other.position)) return other;
    }
    for (const auto& s : spots)
        if (_isCandidate(s, kind) && s.isFound() && isStartPositionFree(s.position)) return s;
    return vxFlyingSiteSpot();
}

vxFlyingSiteSpot vxFlyingSite_spotList::nextSpot(int kind, int pilot) const {
    kind = _effectiveKind(kind);
    const simVector3 current = host ? host->getStoredStart(pilot).position : simVector3();
    // The cycle is the eight defaults, then the candidates in file order, and passed carries over
    // from the first loop to the second. With "default 2" as the current start, "default 3" is
    // next if it exists and is free. If nothing free follows, or the current position is not in
    // the cycle, the search restarts through findFreeSpot.
    bool passed = false;
    for (int i = 0; i < 8; ++i) {
        vxFlyingSiteSpot s = getDefaultSpot(kind, i);
        if (!s.isFound()) continue;
        if (s.position == current)
            passed = true;
        else if (passed && isStartPositionFree(s.position))
            return s;
    }
    for (const auto& s : spots) {
        if (!_isCandidate(s, kind) || !s.isFound()) continue;
        if (s.position == current)
            passed = true;
        else if (passed && isStartPositionFree(s.position))
            return s;
    }
    vxFlyingSiteSpot s = findFreeSpot(kind, 0);
    if (s.isFound() && isStartPositionFree(s.position)) return s;
    return vxFlyingSiteSpot();
}

vxFlyingSiteSpot vxFlyingSite_spotList::getModelStartPosition(int kind, int pilot) const {
    kind = _effectiveKind(kind);
    vxFlyingSiteSpot modeSpot;
    if (host && host->getModeStartPosition(kind, pilot, modeSpot)) return modeSpot;
    const vxFlyingSiteSpot stored = host ? host->getStoredStart(pilot) : vxFlyingSiteSpot();
    const bool storedAngles = stored.angle1 != 0 || stored.angle2 != 0;
    if (stored.name.find("default") != std::string::npos || (host && host->isSessionClient())) {
        // The same name is looked for in the wanted kind, then in 1, then in 0. The result can
        // still be a spot that was not found, and it is not checked for being free.
        vxFlyingSiteSpot s = findSpotOfKind(stored.name, kind);
        if (!s.isFound()) s = findSpotOfKind(stored.name, 1);
        if (!s.isFound()) s = findSpotOfKind(stored.name, 0);
        if (storedAngles) {
            s.angle1 = stored.angle1;
            s.angle2 = stored.angle2;
        }
        return s;
    }
    if (stored.name == "Custom") return stored;
    vxFlyingSiteSpot s = findSpot(stored.name);
    if (s.isFound()) {
        if (storedAngles) {
            s.angle1 = stored.angle1;
            s.angle2 = stored.angle2;
        }
        return s;
    }
    return getDefaultSpot(kind, pilot);
}
