#pragma once
#include <cstdint>

#include "engine/render/simRenderBindings.h"
#include "platform/gfx/math/simMatrix.h"

class simRenderer;
class simRendererStateBlock;
class simVertexBuffer;

// Engine state ids: every drawing state goes through the state cache under one of these.
enum simRenderStateId : int {
    simRenderState_texture0 = 1,
    simRenderState_texture1 = 2,
    simRenderState_texture2 = 3,
    simRenderState_texture3 = 4,
    simRenderState_texture4 = 5,
    simRenderState_texture5 = 6,
    simRenderState_vertexBuffer = 7,
    simRenderState_shaderEffect = 8,
    simRenderState_depthWrite = 9,
    simRenderState_depthFunction = 10,
    simRenderState_lighting = 11,
    simRenderState_material = 12,
    simRenderState_backfaceCullMode = 13,
    simRenderState_blendMode = 14,
    simRenderState_viewMatrix = 15,
    simRenderState_stencilMode = 16,
    simRenderState_fogEnable = 17,
    simRenderState_mipFilter = 18,
    simRenderState_textureFactorMode = 19,
    simRenderState_textureFactorAlpha = 20,
    simRenderState_environmentMap = 22,
    simRenderState_shadowMap = 23,
    simRenderState_alphaBlend = 24,
    simRenderState_multisampleAntialias = 25,
    simRenderState_viewportCamera = 26,
    simRenderState_shadeMode = 27,
    simRenderState_clipping = 28,
    simRenderState_clearColour = 29,
    simRenderState_clipPlaneEnable = 30,
    simRenderState_clipPlane = 31,
    simRenderState_fogColour = 32,
    simRenderState_textureAddressU = 33,
    simRenderState_textureAddressV = 34,
    simRenderState_ambientColour = 36,
    simRenderState_all = 38,
};

// Transform indices of simRenderer::setTransform; 3 and 4 are the derived products.
enum simTransformIndex : int {
    simTransform_projection = 0,
    simTransform_world = 1,
    simTransform_view = 2,
    simTransform_worldView = 3,
    simTransform_worldViewProjection = 4,
};

// The render-state cache: the current value of every state id, sent to the device only when
// it changes; save and restore of single ids or all of them; the full re-send after a device
// reset; and the three transforms with their products.
class simRendererState {
public:
    static const int stateCount = 39;

    explicit simRendererState(simRenderer* renderer);
    virtual ~simRendererState();

    // value: a flag, mode, enumeration value or colour word, or an object's address.
    void setState(int id, uintptr_t value, bool force = false);
    void setState(int id, int value, bool force = false) { setState(id, static_cast<uintptr_t>(static_cast<uint32_t>(value)), force); }
    void setState(int id, unsigned value, bool force = false) { setState(id, static_cast<uintptr_t>(value), force); }
    void setState(int id, const simTextureBinding* texture, bool force = false);
    void setState(int id, const simVertexBuffer* buffer, bool force = false);
    void setState(int id, const simMaterialBinding* material, bool force = false);
    void setState(int id, const simCameraBinding* camera, bool force = false);
    void setState(int id, const simShaderEffectBinding* effect, bool force = false);
    void setState(int id, const float* clipPlane, bool force = false);
    uintptr_t getState(int id) const { return (id >= 0 && id < stateCount) ? current[id] : 0; }
    void saveState(int id);
    void restoreState(int id);
    void setFogRange(float start, float end);
    // A sampler state of a texture stage (a gfxSamp type and its value), sent to the device only
    // when it changes. Every sampler change of the engine and the application goes through here
    // (stage 0's addressing as the state ids 33 and 34), so that the cache holds what the
    // device holds and a request is never dropped as unchanged while the device differs.
    void setSamplerState(uint32_t stage, uint32_t type, uint32_t value, bool force = false);
    // Magnification and minification filtering of a stage (gfxTexF point or linear).
    void setTextureFiltering(uint32_t stage, uint32_t filter);
    void setDefaultDeviceStates();
    void reapplyAllStates();
    // A buffer being deleted: any cached reference to it is cleared.
    void forget(const void* object);

    bool deviceValid = true;
    simRenderer* renderer = nullptr;
    uintptr_t current[stateCount] = {};
    uintptr_t saved[stateCount] = {};
    float fogStart = 0, fogEnd = 0;
    // The innermost open state block (simRendererStateBlock), each linked to the one outside it.
    simRendererStateBlock* openBlocks = nullptr;
    simMatrix transforms[5];

private:
    static const int samplerStages = 8, samplerTypes = 14;
    uint32_t samplers[samplerStages][samplerTypes] = {};
    bool samplerKnown[samplerStages][samplerTypes] = {};

    void _applyTexture(int stage, uintptr_t value);
    void _applyStencilMode(uintptr_t mode);
    void _applyTextureFactorMode(uintptr_t mode);
};
