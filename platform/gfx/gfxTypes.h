/*
 * Supplies the numbers and plain records that the gfx classes pass to one another, from result
 * codes and state constants to lights, materials and vertex elements. The constants are unscoped
 * uint32_t enums inside namespaces: they convert to uint32_t without a cast and can be or-ed as
 * flags, while names such as none or zero can recur without clashing. Record members have
 * defaults, so a freshly declared record is in a defined state. The inline functions at the end
 * pack and unpack ARGB colour words.
 */
#pragma once
#include <cstdint>
#include <string>

#include "platform/gfx/math/simMatrix.h"

// Constants and records of the device layer. The numeric values are those the engine's
// state tables are written in (render-state, stage, sampler, format and flag numbers of the
// Direct3D 9 model), so a value read from a table passes through unchanged.

// Results of device operations.
enum gfxResult : int32_t {
    // Success is 0, so a result used as a truth value reads backwards; compare it with gfxOk.
    gfxOk = 0,
    gfxErrDeviceLost = 1,       // presentation failed: the device must be reset
    gfxErrDeviceNotReset = 2,   // the device is lost and can be reset now
    gfxErrInvalidCall = 3,
    gfxErrNotAvailable = 4,
    gfxErrOutOfVideoMemory = 5,
    gfxErrDriverInternal = 6,
    gfxErrWasStillDrawing = 7,
    gfxErrInvalidData = 8,      // an image file's bytes could not be read
};
// The symbolic name of a result ("D3D_OK", "D3DERR_DEVICELOST", ...), as the renderer logs it.
const char* gfxResultName(gfxResult result);

namespace gfxRS {  // render states
enum : uint32_t {
    zEnable = 7, fillMode = 8, shadeMode = 9, zWriteEnable = 14, alphaTestEnable = 15, lastPixel = 16,
    srcBlend = 19, destBlend = 20, cullMode = 22, zFunc = 23, alphaRef = 24, alphaFunc = 25,
    ditherEnable = 26, alphaBlendEnable = 27, fogEnable = 28, specularEnable = 29, fogColor = 34,
    fogTableMode = 35, fogStart = 36, fogEnd = 37, fogDensity = 38, rangeFogEnable = 48,
    stencilEnable = 52, stencilFail = 53, stencilZFail = 54, stencilPass = 55, stencilFunc = 56,
    stencilRef = 57, stencilMask = 58, stencilWriteMask = 59, textureFactor = 60, clipping = 136,
    lighting = 137, ambient = 139, fogVertexMode = 140, colorVertex = 141, localViewer = 142,
    normalizeNormals = 143, diffuseMaterialSource = 145, specularMaterialSource = 146,
    ambientMaterialSource = 147, emissiveMaterialSource = 148, clipPlaneEnable = 152, pointSize = 154,
    pointSizeMin = 155, pointSpriteEnable = 156, pointScaleEnable = 157, multisampleAntialias = 161,
    pointSizeMax = 166, colorWriteEnable = 168, blendOp = 171, twoSidedStencilMode = 185,
    ccwStencilFail = 186, ccwStencilZFail = 187, ccwStencilPass = 188, ccwStencilFunc = 189,
    // State numbers are sparse. Here, as in gfxTSS and gfxSamp, count is larger than every number
    // listed, so an array of count entries can be indexed by the state number itself.
    depthBias = 195, count = 210
};
}
namespace gfxTSS {  // texture-stage states
enum : uint32_t {
    colorOp = 1, colorArg1 = 2, colorArg2 = 3, alphaOp = 4, alphaArg1 = 5, alphaArg2 = 6,
    texCoordIndex = 11, textureTransformFlags = 24, colorArg0 = 26, alphaArg0 = 27, resultArg = 28,
    count = 33
};
}
namespace gfxSamp {  // sampler states
enum : uint32_t {
    addressU = 1, addressV = 2, addressW = 3, borderColor = 4, magFilter = 5, minFilter = 6,
    mipFilter = 7, mipMapLodBias = 8, maxMipLevel = 9, maxAnisotropy = 10, count = 14
};
}
namespace gfxTop {  // texture-stage operations
enum : uint32_t {
    disable = 1, selectArg1 = 2, selectArg2 = 3, modulate = 4, modulate2x = 5, modulate4x = 6, add = 7,
    addSigned = 8, addSigned2x = 9, subtract = 10, addSmooth = 11, blendDiffuseAlpha = 12,
    blendTextureAlpha = 13, blendFactorAlpha = 14, blendTextureAlphaPM = 15, blendCurrentAlpha = 16,
    // multiplyAdd and lerp take three inputs; the third comes from colorArg0 or alphaArg0.
    dotProduct3 = 24, multiplyAdd = 25, lerp = 26
};
}
namespace gfxTA {  // texture-stage arguments
enum : uint32_t {
    // The low four bits choose the source and the higher ones modify it: 0x12 is texture (2) with
    // complement (0x10), meaning one minus the texture's value. Mask with selectMask before
    // comparing sources.
    diffuse = 0, current = 1, texture = 2, tFactor = 3, specular = 4, temp = 5, constant = 6,
    selectMask = 0x0f, complement = 0x10, alphaReplicate = 0x20
};
}
namespace gfxTexF {
enum : uint32_t { none = 0, point = 1, linear = 2, anisotropic = 3 };
}
namespace gfxTAddr {
enum : uint32_t { wrap = 1, mirror = 2, clamp = 3, border = 4, mirrorOnce = 5 };
}
namespace gfxCmp {
enum : uint32_t { never = 1, less = 2, equal = 3, lessEqual = 4, greater = 5, notEqual = 6, greaterEqual = 7, always = 8 };
}
namespace gfxBlend {
enum : uint32_t {
    zero = 1, one = 2, srcColor = 3, invSrcColor = 4, srcAlpha = 5, invSrcAlpha = 6, destAlpha = 7,
    invDestAlpha = 8, destColor = 9, invDestColor = 10, srcAlphaSat = 11, blendFactor = 14, invBlendFactor = 15
};
}
namespace gfxBlendOp {
enum : uint32_t { add = 1, subtract = 2, revSubtract = 3, min = 4, max = 5 };
}
namespace gfxCull {
// The value names the winding that is dropped, not the one that is drawn.
enum : uint32_t { none = 1, cw = 2, ccw = 3 };
}
namespace gfxStencilOp {
// The Sat forms stop at the ends of the stencil range; incr and decr wrap around.
enum : uint32_t { keep = 1, zero = 2, replace = 3, incrSat = 4, decrSat = 5, invert = 6, incr = 7, decr = 8 };
}
namespace gfxShade {
enum : uint32_t { flat = 1, gouraud = 2 };
}
namespace gfxFill {
enum : uint32_t { point = 1, wireframe = 2, solid = 3 };
}
namespace gfxFog {
enum : uint32_t { none = 0, exp = 1, exp2 = 2, linear = 3 };
}
namespace gfxMcs {  // material colour sources
// color1 is the vertex's diffuse colour and color2 its specular colour.
enum : uint32_t { material = 0, color1 = 1, color2 = 2 };
}
namespace gfxTS {  // transform slots
// Texture transforms take consecutive slots from texture0, so stage 2 uses slot 18.
enum : uint32_t { view = 2, projection = 3, texture0 = 16, world = 256 };
}
namespace gfxPT {  // primitive types
enum : uint32_t { pointList = 1, lineList = 2, lineStrip = 3, triangleList = 4, triangleStrip = 5, triangleFan = 6 };
}
namespace gfxLock {
// These are combinable bits. None of them is bit 0, which gfxTexture relies on when it uses that
// bit to mark a level as locked.
enum : uint32_t { readOnly = 0x10, discard = 0x2000, noOverwrite = 0x1000, noSysLock = 0x800, noDirtyUpdate = 0x8000 };
}
namespace gfxUsage {
enum : uint32_t {
    renderTarget = 0x1, depthStencil = 0x2, writeOnly = 0x8, softwareProcessing = 0x10, dynamic = 0x200,
    autoGenMipmap = 0x400
};
}
namespace gfxPool {
enum : uint32_t { defaultPool = 0, managed = 1, systemMem = 2, scratch = 3 };
}
namespace gfxClear {
enum : uint32_t { target = 1, zBuffer = 2, stencil = 4 };
}
namespace gfxFvf {  // flexible vertex format bits
enum : uint32_t {
    // The position entries are codes, not independent bits: xyzb1 (0x006) contains the bits of
    // both xyz and xyzrhw. Mask with positionMask and compare for equality; testing a single bit
    // would mistake one kind for another.
    xyz = 0x002, xyzrhw = 0x004, xyzb1 = 0x006, xyzb2 = 0x008, xyzb3 = 0x00a, xyzb4 = 0x00c, xyzb5 = 0x00e,
    xyzw = 0x4002, positionMask = 0x400e, normal = 0x010, pSize = 0x020, diffuse = 0x040, specular = 0x080,
    // The texture coordinate count is a number in bits 8 to 11, so tex3 (0x300) means three sets
    // and not tex1 together with tex2.
    texCountMask = 0xf00, texCountShift = 8, tex1 = 0x100, tex2 = 0x200, tex3 = 0x300, tex4 = 0x400
};
}
namespace gfxFmt {
enum : uint32_t {
    unknown = 0, r8g8b8 = 20, a8r8g8b8 = 21, x8r8g8b8 = 22, r5g6b5 = 23, x1r5g5b5 = 24, a1r5g5b5 = 25,
    a4r4g4b4 = 26, a8 = 28, a8b8g8r8 = 32, l8 = 50, a8l8 = 51, d16 = 80, d24s8 = 75, d24x8 = 77, d32 = 71,
    index16 = 101, index32 = 102, a16b16g16r16f = 113, r32f = 114,
    // The compressed formats are four-character codes with the first letter in the lowest byte:
    // 0x44, 0x58, 0x54, 0x31 spell DXT1.
    dxt1 = 0x31545844, dxt3 = 0x33545844, dxt5 = 0x35545844
};
}
namespace gfxMultisample {
enum : uint32_t { none = 0, nonMaskable = 1 };
}
namespace gfxSwap {
enum : uint32_t { discard = 1, flip = 2, copy = 3 };
}
namespace gfxPresentInterval {
enum : uint32_t { defaultInterval = 0, one = 1, immediate = 0x80000000u };
}
namespace gfxPresentFlag {
enum : uint32_t { discardDepthStencil = 2 };
}
namespace gfxCreate {  // device behaviour flags
enum : uint32_t { softwareVertexProcessing = 0x20, hardwareVertexProcessing = 0x40 };
}
namespace gfxLightType {
enum : uint32_t { point = 1, spot = 2, directional = 3 };
}
namespace gfxCubeFace {
// The values are in the order of gfxTexture's face indices, so they can be passed as its face
// argument.
enum : uint32_t { positiveX = 0, negativeX = 1, positiveY = 2, negativeY = 3, positiveZ = 4, negativeZ = 5 };
}

// The right and bottom edges are exclusive: a whole 64x32 level is {0, 0, 64, 32}.
// gfxTexture::lockRect refuses rectangles that are empty or inverted.
struct gfxRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// When only part of a level is locked, bits points at the rectangle's first pixel or block, but
// pitch is still that of the full level. Step from row to row by pitch, never by the rectangle's
// own width.
struct gfxLockedRect {
    int32_t pitch = 0;  // bytes per row (per row of 4x4 blocks for compressed formats)
    void* bits = nullptr;
};

struct gfxDisplayMode {
    uint32_t width = 0, height = 0, refreshRate = 0, format = gfxFmt::x8r8g8b8;
};

struct gfxAdapterIdentifier {
    std::string driver, description, deviceName;
};

struct gfxRasterStatus {
    bool inVBlank = false;
    uint32_t scanLine = 0;
};

// What the device can do, as the renderer reads it at start-up.
struct gfxCaps {
    // Everything starts as false or zero, so a capability that is not filled in reads as absent.
    bool hardwareTransformAndLight = false;
    uint32_t maxActiveLights = 0;
    bool mipmaps = false;
    bool autoGenMipmaps = false;
    bool twoSidedStencil = false;
    uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
    uint32_t vertexShaderMajor = 0, vertexShaderMinor = 0;
    uint32_t pixelShaderMajor = 0, pixelShaderMinor = 0;
    uint32_t maxSimultaneousTextures = 0;
    uint32_t maxUserClipPlanes = 0;
};

struct gfxPresentParameters {
    uint32_t backBufferWidth = 0, backBufferHeight = 0;
    uint32_t backBufferFormat = gfxFmt::unknown;
    uint32_t backBufferCount = 0;
    uint32_t multiSampleType = gfxMultisample::none;
    uint32_t multiSampleQuality = 0;
    uint32_t swapEffect = 0;
    // A bare pointer: copying or destroying this record does not affect the window's lifetime.
    void* deviceWindow = nullptr;  // the platform window (platformWindow*)
    bool windowed = false;
    bool enableAutoDepthStencil = false;
    uint32_t autoDepthStencilFormat = gfxFmt::unknown;
    uint32_t flags = 0;
    uint32_t fullscreenRefreshRate = 0;
    uint32_t presentationInterval = 0;
};

// The depth range defaults to the full 0 to 1, but the size defaults to zero and has to be set.
struct gfxViewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

struct gfxColourValue {
    float r = 0, g = 0, b = 0, a = 0;
};

// The defaults describe a directional light shining along +z. Point and spot lights need more:
// their brightness is divided by attenuation0 + attenuation1 * d + attenuation2 * d * d, which is
// zero while all three factors are.
struct gfxLight {
    uint32_t type = gfxLightType::directional;
    gfxColourValue diffuse, specular, ambient;
    simVector3 position;
    simVector3 direction{0, 0, 1};
    float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0, theta = 0, phi = 0;
};

struct gfxMaterial {
    gfxColourValue diffuse, ambient, specular, emissive;
    float power = 0;
};

// One element of a vertex declaration: stream 0 only.
struct gfxVertexElement {
    // The fields below hold raw bytes instead of these enums, so a declaration can carry numbers
    // not listed here. gfxVertexLayout::fromDeclaration skips elements of an unknown type and lets
    // an unknown usage affect only the stride.
    enum usageType : uint8_t { position = 0, normal = 3, texCoord = 5, positionT = 9, color = 10, pSize = 4 };
    enum dataType : uint8_t { float1 = 0, float2 = 1, float3 = 2, float4 = 3, d3dColor = 4, ubyte4 = 5 };
    uint16_t offset = 0;
    uint8_t type = float3;
    uint8_t usage = position;
    uint8_t usageIndex = 0;
};

// The ARGB word of four 0..255 components.
inline uint32_t gfxColorARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    // The masks stop an oversized component from spilling into its neighbour; they wrap and do not
    // saturate, so 256 becomes 0. Components 255, 128, 0, 0 give 0xff800000.
    return ((a & 0xff) << 24) | ((r & 0xff) << 16) | ((g & 0xff) << 8) | (b & 0xff);
}
// Alpha is the top byte of the word but the last member of the record, hence the order here.
// 0xff800000 gives r = 128/255, about 0.502, g = b = 0 and a = 1.
inline gfxColourValue gfxColourFromARGB(uint32_t c) {
    return {((c >> 16) & 0xff) / 255.0f, ((c >> 8) & 0xff) / 255.0f, (c & 0xff) / 255.0f, ((c >> 24) & 0xff) / 255.0f};
}
