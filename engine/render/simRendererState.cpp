/*
 * Keeps a copy of the device's render states in numbered slots and passes a change on only when a
 * value differs or the caller forces it. The typed setState overloads turn pointers into integers
 * and end in one central setState, which records the value first and then translates the slot into
 * device calls. Saving and restoring work on the same slots. Slots hold bare addresses without
 * owning the objects, so forget has to be called before such an object goes away. Fog range and
 * sampler values have caches of their own.
 */
#include "engine/render/simRendererState.h"

#include <cstring>

#include "engine/core/utils.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererCaps.h"
#include "engine/render/simRendererStateBlock.h"
#include "engine/render/simVertexBuffer.h"
#include "platform/gfx/gfxDevice.h"

namespace {
// Device states are 32-bit integers, so a float must travel as its bit pattern: 1.0f is sent as
// 0x3f800000, where a plain cast would send 1. Copying the bytes avoids reading a float through an
// integer pointer.
uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
}  // namespace

// Registers itself with the owner, which must not be null, and then gives the slots their starting
// values. Everything is forced because the cache may already hold the same number while the device
// has not been told. Slot 18 looks at renderer->caps while being applied, so the capabilities need
// to be there first for mipmaps to be switched on.
simRendererState::simRendererState(simRenderer* owner) : renderer(owner) {
    renderer->state = this;
    deviceValid = true;
    for (int id : {29, 7, 12, 35, 1, 2, 3, 4, 5, 6, 22, 23, 8, 11, 36, 17, 13}) setState(id, 0, true);
    setState(28, 1, true);
    setState(26, 0, true);
    setState(24, 1, true);
    setState(14, 0, true);
    setState(9, 1, true);
    setState(10, 4, true);
    setState(15, 0, true);
    setState(33, 1, true);
    setState(34, 1, true);
    setState(16, 0, true);
    setState(30, 0, true);
    setState(31, 0, true);
    setState(18, 1, true);
    setState(20, 0, true);
    setState(19, 0, true);
    setState(27, 1, true);
    setDefaultDeviceStates();
}

// Clears the owner's pointer only if it still refers to this object; a newer state object that has
// registered since stays in place.
simRendererState::~simRendererState() {
    if (renderer && renderer->state == this) renderer->state = nullptr;
}

// The pointer overloads store the address itself, with null becoming 0, the value for nothing
// bound. Two calls with the same object count as no change, whatever has happened inside the
// object in between.
void simRendererState::setState(int id, const simTextureBinding* t, bool force) {
    setState(id, reinterpret_cast<uintptr_t>(t), force);
}
void simRendererState::setState(int id, const simVertexBuffer* b, bool force) {
    setState(id, reinterpret_cast<uintptr_t>(b), force);
}
void simRendererState::setState(int id, const simMaterialBinding* m, bool force) {
    setState(id, reinterpret_cast<uintptr_t>(m), force);
}
void simRendererState::setState(int id, const simCameraBinding* c, bool force) {
    setState(id, reinterpret_cast<uintptr_t>(c), force);
}
void simRendererState::setState(int id, const simShaderEffectBinding* e, bool force) {
    setState(id, reinterpret_cast<uintptr_t>(e), force);
}
// For the clip plane this means that new numbers written to the same array are not noticed; they
// reach the device only with force or through another address.
void simRendererState::setState(int id, const float* p, bool force) {
    setState(id, reinterpret_cast<uintptr_t>(p), force);
}

// Removes an object's address wherever it is remembered. Otherwise restoring could follow a
// dangling pointer, and a new object created at the same address would look already set and be
// skipped. Only the records change; the device is not called. The zero checks keep a null argument
// from matching empty slots.
void simRendererState::forget(const void* object) {
    uintptr_t v = reinterpret_cast<uintptr_t>(object);
    for (int i = 0; i < stateCount; ++i) {
        if (current[i] == v && v != 0) current[i] = 0;
        if (saved[i] == v && v != 0) saved[i] = 0;
    }
    if (v != 0)
        for (simRendererStateBlock* b = openBlocks; b; b = b->outer) b->forget(v);
}

// The value is 0 or the address of a live simTextureBinding. Unbinding counts as a texture change
// in the statistics too, but a texture that is not loaded does not.
void simRendererState::_applyTexture(int stage, uintptr_t value) {
    gfxDevice* d = renderer->getDevice();
    if (!d) return;
    if (value == 0) {
        d->setTexture(stage, nullptr);
    } else {
        auto* t = reinterpret_cast<const simTextureBinding*>(value);
        gfxTexture* flat = t->getDeviceTexture();
        gfxTexture* cube = t->getDeviceCubeTexture();
        if (!flat && !cube) return;  // not loaded: the stage stays as it was
        if (flat) d->setTexture(stage, flat);
        // Both go to the same stage, so a binding that has both ends up with the cube texture.
        if (cube) d->setTexture(stage, cube);
    }
    ++renderer->stats.counters[simRenderStats::textureChanges];
}

// Relies on setState having checked the device. Modes 3, 4 and 5 set neither the masks nor the two
// fail operations, so these keep what an earlier mode left; the order in which modes are used
// matters.
void simRendererState::_applyStencilMode(uintptr_t mode) {
    gfxDevice* d = renderer->getDevice();
    auto rs = [d](uint32_t s, uint32_t v) { d->setRenderState(s, v); };
    switch (mode) {
        case 0:
            rs(gfxRS::twoSidedStencilMode, 0);
            rs(gfxRS::stencilEnable, 0);
            rs(gfxRS::stencilFunc, gfxCmp::always);
            break;
        // Writes 0 wherever the geometry covers, whether or not the depth test passes, and so
        // wipes an area of the stencil.
        case 1:
            rs(gfxRS::twoSidedStencilMode, 0);
            rs(gfxRS::stencilEnable, 1);
            rs(gfxRS::stencilFunc, gfxCmp::always);
            rs(gfxRS::stencilRef, 1);
            rs(gfxRS::stencilMask, 0xffffffffu);
            rs(gfxRS::stencilWriteMask, 0xffffffffu);
            rs(gfxRS::stencilZFail, gfxStencilOp::zero);
            rs(gfxRS::stencilFail, gfxStencilOp::keep);
            rs(gfxRS::stencilPass, gfxStencilOp::zero);
            break;
        // Writes the reference value 1 where the depth test passes and leaves hidden pixels alone,
        // which marks the visible shape.
        case 2:
            rs(gfxRS::twoSidedStencilMode, 0);
            rs(gfxRS::stencilEnable, 1);
            rs(gfxRS::stencilFunc, gfxCmp::always);
            rs(gfxRS::stencilRef, 1);
            rs(gfxRS::stencilMask, 0xffffffffu);
            rs(gfxRS::stencilWriteMask, 0xffffffffu);
            rs(gfxRS::stencilZFail, gfxStencilOp::keep);
            rs(gfxRS::stencilFail, gfxStencilOp::keep);
            rs(gfxRS::stencilPass, gfxStencilOp::replace);
            break;
        // Draws only where 1 is less than or equal to the stored value, that is where the stencil
        // is not 0, and leaves the stencil unchanged.
        case 3:
            rs(gfxRS::twoSidedStencilMode, 0);
            rs(gfxRS::stencilFunc, gfxCmp::lessEqual);
            rs(gfxRS::stencilPass, gfxStencilOp::keep);
            rs(gfxRS::stencilEnable, 1);
            rs(gfxRS::stencilRef, 1);
            break;
        // Counts down or up by one for each pixel that passes the depth test, with one face
        // direction per pass.
        case 4:
        case 5:
            rs(gfxRS::twoSidedStencilMode, 0);
            rs(gfxRS::stencilFunc, gfxCmp::always);
            rs(gfxRS::stencilPass, mode == 4 ? gfxStencilOp::decr : gfxStencilOp::incr);
            rs(gfxRS::stencilEnable, 1);
            rs(gfxRS::stencilRef, 0xffffffffu);
            break;
        // Does the work of modes 4 and 5 in a single pass: clockwise faces add one,
        // counter-clockwise faces subtract one. Culling must be off, since a culled face does not
        // reach the stencil.
        case 6:
            rs(gfxRS::twoSidedStencilMode, 1);
            rs(gfxRS::stencilEnable, 1);
            rs(gfxRS::stencilFunc, gfxCmp::always);
            rs(gfxRS::stencilZFail, gfxStencilOp::keep);
            rs(gfxRS::stencilFail, gfxStencilOp::keep);
            rs(gfxRS::stencilRef, 1);
            rs(gfxRS::stencilMask, 0xffffffffu);
            rs(gfxRS::stencilWriteMask, 0xffffffffu);
            rs(gfxRS::stencilPass, gfxStencilOp::incr);
            rs(gfxRS::ccwStencilFunc, gfxCmp::always);
            rs(gfxRS::ccwStencilZFail, gfxStencilOp::keep);
            rs(gfxRS::ccwStencilFail, gfxStencilOp::keep);
            rs(gfxRS::ccwStencilPass, gfxStencilOp::decr);
            break;
        default: break;
    }
}

// Controls texture stage 1, which works on the result of stage 0. Only the first arguments are set
// here; the second ones must still be the current colour and alpha from setDefaultDeviceStates.
void simRendererState::_applyTextureFactorMode(uintptr_t mode) {
    gfxDevice* d = renderer->getDevice();
    // Asks the device instead of a cache, since these stage values have no slot, and writes only
    // on a difference.
    auto setIfNot = [d](uint32_t type, uint32_t value) {
        if (d->getTextureStageState(1, type) != value) d->setTextureStageState(1, type, value);
    };
    switch (mode) {
        case 0:
            d->setTextureStageState(1, gfxTSS::colorOp, gfxTop::disable);
            d->setTextureStageState(1, gfxTSS::alphaOp, gfxTop::disable);
            break;
        case 1:
            // Mixes the stage 1 texture with the stage 0 colour by the alpha of slot 20: a factor
            // of 64 out of 255 gives about a quarter texture and three quarters of the colour
            // below. Alpha comes from stage 0 unchanged.
            d->setTextureStageState(1, gfxTSS::colorOp, gfxTop::blendFactorAlpha);
            setIfNot(gfxTSS::colorArg1, gfxTA::texture);
            d->setTextureStageState(1, gfxTSS::alphaOp, gfxTop::selectArg2);
            setIfNot(gfxTSS::alphaArg1, gfxTA::texture);
            break;
        case 2:
            d->setTextureStageState(1, gfxTSS::colorOp, gfxTop::modulate);
            setIfNot(gfxTSS::colorArg1, gfxTA::current);
            // Multiplies the alpha by the factor of slot 20, so a factor of 128 makes the result
            // about half as opaque.
            d->setTextureStageState(1, gfxTSS::alphaOp, gfxTop::modulate);
            setIfNot(gfxTSS::alphaArg1, gfxTA::tFactor);
            break;
        default: break;
    }
}

// All overloads arrive here. Id 0 is silently ignored, so a loop over all slots can start at 0,
// while an id outside the array is reported and changes nothing.
void simRendererState::setState(int id, uintptr_t value, bool force) {
    if (id == 0) return;
    if (id < 0 || id >= stateCount) {
        reportSeriousError(utils::format("simRendererState::setState - state Id not found [%d]", id));
        return;
    }
    if (!force && current[id] == value) return;
    // Recorded before the device is looked up, so a value set while there is no device is kept and
    // reapplyAllStates can send it later.
    current[id] = value;
    gfxDevice* d = renderer->getDevice();
    if (!d) return;
    // Enough for flags and numbers; slots that hold addresses must use value, since a 64-bit
    // pointer would be cut off here.
    uint32_t v = static_cast<uint32_t>(value);
    switch (id) {
        case 1: _applyTexture(0, value); break;
        // Slots 2 to 6 serve stages 3 to 7, because stages 1 and 2 belong to slots 22 and 23.
        case 2: case 3: case 4: case 5: case 6: _applyTexture(id + 1, value); break;
        case 7:
            // A null buffer changes only the record; the device keeps its last stream. Slot 12
            // treats a null material the same way.
            if (value) reinterpret_cast<const simVertexBuffer*>(value)->setStreamSource(0, true, 0);
            break;
        case 9: d->setRenderState(gfxRS::zWriteEnable, v); break;
        case 10: d->setRenderState(gfxRS::zFunc, v); break;
        case 11: d->setRenderState(gfxRS::lighting, v); break;
        case 12:
            if (value) d->setMaterial(reinterpret_cast<const simMaterialBinding*>(value)->getDeviceMaterial());
            break;
        case 13:
            // The value is unsigned, so this one comparison keeps the table index within 0 to 2.
            if (value <= 2) {
                static const uint32_t modes[3] = {gfxCull::none, gfxCull::cw, gfxCull::ccw};
                d->setRenderState(gfxRS::cullMode, modes[value]);
            } else {
                reportSeriousError("simRendererState::setState - simRenderState_backfaceCullMode - invalid mode");
            }
            break;
        case 14:
            // Mode 0 is ordinary transparency: alpha 0.25 gives a quarter of the new colour and
            // three quarters of the old. Mode 1 adds the new colour, multiplied by itself, to the
            // old one. Mode 2 leaves the old colour as it is, which suits passes that only write
            // depth or stencil.
            if (value == 0) {
                d->setRenderState(gfxRS::srcBlend, gfxBlend::srcAlpha);
                d->setRenderState(gfxRS::destBlend, gfxBlend::invSrcAlpha);
            } else if (value == 1) {
                d->setRenderState(gfxRS::srcBlend, gfxBlend::srcColor);
                d->setRenderState(gfxRS::destBlend, gfxBlend::one);
            } else if (value == 2) {
                d->setRenderState(gfxRS::srcBlend, gfxBlend::zero);
                d->setRenderState(gfxRS::destBlend, gfxBlend::one);
            }
            break;
        // Picks how much of the current camera goes into the view matrix; value 3, or having no
        // camera, uses a default matrix. The camera is read only at this moment, and the
        // comparison above sees just the mode number, so after the camera moves or is replaced the
        // same mode must be set with force.
        case 15: {
            if (value > 3) break;
            simMatrix m;
            const simCameraBinding* camera = g_graphics ? g_graphics->currentCamera : nullptr;
            if (camera) {
                if (value == 0) m = camera->getViewMatrix();
                else if (value == 1) m = camera->getOrientationMatrix();
                else if (value == 2) m = camera->getTranslationMatrix();
            }
            renderer->setTransform(simTransform_view, &m);
            break;
        }
        case 16: _applyStencilMode(value); break;
        case 17: d->setRenderState(gfxRS::fogEnable, v); break;
        // Falls back to no mip filter when the device has no mipmaps or its capabilities are not
        // known yet.
        case 18: d->setSamplerState(0, gfxSamp::mipFilter, renderer->caps && renderer->caps->mipmaps ? v : gfxTexF::none); break;
        case 19: _applyTextureFactorMode(value); break;
        // Only the low byte counts, and it moves to the alpha position: 128 becomes 0x80000000,
        // with the colour bytes at 0.
        case 20: d->setRenderState(gfxRS::textureFactor, (v & 0xff) << 24); break;
        // Slot 21 has no device state behind it, which is why reapplyAllStates leaves it out.
        case 21: reportSeriousError(utils::format("simRendererState::setState - state Id not found [%d]", id)); break;
        // Slot 22 uses only the cube texture and slot 23 only the flat one. The pointer is passed
        // on without the check for unloaded textures that _applyTexture makes.
        case 22: {
            auto* t = reinterpret_cast<const simTextureBinding*>(value);
            d->setTexture(1, t ? t->getDeviceCubeTexture() : nullptr);
            ++renderer->stats.counters[simRenderStats::textureChanges];
            break;
        }
        case 23: {
            auto* t = reinterpret_cast<const simTextureBinding*>(value);
            d->setTexture(2, t ? t->getDeviceTexture() : nullptr);
            ++renderer->stats.counters[simRenderStats::textureChanges];
            break;
        }
        case 24: d->setRenderState(gfxRS::alphaBlendEnable, v); break;
        case 25: d->setRenderState(gfxRS::multisampleAntialias, v); break;
        case 26: renderer->setViewportFromCamera(reinterpret_cast<const simCameraBinding*>(value)); break;
        case 27:
            if (value == 0) d->setRenderState(gfxRS::shadeMode, gfxShade::flat);
            else if (value == 1) d->setRenderState(gfxRS::shadeMode, gfxShade::gouraud);
            break;
        case 28: d->setRenderState(gfxRS::clipping, v); break;
        case 30: d->setRenderState(gfxRS::clipPlaneEnable, v); break;
        case 31:
            if (value) d->setClipPlane(0, reinterpret_cast<const float*>(value));
            break;
        case 32: d->setRenderState(gfxRS::fogColor, v); break;
        case 33: d->setSamplerState(0, gfxSamp::addressU, v); break;
        case 34: d->setSamplerState(0, gfxSamp::addressV, v); break;
        case 36: d->setRenderState(gfxRS::ambient, v); break;
        default: break;  // 8, 29, 35, 37, 38: cached only
    }
}

// There is one saved value per slot, so a second save before the restore replaces the first.
void simRendererState::saveState(int id) {
    if (id == simRenderState_all) {
        for (int i = 0; i < stateCount; ++i) saved[i] = current[i];
    } else if (id >= 0 && id < stateCount) {
        saved[id] = current[id];
    }
}

// Goes through setState without force, so only slots that changed since the save cost a device
// call. Restoring a slot that was not saved before sets whatever the saved array holds.
void simRendererState::restoreState(int id) {
    if (id == simRenderState_all) {
        for (int i = 0; i < stateCount; ++i) setState(i, saved[i], false);
    } else if (id >= 0 && id < stateCount) {
        setState(id, saved[id], false);
    }
}

// Both distances are cached outside the slots, so saveState and restoreState do not cover them.
// Each is compared and sent separately.
void simRendererState::setFogRange(float start, float end) {
    gfxDevice* d = renderer->getDevice();
    if (start != fogStart) {
        fogStart = start;
        if (d) d->setRenderState(gfxRS::fogStart, bitsOf(start));
    }
    if (end != fogEnd) {
        fogEnd = end;
        if (d) d->setRenderState(gfxRS::fogEnd, bitsOf(end));
    }
}

void simRendererState::setSamplerState(uint32_t stage, uint32_t type, uint32_t value, bool force) {
    static_assert(samplerTypes == gfxSamp::count, "one cache entry per sampler state");
    // Addressing on stage 0 already has slots; sending it there keeps one record per state, and
    // lets save and restore include it.
    if (stage == 0 && type == gfxSamp::addressU) return setState(simRenderState_textureAddressU, value, force);
    if (stage == 0 && type == gfxSamp::addressV) return setState(simRenderState_textureAddressV, value, force);
    if (stage >= uint32_t(samplerStages) || type >= uint32_t(samplerTypes)) return;
    // Until a value has been sent once, the device's setting is unknown, so a match with the
    // array's initial content must not suppress the call.
    if (!force && samplerKnown[stage][type] && samplers[stage][type] == value) return;
    samplers[stage][type] = value;
    samplerKnown[stage][type] = true;
    if (gfxDevice* d = renderer->getDevice()) d->setSamplerState(stage, type, value);
}

// Covers magnifying and shrinking only; the filter between mip levels is left alone.
void simRendererState::setTextureFiltering(uint32_t stage, uint32_t filter) {
    setSamplerState(stage, gfxSamp::magFilter, filter);
    setSamplerState(stage, gfxSamp::minFilter, filter);
}

// Sends a fixed base setup, mostly straight to the device without the cache. It runs at
// construction and again at the end of reapplyAllStates.
void simRendererState::setDefaultDeviceStates() {
    gfxDevice* d = renderer->getDevice();
    if (!d) return;
    d->setRenderState(gfxRS::ditherEnable, 1);
    d->setRenderState(gfxRS::specularEnable, 1);
    // A bias of -1 selects a mip level one step finer, for example level 1 where level 2 would be
    // used, which gives sharper textures.
    setSamplerState(0, gfxSamp::mipMapLodBias, bitsOf(-1.0f), true);
    d->setTextureStageState(0, gfxTSS::texCoordIndex, 0);
    d->setTextureStageState(1, gfxTSS::texCoordIndex, 1);
    // Stage 0 multiplies the texture by the vertex colour, in colour as well as alpha, so white
    // vertices show the texture unchanged.
    d->setTextureStageState(0, gfxTSS::colorOp, gfxTop::modulate);
    d->setTextureStageState(0, gfxTSS::colorArg1, gfxTA::texture);
    d->setTextureStageState(0, gfxTSS::colorArg2, gfxTA::diffuse);
    d->setTextureStageState(0, gfxTSS::alphaOp, gfxTop::modulate);
    d->setTextureStageState(0, gfxTSS::alphaArg1, gfxTA::texture);
    d->setTextureStageState(0, gfxTSS::alphaArg2, gfxTA::diffuse);
    // Stage 1 stays off until slot 19 selects a mode, but its arguments are prepared here because
    // _applyTextureFactorMode depends on the second ones.
    d->setTextureStageState(1, gfxTSS::colorOp, gfxTop::disable);
    d->setTextureStageState(1, gfxTSS::colorArg1, gfxTA::texture);
    d->setTextureStageState(1, gfxTSS::colorArg2, gfxTA::current);
    d->setTextureStageState(1, gfxTSS::alphaOp, gfxTop::disable);
    d->setTextureStageState(1, gfxTSS::alphaArg1, gfxTA::texture);
    d->setTextureStageState(1, gfxTSS::alphaArg2, gfxTA::current);
    d->setRenderState(gfxRS::ambientMaterialSource, gfxMcs::color1);
    d->setRenderState(gfxRS::colorVertex, 1);
    for (uint32_t s = 0; s <= 4; ++s) {
        setSamplerState(s, gfxSamp::minFilter, gfxTexF::linear, true);
        setSamplerState(s, gfxSamp::magFilter, gfxTexF::linear, true);
    }
    d->setRenderState(gfxRS::localViewer, 0);
    d->setRenderState(gfxRS::zEnable, 1);
    // With reference 2 and the greater test, pixels with alpha 0, 1 or 2 are dropped and do not
    // write depth either; 3 is the first value drawn.
    d->setRenderState(gfxRS::alphaTestEnable, 1);
    d->setRenderState(gfxRS::alphaRef, 2);
    d->setRenderState(gfxRS::alphaFunc, gfxCmp::greater);
    d->setRenderState(gfxRS::fogVertexMode, gfxFog::linear);
    d->setRenderState(gfxRS::fogTableMode, gfxFog::none);
    d->setRenderState(gfxRS::pointSpriteEnable, 1);
    d->setRenderState(gfxRS::pointScaleEnable, 0);
    d->setRenderState(gfxRS::pointSizeMin, bitsOf(0.0f));
    d->setRenderState(gfxRS::multisampleAntialias, 1);
    d->setRenderState(gfxRS::lighting, 0);
    // Leaves every texture stage empty and its slot at 0, so the next texture set counts as a
    // change and really reaches the device.
    for (int id : {1, 2, 3, 4, 5, 6, 22, 23, 8}) setState(id, 0, true);
}

// Sends the whole cache again, for a device that no longer has its settings. Force is needed
// because each value equals its own record. Addresses in the slots are followed here, so objects
// that are gone must have been forgotten before.
void simRendererState::reapplyAllStates() {
    for (int i = 0; i < stateCount; ++i)
        if (i != 21) setState(i, current[i], true);
    for (uint32_t stage = 0; stage < uint32_t(samplerStages); ++stage)
        for (uint32_t type = 0; type < uint32_t(samplerTypes); ++type)
            if (samplerKnown[stage][type]) setSamplerState(stage, type, samplers[stage][type], true);
    // Running last, the defaults win over what was just sent: textures are unbound again and the
    // minifying and magnifying filters of stages 0 to 4 return to linear, so callers must set
    // their own afterwards.
    setDefaultDeviceStates();
}
