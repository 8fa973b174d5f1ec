/*
 * Stateless translation from the device's 32-bit state values to what GL calls accept. Each switch
 * gives a value it doesn't list a usable default, so callers get a valid constant without checking
 * for errors. The two decoders at the end unpack states that carry a float or a colour in the same
 * 32-bit slots.
 */
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/gfx/gfxTypes.h"
#include "platform/gfx/gl/gfxGL.h"

// The device's state values as OpenGL takes them: comparisons, blend factors and equations,
// stencil operations, primitive types, texture addressing, and the packed floats and colours
// of the state tables.
namespace gfxGLEnums {

// Anything unlisted becomes GL_ALWAYS, which lets every fragment through.
inline GLenum compareOf(uint32_t c) {
    switch (c) {
        case gfxCmp::never: return GL_NEVER;
        case gfxCmp::less: return GL_LESS;
        case gfxCmp::equal: return GL_EQUAL;
        case gfxCmp::lessEqual: return GL_LEQUAL;
        case gfxCmp::greater: return GL_GREATER;
        case gfxCmp::notEqual: return GL_NOTEQUAL;
        case gfxCmp::greaterEqual: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

// The two blendFactor cases read the constant set with glBlendColor; choosing them here doesn't
// set that colour.
inline GLenum blendOf(uint32_t b) {
    switch (b) {
        case gfxBlend::zero: return GL_ZERO;
        case gfxBlend::one: return GL_ONE;
        case gfxBlend::srcColor: return GL_SRC_COLOR;
        case gfxBlend::invSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case gfxBlend::srcAlpha: return GL_SRC_ALPHA;
        case gfxBlend::invSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case gfxBlend::destAlpha: return GL_DST_ALPHA;
        case gfxBlend::invDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case gfxBlend::destColor: return GL_DST_COLOR;
        case gfxBlend::invDestColor: return GL_ONE_MINUS_DST_COLOR;
        case gfxBlend::srcAlphaSat: return GL_SRC_ALPHA_SATURATE;
        case gfxBlend::blendFactor: return GL_CONSTANT_COLOR;
        case gfxBlend::invBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return GL_ONE;
    }
}

// Subtract is source minus target and revSubtract target minus source. With min and max GL ignores
// the blend factors.
inline GLenum blendEquationOf(uint32_t op) {
    switch (op) {
        case gfxBlendOp::subtract: return GL_FUNC_SUBTRACT;
        case gfxBlendOp::revSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case gfxBlendOp::min: return GL_MIN;
        case gfxBlendOp::max: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

// The plain GL names are the saturating ones: in an 8-bit stencil, GL_INCR holds 255 at 255, while
// GL_INCR_WRAP takes it to 0.
inline GLenum stencilOpOf(uint32_t op) {
    switch (op) {
        case gfxStencilOp::zero: return GL_ZERO;
        case gfxStencilOp::replace: return GL_REPLACE;
        case gfxStencilOp::incrSat: return GL_INCR;
        case gfxStencilOp::decrSat: return GL_DECR;
        case gfxStencilOp::invert: return GL_INVERT;
        case gfxStencilOp::incr: return GL_INCR_WRAP;
        case gfxStencilOp::decr: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

inline GLenum primitiveOf(uint32_t t) {
    switch (t) {
        case gfxPT::pointList: return GL_POINTS;
        case gfxPT::lineList: return GL_LINES;
        case gfxPT::lineStrip: return GL_LINE_STRIP;
        case gfxPT::triangleStrip: return GL_TRIANGLE_STRIP;
        case gfxPT::triangleFan: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

// Clamp uses the edge texels, so the sampler's border colour shows only with the border mode.
inline GLint addressOf(uint32_t a) {
    switch (a) {
        case gfxTAddr::mirror: return GL_MIRRORED_REPEAT;
        case gfxTAddr::clamp: return GL_CLAMP_TO_EDGE;
        case gfxTAddr::border: return GL_CLAMP_TO_BORDER;
        case gfxTAddr::mirrorOnce: return GL_MIRRORED_REPEAT;
        default: return GL_REPEAT;
    }
}

// Reinterprets the bits and doesn't convert the number: 0x3f800000 gives 1.0. memcpy does this
// without breaking C++ aliasing rules.
inline float floatOf(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Alpha is the top byte but goes last in the output: 0x80ff4000 gives red 1.0, green 0.251, blue 0
// and alpha 0.502.
inline void colourOf(uint32_t argb, float out[4]) {
    out[0] = ((argb >> 16) & 0xff) / 255.0f;
    out[1] = ((argb >> 8) & 0xff) / 255.0f;
    out[2] = (argb & 0xff) / 255.0f;
    out[3] = ((argb >> 24) & 0xff) / 255.0f;
}

}  // namespace gfxGLEnums
