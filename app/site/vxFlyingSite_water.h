#pragma once
#include <list>
#include <string>

#include "platform/gfx/math/simPlane.h"
#include "platform/gfx/math/simVector.h"

class gfxSurface;
class simResourceParent;
class simTexture;
class vxSiteFileReader;
class vxFlyingSite_waterRipple;
class vxFlyingSite_wakeParticle;

// The flying site's water as the site file describes it: whether there is water, a point on
// its surface (its y is the water level), the horizontal plane through that point and the
// water-mask image held in memory; and the ripples and wakes that models leave on it, each
// aging on the engine's clock and bounded in number so that their vertex buffers (six vertices
// each) never overflow.
class vxFlyingSite_water {
public:
    static constexpr const char* maskTextureName = "vxFlyingSite_water_waterMaskTexture";
    static const int rippleVertexCapacity = 600;  // at most 99 ripples
    static const int maximumWakes = 150;
    static constexpr float effectLife = 2000.0f;  // ms

    ~vxFlyingSite_water();

    // The water block: u8 has-water; when set, float3 point, int32 size and the mask image.
    bool read(vxSiteFileReader& reader);

    // The water quality a frame is drawn at: "Low" on a device without pixel shaders 2.0 or
    // when the scene has no shadow map, else the user's option. The option itself is never
    // changed, so a later device or shadow setting gets the user's choice back.
    static std::string effectiveQuality(const std::string& option, int pixelShaderMajor, bool sceneHasShadowMap);

    // Takes the ripple (made with new); when 6 x the count reaches the buffer's capacity the
    // oldest is queued for deletion and dropped at once. False when the water has no ripple
    // buffer (no water), in which case the ripple is deleted.
    bool addRipple(vxFlyingSite_waterRipple* ripple);
    // Takes the wake particle; beyond 150 the oldest is queued for deletion and dropped.
    void addWakeParticle(vxFlyingSite_wakeParticle* particle);
    // Queues every ripple and wake of that model for deletion.
    void removeModelEffects(const void* model);
    // Ages the ripples and wakes by dt milliseconds (nothing while paused) and queues those
    // whose time is over; advances the water and caustic clocks.
    void update(float dt, bool paused);

    // The ripple render target ("vxFlyingSite_water_rippleTexture", 1024 x 1024, with its level-0
    // surface and a depth-stencil surface): made only for water at the "High" water quality, as
    // a child of the parent (the site). A failure is logged and leaves ripples off. The site
    // releases it before a device reset and makes it again afterwards.
    void createRippleTarget(simResourceParent* parent, const std::string& waterQuality);
    void releaseRippleTarget();
    bool hasRippleResources() const { return rippleCapacity > 0 && rippleTexture && rippleSurface && rippleDepthSurface; }

    // Called by the ripples and wakes as they are deleted.
    void forgetRipple(vxFlyingSite_waterRipple* ripple);
    void forgetWake(vxFlyingSite_wakeParticle* particle);

    bool hasWater = false;
    simVector3 waterPoint;
    simPlane waterPlane;
    std::string maskImage;
    std::list<vxFlyingSite_waterRipple*> ripples;
    std::list<vxFlyingSite_wakeParticle*> wakes;
    int rippleCapacity = 0;  // vertices; set when the water is read
    simTexture* rippleTexture = nullptr;  // a child of rippleParent
    gfxSurface* rippleSurface = nullptr;
    gfxSurface* rippleDepthSurface = nullptr;
    simResourceParent* rippleParent = nullptr;
    float time = 0;          // ms of water time (the shaders' time)
    float causticClock = 0;
    int causticFrame = 0;
    int causticCount = 32;
};
