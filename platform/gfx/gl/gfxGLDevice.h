#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gl/gfxGL.h"
#include "platform/gfx/gl/gfxGLShaderCache.h"

class platformWindow;
class gfxGLSurface;
class gfxGLShaderProgram;

// The OpenGL 3.3 core device. It draws into an offscreen back buffer (rows counted from the
// top, as the device model counts them) and copies it to the window on present. Depth runs
// from 0 to 1, pixel centres lie where the device model puts them, and the fixed-function
// states are emulated by programs from gfxGLShaderCache. States reach GL at the next draw.
class gfxGLDevice : public gfxDevice {
public:
    // Creates the GL context on the window; gfxErrNotAvailable when no context of at least the
    // required version can be had. A context made earlier with the same attributes as the
    // window (the interface's probe) is taken over when it can be made current on the window; the device
    // then owns it. When it cannot, it is deleted and a new context is made.
    static gfxResult create(platformWindow* window, const gfxCaps& caps, gfxPresentParameters& parameters,
                            int requiredMajor, int requiredMinor, gfxDevice** out, std::string& error,
                            void* takenContext = nullptr);
    // How many GL contexts this backend has made in this process.
    static int contextsMade();
    static void countContextMade();
    ~gfxGLDevice() override;

    void makeCurrent();
    // Binds the device's vertex array object unless it is bound already.
    void bindVertexArray();
    // Binds a buffer to the array or element target unless it is bound there already; the
    // element binding belongs to the vertex array object, which is bound first. Buffer code
    // binds through here so that the device's record of the bindings stays true.
    void bindBuffer(GLenum target, GLuint buffer);
    void invalidateTextureBindings();
    // A texture's level copy that was let go after its upload is kept for the next level that
    // needs a copy of about its size: the files loaded one after the other (the panorama's
    // faces, 4 MB each) are written into memory already in place instead of fresh pages. The
    // device keeps one, of at most spareCopyLimit bytes; `copy` is left empty.
    void keepSpareCopy(std::vector<uint8_t>& copy);
    // Makes `copy` size zero bytes, in the spare copy's memory when it fits.
    void zeroCopy(std::vector<uint8_t>& copy, size_t size);
    static constexpr size_t spareCopyLimit = 16u << 20;
    // Other code drew with GL on this context: nothing bound is assumed any more.
    void forgetGLState();
    void forgetBuffer(GLuint buffer);
    void forgetTexture(GLuint texture);
    void forgetRenderbuffer(GLuint renderbuffer);
    void forgetProgram(gfxGLShaderProgram* program) {
        if (userProgram == program) userProgram = nullptr;
    }
    size_t programCount() const { return shaders.size(); }
    const std::string& shaderError() const { return shaders.lastError(); }

    bool _readSurface(gfxSurface* surface, std::vector<uint8_t>& out) override;
    gfxSurface* _newTextureSurface(gfxTexture* texture, uint32_t face, uint32_t level) override;

protected:
    gfxResult _backendReset(gfxPresentParameters& parameters) override;
    void _backendClear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override;
    gfxResult _backendPresent(const gfxRect* source, const gfxRect* destination) override;
    void _backendDraw(const drawCall& call) override;
    bool _backendDetectLoss() override;
    void _backendStretch(gfxSurface* source, const gfxRect& sourceRect, gfxSurface* destination,
                         const gfxRect& destinationRect, uint32_t filter) override;
    gfxVertexBuffer* _newVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool) override;
    gfxIndexBuffer* _newIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool) override;
    gfxTexture* _newTexture(bool cube, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                            uint32_t format, uint32_t pool) override;
    gfxSurface* _newSurface(gfxSurface::kind kind, uint32_t width, uint32_t height, uint32_t format,
                            uint32_t multiSample) override;
    gfxShaderProgram* _newShaderProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                        std::string& errors) override;

private:
    gfxGLDevice(platformWindow* window, void* sdlWindow, void* context, const gfxCaps& caps,
                const gfxPresentParameters& parameters);
    struct framebuffer {
        GLuint colourTexture = 0, colourBuffer = 0, depthBuffer = 0;
        uint32_t face = 0, level = 0;
        GLuint name = 0;
    };
    GLuint _framebufferFor(gfxSurface* colour, gfxSurface* depth);
    bool _bindTarget();
    void _applyState();
    void _applyWindow(const gfxPresentParameters& parameters);
    void _readDesktopMode(uint32_t& width, uint32_t& height, uint32_t& rate);
    uint32_t _samplesFor(uint32_t multiSampleType, uint32_t quality) const;

    platformWindow* window = nullptr;
    void* sdlWindow = nullptr;
    void* context = nullptr;
    GLuint vertexArray = 0;
    // Vertices of dynamic buffers and user memory stream through one ring buffer: each draw
    // writes its vertices after the last ones (no waiting on earlier draws) and the ring's
    // storage is renewed only when it is full. A frame streams a few KiB (interface and effects),
    // so a small ring is renewed now and then while every page of its storage the driver has
    // written stays resident: 256 KiB instead of 4 MiB; a larger draw grows it.
    GLuint streamBuffer = 0;
    uint32_t streamSize = 256u << 10;
    uint32_t streamCursor = 0;
    // Writes vertices of the given stride to the ring and returns their byte offset there.
    uint32_t _stream(const void* data, uint32_t bytes, uint32_t stride);
    // Sampler objects, one per distinct set of sampler states: binding another object never
    // changes one that queued drawing still uses.
    struct samplerEntry {
        uint32_t key[9];
        GLuint name;
    };
    std::vector<samplerEntry> samplerCache;
    GLuint _samplerFor(const uint32_t* states, bool hasMips);
    GLuint resolveFramebuffer = 0, resolveBuffer = 0;
    uint32_t resolveWidth = 0, resolveHeight = 0;
    std::vector<framebuffer> framebuffers;
    std::vector<uint8_t> spareCopy;
    gfxGLShaderCache shaders;
    gfxGLShaderCache::program* program = nullptr;
    // The GL state as last set, so that only changes reach GL.
    struct glState {
        GLint viewport[4];
        float depthRange[2];
        GLenum depthFunc, cullFace, blendSrc, blendDst, blendEquation, polygonMode;
        uint32_t flags;  // depth test, depth mask, cull, blend, stencil, clip distance 0, multisample
        uint32_t colourMask;
        uint32_t stencil[12];
        GLuint texture2d[8], textureCube[8], sampler[8];
    };
    glState applied{};
    bool appliedValid = false;
    void _uniform(int id, int components, const float* values, bool matrix = false);
    uint64_t appliedVersion = 0;
    GLuint boundFramebuffer = 0;
    // The vertex array object's contents as last set, so that a draw sends only what differs
    // from the draw before: a run of draws of one vertex format from one buffer sends no
    // attribute calls at all (draws at other places in the buffer differ in their first vertex).
    // Unknown after other code drew with GL, after a reset, and for attributes whose buffer was
    // deleted (its name may come back for another buffer).
    static constexpr int attributeSlots = 13;  // position, normal, two colours, point size, 8 sets
    struct attributePointer {
        GLuint buffer = ~0u;  // ~0u: not known
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalised = GL_FALSE;
        GLsizei stride = 0;
        uintptr_t offset = 0;
        bool operator==(const attributePointer& o) const {
            return buffer == o.buffer && size == o.size && type == o.type && normalised == o.normalised &&
                   stride == o.stride && offset == o.offset;
        }
    };
    attributePointer attributes[attributeSlots];
    uint32_t enabledAttributes = 0;
    bool enabledKnown = false;
    bool vertexArrayBound = false;
    GLuint arrayBufferBound = ~0u, elementBufferBound = ~0u;  // ~0u: not known
    void _forgetVertexState();
    gfxGLShaderProgram* userProgram = nullptr;
    bool _useShaderProgram(gfxGLShaderProgram* program);
    uint32_t desktopWidth = 0, desktopHeight = 0, desktopRate = 0;
    int maxSamples = 1;
};
