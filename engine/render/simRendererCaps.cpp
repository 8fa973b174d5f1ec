/*
 * Reads what the adapter can do into plain fields and logs each finding. Shader versions are
 * narrowed to a fixed set, and antialiasing counts only if it works both windowed and fullscreen.
 * The renderer runs this before creating its device, whose vertex processing and multisampling
 * depend on the result.
 */
#include "engine/render/simRendererCaps.h"

#include <algorithm>

#include "engine/core/simConsole.h"
#include "engine/core/utils.h"
#include "platform/gfx/gfxInterface.h"

void simRendererCaps::retrieve(gfxInterface* iface) {
    simLog("Retrieving renderer capabilities:\n");
    gfxCaps caps;
    // On failure the fields go back to their defaults, so nothing from an earlier call survives.
    if (!iface || !iface->getDeviceCaps(caps)) {
        simLog("  ERROR: Could not retrieve capabilities\n");
        *this = simRendererCaps();
        simLog("\n");
        return;
    }
    hardwareLighting = caps.hardwareTransformAndLight ? 1 : 0;
    simLog(hardwareLighting ? "  Hardware lighting support\n" : "  No hardware lighting support\n");
    maxLights = static_cast<int>(caps.maxActiveLights);
    simLog("  Maximum lights: " + utils::toText(maxLights) + "\n");
    mipmaps = caps.mipmaps;
    simLog(mipmaps ? "  Mipmap texturing support\n" : "  No mipmap texturing support\n");
    simLog(caps.autoGenMipmaps ? "  Auto-generated Mipmaps supported\n" : "  Auto-generated Mipmaps NOT supported\n");
    doubleSidedStencil = caps.twoSidedStencil;
    simLog(doubleSidedStencil ? "  Double-sided stencil support\n" : "  No double-sided stencil support\n");
    maxTextureWidth = static_cast<float>(caps.maxTextureWidth);
    maxTextureHeight = static_cast<float>(caps.maxTextureHeight);
    simLog("  Maximum texture size: ");
    if (g_console) g_console->print(maxTextureWidth, maxTextureHeight);
    simLog("\n");
    int vMajor = static_cast<int>(caps.vertexShaderMajor), vMinor = static_cast<int>(caps.vertexShaderMinor);
    // Only 2.0 and 3.0 are kept; anything else, such as 2.1 or 0.0, is recorded as 1.1.
    if ((vMajor == 2 || vMajor == 3) && vMinor == 0) {
        vertexShaderMajor = vMajor;
        vertexShaderMinor = 0;
    } else {
        vertexShaderMajor = 1;
        vertexShaderMinor = 1;
    }
    simLog("  Maximum Vertex Shader version: " + utils::toText(vertexShaderMajor) + "." +
           utils::toText(vertexShaderMinor) + "\n");
    int pMajor = static_cast<int>(caps.pixelShaderMajor), pMinor = static_cast<int>(caps.pixelShaderMinor);
    // Accepts 1.1 to 1.4, 2.0 and 3.0. Unlike the vertex version, an unknown one becomes 0.0.
    bool known = (pMajor == 1 && pMinor >= 1 && pMinor <= 4) || ((pMajor == 2 || pMajor == 3) && pMinor == 0);
    pixelShaderMajor = known ? pMajor : 0;
    pixelShaderMinor = known ? pMinor : 0;
    simLog("  Maximum Pixel Shader version: " + utils::toText(pixelShaderMajor) + "." + utils::toText(pixelShaderMinor) +
           "\n");
    uint32_t windowed = 0, fullscreen = 0;
    bool okWindowed = iface->checkDeviceMultiSampleType(gfxFmt::x8r8g8b8, true, gfxMultisample::nonMaskable, &windowed);
    // The fullscreen query is skipped when the windowed one fails, which leaves its count at 0.
    bool okFullscreen =
        okWindowed && iface->checkDeviceMultiSampleType(gfxFmt::x8r8g8b8, false, gfxMultisample::nonMaskable, &fullscreen);
    // The smaller count is valid in both modes: 8 windowed and 4 fullscreen levels give 4.
    antialiasingQuality = static_cast<int>(std::min(windowed, fullscreen));
    antialiasing = okWindowed && okFullscreen && antialiasingQuality > 0;
    if (!antialiasing) antialiasingQuality = 0;
    if (antialiasing) simLog("  Antialiasing quality: " + utils::toText(antialiasingQuality) + "\n");
    else simLog("  No antialiasing supported\n");
    simLog("\n");
}
