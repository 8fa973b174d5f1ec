/*
 * Shows one texture from a list, stretched over the element's rectangle. update advances
 * frameIndex by elapsed time and draw picks that frame, falling back to a plain tinted rectangle
 * when the index has no frame. Attributes set from text fill the list and the timing, and script
 * functions can be attached to clicks and to the end of each draw.
 */
#include "engine/gui/simGuiImage.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/simInputEvent.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"

namespace {
simTexture* loadedTexture(const std::string& textureName) {
    // The cast gives null for a resource that is not a texture, so callers can store a null frame.
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(textureName, false)) : nullptr;
}
}  // namespace

simGuiImage::simGuiImage(const std::string& elementName, int px, int py, int w, int h, simTexture* texture)
    : simGuiElement(elementName, px, py, w, h) {
    if (texture) frames.push_back(texture);
}

void simGuiImage::setFrame(simTexture* texture, int index) {
    // With no frames yet, the index is ignored and the texture becomes frame 0. Otherwise an index
    // outside the list changes nothing.
    if (frames.empty()) {
        frames.push_back(texture);
        return;
    }
    if (index >= 0 && index < static_cast<int>(frames.size())) frames[index] = texture;
}

// The corners run clockwise from the top left, the order in which draw passes them. Values 0, 0,
// 0.5, 1 show the left half of the texture.
void simGuiImage::setTextureRect(float a, float b, float c, float d) {
    corners[0][0] = a; corners[0][1] = b;
    corners[1][0] = c; corners[1][1] = b;
    corners[2][0] = c; corners[2][1] = d;
    corners[3][0] = a; corners[3][1] = d;
}

void simGuiImage::onSkinChanged(simTexture* oldSkin, simTexture* newSkin) {
    // Without this test a null old skin would match frames whose texture is missing and fill them
    // with the new skin.
    if (!oldSkin) return;
    for (auto& f : frames)
        if (f == oldSkin) f = newSkin;
}

void simGuiImage::setAttribute(const std::string& attribute, const std::string& valueText) {
    simGuiElement::setAttribute(attribute, valueText);
    if (attribute == "onRenderFunction") renderFunction = valueText;
    else if (attribute == "image") setFrame(loadedTexture(valueText), 0);
    else if (attribute == "addFrame") frames.push_back(loadedTexture(valueText));
    else if (attribute == "frameInterval") {
        // Read as atof reads it; a value beyond a day either way is held to a day, NaN gives 0.
        double v = std::atof(valueText.c_str());
        if (std::isnan(v)) v = 0;
        frameInterval = v >= 86400000.0 ? 86400000 : (v > -86400000.0 ? static_cast<int>(v) : -86400000);
    }
}

void simGuiImage::update() {
    updateDeltaTime();
    frameTime += static_cast<float>(deltaTime);
    // Moves one frame at most per update and starts again from zero. With an interval of 1000 and
    // steps of 400, the frame changes on the third update, at 1200. An interval of zero or less
    // changes it on every update.
    if (static_cast<float>(frameInterval) <= frameTime) {
        frameIndex++;
        frameTime = 0;
        if (frames.empty() || frameIndex >= static_cast<int>(frames.size())) frameIndex = 0;
    }
}

void simGuiImage::handleInputEvent(const simInputEvent& event) {
    // These tests precede the base handler, so a hidden, disabled, queued or newly created image
    // does not pass the event on to it.
    if (!visible || !enabled || inputTaken() || queued || ageClock.getElapsed() < 250) return;
    simGuiElement::handleInputEvent(event);
    if (millisecondsSinceCreation() > 250 && event.type == simInputEvent::mouseButton && event.button == 0 &&
        event.buttonState == 2 && isMouseOver() && !clickFunction.empty())
        callFunctionString(clickFunction, true);
}

void simGuiImage::draw() {
    if (!visible) return;
    updateState();
    simRenderer* renderer = (g_graphics && g_graphics->renderer) ? g_graphics->renderer : nullptr;
    if (renderer) {
        const uint32_t argb = guiColour(static_cast<int>(getAlpha() * 255), colour);
        const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
        const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
        simRendererState* st = renderer->state;
        if (st) st->setTextureFiltering(0, gfxTexF::linear);
        if (frameIndex >= 0 && frameIndex < static_cast<int>(frames.size())) {
            renderer->drawQuad(simVector2(X, Y), simVector2(X + W, Y), simVector2(X + W, Y + H), simVector2(X, Y + H),
                               argb, frames[frameIndex], simVector2(corners[0][0], corners[0][1]),
                               simVector2(corners[1][0], corners[1][1]), simVector2(corners[2][0], corners[2][1]),
                               simVector2(corners[3][0], corners[3][1]));
        } else {
            renderer->drawRectangle(simVector2(X, Y), simVector2(X + W, Y + H), argb, nullptr);
        }
        // Returns to point filtering, which the manager's render pass sets for its elements.
        if (st) st->setTextureFiltering(0, gfxTexF::point);
    }
    // Runs after the picture so that the function can draw over it, and runs even when there is no
    // renderer.
    if (!renderFunction.empty()) callFunctionString(renderFunction, true);
}
