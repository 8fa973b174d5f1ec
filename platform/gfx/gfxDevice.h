#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/gfxIndexBuffer.h"
#include "platform/gfx/gfxShaderProgram.h"
#include "platform/gfx/gfxSurface.h"
#include "platform/gfx/gfxTexture.h"
#include "platform/gfx/gfxTypes.h"
#include "platform/gfx/gfxVertexBuffer.h"
#include "platform/gfx/gfxVertexLayout.h"

// The rendering device the renderer calls: presentation and device loss, resources, render,
// sampler and texture-stage states, transforms, viewport, clip plane, light and material,
// vertex formats and drawing. This class keeps every state and validates every call; a
// backend derives from it and does the drawing (the OpenGL backend), or nothing at all (the
// recording backend, which lists every call in callLog for tests).
//
// Device loss is a state of the device: after a display-mode change, a window change that
// takes a full-screen device away, or simulateDeviceLoss, present answers gfxErrDeviceLost and
// testCooperativeLevel gfxErrDeviceNotReset until reset succeeds. A reset fails with
// gfxErrInvalidCall while any default-pool resource (or an extra reference to the back buffer
// or the depth-stencil surface) is alive, and restores every state to its default.
class gfxDevice {
public:
    virtual ~gfxDevice();
    gfxDevice(const gfxDevice&) = delete;
    gfxDevice& operator=(const gfxDevice&) = delete;

    // Presentation and loss.
    gfxResult testCooperativeLevel();
    gfxResult reset(gfxPresentParameters& parameters);
    void simulateDeviceLoss() { lossPending = true; }
    bool isLost() const { return lost; }
    const gfxPresentParameters& getPresentParameters() const { return presentParameters; }
    const gfxCaps& getCaps() const { return caps; }
    gfxResult beginScene();
    gfxResult endScene();
    bool isInScene() const { return inScene; }
    // The draw calls accepted since the device was made: callers compare two readings to learn
    // whether anything was drawn in between.
    uint64_t getDrawCount() const { return drawCount; }
    // Clears the current viewport of the render target and depth-stencil surface.
    gfxResult clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil);
    gfxResult present(const gfxRect* source, const gfxRect* destination);
    virtual gfxResult getRasterStatus(gfxRasterStatus& status);

    // Surfaces (each getter returns a new reference).
    virtual gfxResult getBackBuffer(uint32_t index, gfxSurface** out);
    gfxResult getRenderTarget(uint32_t index, gfxSurface** out);
    gfxResult setRenderTarget(uint32_t index, gfxSurface* surface);
    gfxResult getDepthStencilSurface(gfxSurface** out);
    gfxResult setDepthStencilSurface(gfxSurface* surface);
    gfxResult stretchRect(gfxSurface* source, const gfxRect* sourceRect, gfxSurface* destination,
                          const gfxRect* destinationRect, uint32_t filter);

    // Resources.
    gfxResult createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool, gfxVertexBuffer** out);
    gfxResult createIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool, gfxIndexBuffer** out);
    gfxResult createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                            uint32_t pool, gfxTexture** out);
    gfxResult createCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                                gfxTexture** out);
    gfxResult createRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                 uint32_t quality, bool lockable, gfxSurface** out);
    gfxResult createDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                        uint32_t quality, bool discard, gfxSurface** out);
    // A program of the application's own (see gfxShaderProgram); errors receives the
    // compiler's messages when it fails (gfxErrInvalidCall).
    gfxResult createShaderProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                  gfxShaderProgram** out, std::string* errors);
    // null returns to the fixed-function emulation.
    gfxResult setShaderProgram(gfxShaderProgram* program);
    gfxShaderProgram* getShaderProgram() const { return shaderProgram; }
    // Default-pool resources and extra references to the implicit surfaces still alive.
    int countResetBlockers() const;

    // States.
    gfxResult setRenderState(uint32_t state, uint32_t value);
    uint32_t getRenderState(uint32_t state) const;
    gfxResult setSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
    uint32_t getSamplerState(uint32_t sampler, uint32_t type) const;
    gfxResult setTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    uint32_t getTextureStageState(uint32_t stage, uint32_t type) const;
    gfxResult setTexture(uint32_t stage, gfxTexture* texture);
    gfxTexture* getTexture(uint32_t stage) const;
    gfxResult setTransform(uint32_t slot, const simMatrix& matrix);
    simMatrix getTransform(uint32_t slot) const;
    gfxResult setViewport(const gfxViewport& viewport);
    const gfxViewport& getViewport() const { return viewport; }
    // The size of what is drawn into now (the render target, else the back buffer): the area a
    // viewport must lie in.
    void renderAreaSize(uint32_t& width, uint32_t& height) const;
    gfxResult setClipPlane(uint32_t index, const float plane[4]);
    gfxResult setLight(uint32_t index, const gfxLight& light);
    gfxResult lightEnable(uint32_t index, bool enable);
    gfxResult setMaterial(const gfxMaterial& material);
    const gfxMaterial& getMaterial() const { return material; }
    gfxResult setFVF(uint32_t fvf);
    uint32_t getFVF() const { return fvf; }
    gfxResult setVertexDeclaration(const std::vector<gfxVertexElement>& elements);
    gfxResult setStreamSource(uint32_t stream, gfxVertexBuffer* buffer, uint32_t offset, uint32_t stride);
    gfxResult setIndices(gfxIndexBuffer* buffer);

    // The states a helper that draws on its own (a font) changes, captured and put back.
    struct stateSnapshot {
        uint32_t renderStates[gfxRS::count];
        uint32_t stageStates[2][gfxTSS::count];
        uint32_t samplerStates[gfxSamp::count];
        gfxTexture* texture0;
        uint32_t fvf;
        gfxVertexLayout layout;
        gfxVertexBuffer* streamBuffer;
        uint32_t streamOffset, streamStride;
    };
    void captureState(stateSnapshot& out) const;
    void restoreState(const stateSnapshot& saved);

    // Drawing.
    gfxResult drawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);
    gfxResult drawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                   uint32_t startIndex, uint32_t primitiveCount);
    gfxResult drawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride);

    // Every call as a line of text ("setRenderState 22 3"), when a log is attached.
    std::vector<std::string>* callLog = nullptr;
    // Called at every present before the frame is shown, while the back buffer holds it: what
    // reaches the screen, for the tests that look at it.
    std::function<void()> presentWatcher;
    size_t countCalls(const std::string& prefix) const;

    // For resources and backends.
    void _track(gfxResource* resource);
    void _untrack(gfxResource* resource);
    virtual gfxSurface* _newTextureSurface(gfxTexture* texture, uint32_t face, uint32_t level);
    // The surface's pixels as A8R8G8B8, top row first.
    virtual bool _readSurface(gfxSurface* surface, std::vector<uint8_t>& out);

protected:
    gfxDevice(const gfxCaps& caps, const gfxPresentParameters& parameters);
    // Creates the implicit surfaces and sets the default states; backends call it at the end
    // of their construction.
    void _initialise();
    // Frees every resource's device part while the backend can still do so.
    void _detachResources();

    // What a draw needs, resolved by the base.
    struct drawCall {
        uint32_t type = 0;
        uint32_t primitiveCount = 0;
        uint32_t vertexCount = 0;
        const gfxVertexLayout* layout = nullptr;
        gfxVertexBuffer* vertexBuffer = nullptr;  // null for user-pointer draws
        const void* userVertices = nullptr;
        uint32_t stride = 0;
        uint32_t firstVertexByte = 0;  // byte offset of vertex 0 of this draw
        bool indexed = false;
        uint32_t startIndex = 0;
        uint32_t minIndex = 0;
        uint32_t indexedVertexCount = 0;  // vertices from minIndex that the indices reach
    };

    // Backend hooks.
    virtual gfxResult _backendReset(gfxPresentParameters& parameters) { return gfxOk; }
    virtual void _backendClear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {}
    virtual gfxResult _backendPresent(const gfxRect* source, const gfxRect* destination) { return gfxOk; }
    virtual void _backendDraw(const drawCall& call) {}
    // The backend's own reasons for a lost device (a display-mode change, for instance).
    virtual bool _backendDetectLoss() { return false; }
    virtual void _backendStretch(gfxSurface* source, const gfxRect& sourceRect, gfxSurface* destination,
                                 const gfxRect& destinationRect, uint32_t filter) {}
    virtual gfxVertexBuffer* _newVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool);
    virtual gfxIndexBuffer* _newIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool);
    virtual gfxTexture* _newTexture(bool cube, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                    uint32_t format, uint32_t pool);
    virtual gfxSurface* _newSurface(gfxSurface::kind kind, uint32_t width, uint32_t height, uint32_t format,
                                    uint32_t multiSample);
    virtual bool _supportsFormat(uint32_t format, uint32_t usage) const;
    virtual gfxShaderProgram* _newShaderProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                                std::string& errors);

    void _record(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void _setDefaultStates();
    void _createImplicitSurfaces();
    void _releaseImplicitSurfaces();
    gfxResult _draw(drawCall& call);

    gfxCaps caps;
    gfxPresentParameters presentParameters;
    bool lost = false;
    bool lossPending = false;
    bool inScene = false;

    uint32_t renderStates[gfxRS::count] = {};
    uint32_t stageStates[8][gfxTSS::count] = {};
    uint32_t samplerStates[16][gfxSamp::count] = {};
    gfxTexture* textures[16] = {};
    simMatrix world, view, projection;
    simMatrix textureTransforms[8];
    gfxViewport viewport;
    float clipPlanes[6][4] = {};
    gfxLight light0;
    bool light0Enabled = false;
    gfxMaterial material;
    uint32_t fvf = 0;
    gfxVertexLayout layout;
    gfxVertexBuffer* streamBuffer = nullptr;
    uint32_t streamOffset = 0, streamStride = 0;
    gfxIndexBuffer* indexBuffer = nullptr;
    gfxShaderProgram* shaderProgram = nullptr;
    uint64_t stateVersion = 1;  // incremented by every state change: backends compare it
    uint64_t drawCount = 0;

    gfxSurface* backBufferSurface = nullptr;   // held by the device
    gfxSurface* depthSurface = nullptr;        // the automatic depth-stencil surface, held
    gfxSurface* renderTarget = nullptr;        // current target (referenced)
    gfxSurface* depthStencil = nullptr;        // current depth-stencil (referenced)

private:
    std::vector<gfxResource*> resources;
};
