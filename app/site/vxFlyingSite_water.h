#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/simStopwatch.h"
#include "engine/physics/simDynamicMaterial.h"
#include "engine/physics/simDynamicReactionObject.h"
#include "engine/render/simGeometryVertex.h"
#include "platform/gfx/math/simPlane.h"
#include "platform/gfx/math/simVector.h"

class gfxSurface;
class simResourceParent;
class simTexture;
class simShaderEffect;
class simVertexBuffer;
class vxFlyingSite;
class vxSiteFileReader;
class vxFlyingSite_waterRipple;
class vxFlyingSite_wakeParticle;

// The flying site's water as the site file describes it: whether there is water, a point on
// its surface (its y is the water level), the horizontal plane through that point and the
// water-mask image held in memory; and the ripples and wakes that models leave on it, each
// aging on the engine's clock and bounded in number so that their vertex buffers (six vertices
// each) never overflow.
//
// In the physics world the water is a horizontal ODE plane at the water level whose material
// is marked as water, so the contact code floats and slows what touches it. It draws itself in
// three steps of the site's render pass: the surface's depth before the ground (so ground
// below the water is hidden and ground above it shows), the water with its caustics, ripples
// and reflection after the ground, and the wakes in the application's effects pass.
class vxFlyingSite_water : public simDynamicReactionObject {
public:
    static constexpr const char* maskTextureName = "vxFlyingSite_water_waterMaskTexture";
    static const int rippleVertexCapacity = 600;  // at most 99 ripples
    static const int wakeVertexCapacity = 900;    // 150 wakes
    static const int maximumWakes = 150;
    static constexpr float effectLife = 2000.0f;  // ms
    static constexpr float surfaceHalfSize = 50000.0f;
    static const int causticTextureCount = 32;

    vxFlyingSite_water();
    ~vxFlyingSite_water() override;

    // The physics part: the water answers every contact with its water material.
    simDynamicMaterial* getMaterial(const simDynamicMath::vec3& position, dGeomID own, dGeomID other) override {
        return material.get();
    }

    // The water block: u8 has-water; when set, float3 point, int32 size and the mask image.
    // With water it builds the surface, the material and the ODE plane; with graphics the mask
    // texture (an image that cannot be made is logged and ends the water's set-up there), the
    // ripple and wake buffers, the water effects and the caustic textures. False only when the
    // file is damaged.
    bool read(vxSiteFileReader& reader);

    // The water quality a frame is drawn at: "Low" on a device without pixel shaders 2.0 or
    // when the scene has no shadow map, else the user's option. The option itself is never
    // changed, so a later device or shadow setting gets the user's choice back.
    static std::string effectiveQuality(const std::string& option, int pixelShaderMajor, bool sceneHasShadowMap);
    // The same for the current device, scene and site options.
    std::string currentQuality() const;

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

    // A model touching the water at the point with its velocity (units per second) and its
    // facing direction: rings on the water ("High" only; every 50 ms, or 350 ms when the model
    // is nearly still), a wake behind a moving model, small splashes around a slow one and a
    // splash under a fast fall.
    void emitRipples(const void* model, const simVector3& modelDirection, simVector3 point, const simVector3& velocity);

    // The ripple render target ("vxFlyingSite_water_rippleTexture", 1024 x 1024, with its level-0
    // surface and a depth-stencil surface): made only for water at the "High" water quality, as
    // a child of the parent (the site). A failure is logged and leaves ripples off. The site
    // releases it before a device reset and makes it again afterwards; when the quality becomes
    // "High" while the site is loaded, the first frame drawn at "High" makes it.
    void createRippleTarget(simResourceParent* parent, const std::string& waterQuality);
    // The scene's reflections of the water: on for water drawn at the "High" quality (the
    // quality a frame is drawn at, not the option) while the options allow reflections, off
    // otherwise; a water whose mask could not be made leaves them as they were.
    void switchReflections(const std::string& waterQuality);
    void releaseRippleTarget();
    bool hasRippleResources() const { return rippleCapacity > 0 && rippleTexture && rippleSurface && rippleDepthSurface; }

    // The site's render steps: the surface's depth (before the ground), the water itself (after
    // it), and the wakes (the application's effects pass).
    void renderSurface();
    void render();
    void renderWakes();
    // Draws the ripples into the ripple texture (at "High", when there are ripples now or were
    // at the last update).
    void updateRippleTexture();

    // The six corners of the surface quad (two triangles), at the water level.
    static std::vector<simGeometryVertex> surfaceVertices(float level);
    // The six screen vertices of a ripple in a target of w x h texels.
    static void rippleVertices(const vxFlyingSite_waterRipple& ripple, int w, int h, void* sixScreenVertices);
    // The six vertices of a wake strip lying flat on the water, with its alpha by age.
    static void wakeVertices(const vxFlyingSite_wakeParticle& wake, simGeometryVertex* six);

    // Called by the ripples and wakes as they are deleted.
    void forgetRipple(vxFlyingSite_waterRipple* ripple);
    void forgetWake(vxFlyingSite_wakeParticle* particle);

    vxFlyingSite* site = nullptr;  // the owner; set by the site
    bool hasWater = false;
    bool maskFailed = false;  // the mask image could not be made: no ripples, wakes or caustics
    simVector3 waterPoint;
    simVector3 lastSplashPoint;
    simPlane waterPlane;
    std::string maskImage;
    std::unique_ptr<simDynamicMaterial> material;
    dGeomID plane = nullptr;
    simVertexBuffer* surfaceBuffer = nullptr;  // owned
    simVertexBuffer* rippleBuffer = nullptr;   // owned
    simVertexBuffer* wakeBuffer = nullptr;     // owned
    simTexture* maskTexture = nullptr;         // a child of the site
    std::vector<simTexture*> caustics;         // held by the resource cache
    simStopwatch rippleStopwatch, splashStopwatch;
    std::list<vxFlyingSite_waterRipple*> ripples;
    std::list<vxFlyingSite_wakeParticle*> wakes;
    // A new ripple texture holds zeros, which sample as the cleared black (its format has no
    // alpha): nothing is drawn into it, and the device gives it no storage, until there are
    // ripples.
    int ripplesDrawnLast = 0;
    int rippleCapacity = 0;  // vertices; set when the water is read
    simTexture* rippleTexture = nullptr;  // a child of rippleParent
    gfxSurface* rippleSurface = nullptr;
    gfxSurface* rippleDepthSurface = nullptr;
    simResourceParent* rippleParent = nullptr;
    bool rippleTargetTried = false;  // made, or failed and logged, since the last release
    float time = 0;          // ms of water time (the shaders' time)
    float causticClock = 0;
    int causticFrame = 0;
    int causticCount = causticTextureCount;

private:
    void _releaseGraphics();
};

// A dynamic vertex buffer of the site's drawing (none without a graphics device), and the
// triangles of its first vertexCount vertices drawn in every pass of an effect (the first pass
// only when asked); shared by the water and the flags' cloth.
simVertexBuffer* vxMakeSiteBuffer(int vertices, int stride, uint32_t format);
void vxDrawWithEffect(simShaderEffect* effect, simVertexBuffer* buffer, int vertexCount, bool firstPassOnly = false);
