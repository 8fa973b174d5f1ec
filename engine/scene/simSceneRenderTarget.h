#pragma once
#include <cstdint>

class gfxDevice;
class gfxSurface;
class simRenderer;
class simResourceParent;
class simShaderEffect;
class simTexture;

// The render targets of the scene's effect passes (glows, reflections, shadows): a texture of
// the owner's that is drawn into through its top surface, with an optional depth surface.
// These helpers make and drop such a target; the owner keeps the pointers.
struct simSceneRenderTarget {
    // Which piece could not be made (none when all were).
    enum class fault { none, texture, depthSurface, renderSurface };

    // The renderer of the graphics system, or null.
    static simRenderer* renderer();
    // The effect of a pass, loaded from "effects" on first use with the technique as options.
    // Without a graphics device (a scene of the physics alone) nothing is loaded: the effect
    // could not be created; it is loaded once the pass is set up on a device.
    static simShaderEffect* effect(const char* file, const char* technique);
    // The window's render size (0 without a window).
    static int renderWidth();
    static int renderHeight();

    // Makes the render texture (a render target of that format; hasAlpha as simTexture takes
    // it), then the depth surface of depthFormat when depth is given, then the texture's top
    // surface. Stops at the first piece that fails and leaves its pointer null; the pieces
    // made before stay for the owner to release. No device counts as a texture fault.
    static fault create(simResourceParent& owner, gfxDevice* device, const char* name, int width, int height,
                        uint32_t format, bool hasAlpha, simTexture*& texture, gfxSurface*& surface,
                        uint32_t depthFormat = 0, gfxSurface** depth = nullptr);

    // Releases the surface and sets it null.
    static void releaseSurface(gfxSurface*& surface);
    // Deletes the texture if the owner still holds it (the resource cache may have deleted it
    // already: at shut-down it releases every resource, and a deleted texture has left its
    // parent's children), and sets it null.
    static void releaseTexture(simResourceParent& owner, simTexture*& texture);
    // Both surfaces, then the texture.
    static void release(simResourceParent& owner, simTexture*& texture, gfxSurface*& surface, gfxSurface*& depth);

    // The device's render target and depth surface from before a pass (each holds a reference).
    struct previousTargets {
        gfxSurface* target = nullptr;
        gfxSurface* depth = nullptr;
    };
    // Keeps the device's current render target and depth surface, then draws into these.
    static previousTargets bind(gfxDevice* device, gfxSurface* surface, gfxSurface* depth);
    // Puts the kept render target and depth surface back and drops the references to them.
    static void restore(gfxDevice* device, previousTargets& previous);

    // Marks the application's start-up status as a success when nothing has set it yet, so a
    // target that could not be made does not stop the start; the effect is just left off.
    static void keepStartupStatus();
};
