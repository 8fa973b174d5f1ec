#pragma once
#include <vector>

#include "app/site/vxFlyingSiteSpot.h"
#include "engine/render/simWorldQuad.h"

// The layout mode: practice markings on the field around the site's "spot" (0 none, 1 the
// landing-target ring, 2 the F3C box: a 10 m square with a 2 m x 1 m box in its centre, turned
// to face the pilot). In a session the host's mode goes to every member as message 94.
class zarnLayoutMode {
public:
    zarnLayoutMode();
    virtual ~zarnLayoutMode();
    static zarnLayoutMode* current();

    int getMode() const { return mode; }
    // The menu's operation: stores the mode, sends it to every member when hosting and has the
    // loaded site rebuild its layout flags. A mode outside 0-2 is refused.
    void setMode(int mode);
    // A client's operation on message 94: only stores the mode.
    void set(int mode);
    // Message 94 to every member; nothing unless hosting.
    void send();
    // The pilot's start spot in the mode; false when the site's default applies (mode 0, or
    // any mode in a session).
    bool getStartPosition(vxFlyingSiteSpot& spot, int kind, int pilot);
    void render();

    // The rules without the program.
    static bool startPositionFor(int mode, bool inSession, const vxFlyingSiteSpot& siteSpot,
                                 const simVector3& camera, vxFlyingSiteSpot& spot);
    // The eight lines of the F3C box around the spot, turned so that the box's local z axis points
    // from the site origin (where the pilot stands) to the spot.
    static std::vector<simWorldQuad> f3cQuads(const vxFlyingSiteSpot& spot);
    // The rotation about the vertical axis of the F3C box at that spot.
    static float f3cAngle(const vxFlyingSiteSpot& spot);

protected:
    virtual bool isHosting() const;
    virtual bool inSession() const;
    virtual void sendToAll(const std::vector<uint8_t>& bytes);
    virtual void rebuildSiteFlags();
    virtual vxFlyingSiteSpot siteSpot() const;
    virtual simVector3 cameraPosition() const;

private:
    int mode = 0;
};
