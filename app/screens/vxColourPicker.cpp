/*
 * Runs a modal colour dialog from its creation to its own deletion. The constructor registers the
 * picker, finds the hue, saturation and darkness nearest the given colour and builds the controls,
 * whose script callbacks lead back to a live picker through a data pointer. Mouse drags change
 * those three values and the colour is worked out again from them; the draw methods read the same
 * values to paint the pictures and place the marks. Finishing and cancelling both go through one
 * closing step that ends input and drawing and destroys the picker's collection, and deletion
 * comes last.
 */
#include "app/screens/vxColourPicker.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptArguments.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiSlider.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simGuiQuad.h"
#include "engine/render/simRenderer.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxTexture.h"
#include "platform/gfx/gfxTypes.h"

namespace {

// Each picker takes the next number, starting at 1, so an id kept by a script does not come to
// mean a later picker.
int nextPickerId = 1;
// The pickers alive, by their id: a script callback names its picker by the id only.
std::map<int, vxColourPicker*>& livePickers() {
    static std::map<int, vxColourPicker*> pickers;
    return pickers;
}

// Cuts the fraction off first and limits the result afterwards: 127.9 gives 127, -3.2 gives 0 and
// 300 gives 255.
int component(float value) { return std::clamp(static_cast<int>(value), 0, 255); }

// simColour::set takes the alpha first; this wrapper lets the callers write red, green, blue,
// alpha.
simColour rgba(int r, int g, int b, int a) {
    simColour c;
    c.set(a, r, g, b);
    return c;
}

const simTextureBinding* binding(const simTexture* t) { return t; }

// The picker of the calling element (its data pointer 0), when it is one that is alive.
vxColourPicker* callerPicker(lua_State* L) {
    // The first script argument is the name of the calling element.
    simScriptArguments args(L);
    if (!g_guiManager) return nullptr;
    simGuiElement* e = g_guiManager->getElement(args.getString(0));
    auto* picker = e ? static_cast<vxColourPicker*>(e->getDataPointer(0)) : nullptr;
    if (!picker) return nullptr;
    // The pointer is only compared with the registered ones and not followed, so an element that
    // still carries a picker already gone yields null here.
    for (const auto& live : livePickers())
        if (live.second == picker) return picker;
    return nullptr;
}

int renderFunction(lua_State* L) {
    if (vxColourPicker* p = callerPicker(L)) p->render();
    return 0;
}
int cancelFunction(lua_State* L) {
    if (vxColourPicker* p = callerPicker(L)) p->cancel();
    return 0;
}
int finishedFunction(lua_State* L) {
    if (vxColourPicker* p = callerPicker(L)) p->finish();
    return 0;
}
// Turns the slider's percentage into an alpha from 0 to 255, so 50 gives 127. The value is read
// from the slider itself; the script arguments serve only to find the picker.
int opacityFunction(lua_State* L) {
    vxColourPicker* p = callerPicker(L);
    simGuiElement* slider = g_guiManager ? g_guiManager->getElement("vxColourPicker_opacitySlider") : nullptr;
    if (p && slider) p->colour.alpha = static_cast<int>(slider->getValue() * 2.55f);
    return 0;
}

struct rect {
    float x, y, w, h;
};
rect rectOf(simGuiElement* e) {
    return {float(e->getX()), float(e->getY()), float(e->getWidth()), float(e->getHeight())};
}
// Both edges count as inside, so a point exactly at x + width is accepted; the swatch lookup has
// to limit its indices for that reason. A null element contains no point.
bool inside(simGuiElement* e, int x, int y) {
    return e && x >= e->getX() && x <= e->getX() + e->getWidth() && y >= e->getY() && y <= e->getY() + e->getHeight();
}

}  // namespace

vxColourPicker::vxColourPicker(const simColour& initial) : simSafeDeleteObject("vxColourPicker") {
    id = nextPickerId++;
    // Registered before any control exists, because the callbacks accept only pickers found in
    // this map.
    livePickers()[id] = this;
    if (g_resources) {
        // The picker's collection stays current while the picture and the controls are made;
        // close() later destroys it by this name.
        g_resources->setCurrentCollection("vxColourPicker");
        if (g_resources->loadResource(g_zarnApplication, "GUI/graphics", "opacitySquares.bmp", "noMipmaps | noCompression", true, true, 0))
            squares = dynamic_cast<simTexture*>(g_resources->getResource("opacitySquares.bmp", false));
    }
    hue = 0;
    saturation = 1;
    darkness = 0;
    hueColour = rgba(255, 0, 0, 255);
    // The given colour is kept exactly, alpha included. matchColour only looks for the strip and
    // field positions nearest to it and replaces the four start values above, so finishing without
    // a change returns the very colour that came in.
    colour = initial;
    matchColour();
    if (g_zarnOptions)
        for (int i = 0; i < 40; ++i) swatches[i] = g_zarnOptions->savedColours[i];
    if (!g_guiManager) return;
    auto* dialog = new simGuiDialogBox("vxColourPickerDialog", 0, 0, 325, 320, "Colour Selector", "centre", nullptr);
    // The dialog is the current form while its controls are created, and the form is cleared again
    // after the last one.
    g_guiManager->currentDialogForm = dialog;
    dialog->addDialogButton(simGuiDialogBox::exitButton, "vxColourPicker_onCancel");
    dialog->setModal(true);
    // The exit button carries the picker like the dialog's own buttons, so that it cancels.
    if (simGuiElement* exitButton = g_guiManager->getElement("vxColourPickerDialog_button_exit"))
        exitButton->setDataPointer(0, this);
    // These images have no picture of their own and mark out areas. The draw methods read their
    // position and size, and so do the hit tests for the strip, the field and the swatches, so
    // moving an image moves both together.
    new simGuiImage("vxColourPicker_preview", 215, 35, 100, 30, nullptr);
    new simGuiImage("vxColourPicker_main", 10, 35, 200, 200, nullptr);
    new simGuiImage("vxColourPicker_strip", 10, 248, 200, 20, nullptr);
    new simGuiImage("vxColourPicker_swatches", 215, 70, 100, 180, nullptr);
    new simGuiLabel("vxColourPicker_opacityLabel", 15, 277, 190, 20, "", "Opacity", "centre");
    auto* slider = new simGuiSlider("vxColourPicker_opacitySlider", 15, 288, 190, 20, "vxColourPicker_onOpacityChanged");
    slider->setAttribute("showCurrentValue", "1");
    slider->setAttribute("unitsText", "%");
    // The inverse of the conversion in opacityFunction: an alpha of 255 shows as 100 percent, 51
    // as 20.
    slider->setValue(colour.alpha / 255.0f * 100.0f);
    slider->setDataPointer(0, this);
    // An image without size whose purpose is to carry the render function; its data pointer leads
    // the callback to this picker.
    auto* image = new simGuiImage("vxColourPicker_image", 0, 0, 0, 0, nullptr);
    image->setRenderFunction("vxColourPicker_render");
    image->setDataPointer(0, this);
    auto* finished = new simGuiButton("vxColourPicker_onFinished", 215, 258, 100, 22, "Finished", "vxColourPicker_onFinished");
    finished->setDataPointer(0, this);
    auto* cancelButton = new simGuiButton("vxColourPicker_onCancel", 215, 283, 100, 22, "Cancel", "vxColourPicker_onCancel");
    cancelButton->setDataPointer(0, this);
    g_guiManager->currentDialogForm = nullptr;
    if (g_resources) g_resources->setCurrentCollection("general");
}

// Once the id is erased, callerPicker no longer returns this object.
vxColourPicker::~vxColourPicker() { livePickers().erase(id); }

// Walks the colour circle in six equal parts, with h from 0 to 1: red, yellow at 1/6, green at
// 1/3, cyan at 1/2, blue at 2/3, magenta at 5/6 and red again at 1. One channel is always full,
// which matchColour relies on. For h = 0.25 red has fallen halfway to 127, green is 255 and blue
// 0.
simColour vxColourPicker::hueToColour(float h) {
    const float sixth = 1.0f / 6.0f;
    float r, g, b;
    if (h < sixth) r = 255;
    else if (h < 2 * sixth) r = 255 - 255 * (h - sixth) * 6;
    else if (h < 4 * sixth) r = 0;
    else if (h < 5 * sixth) r = 255 * (h - 4 * sixth) * 6;
    else r = 255;
    if (h < sixth) g = 255 * h * 6;
    else if (h <= 0.5f) g = 255;
    else if (h < 4 * sixth) g = 255 - 255 * (h - 0.5f) * 6;
    else g = 0;
    if (h < 2 * sixth) b = 0;
    else if (h < 0.5f) b = 255 * (h - 2 * sixth) * 6;
    else if (h < 5 * sixth) b = 255;
    else b = 255 * (1 - (h - 5 * sixth) * 6);
    return rgba(component(r), component(g), component(b), 255);
}

// Darkens the hue and a white by d, then mixes the two by s: s = 0 gives a grey whatever the hue,
// d = 1 gives black. With pure red, s = 0.5 and d = 0.5, the grey is 127, the darkened red 127 and
// the darkened green 0, so the result is (127, 63, 63). The alpha is always 255.
simColour vxColourPicker::shadeColour(float s, float d, const simColour& hueColour) {
    const int grey = static_cast<int>(255 * (1 - d));
    auto shade = [&](int c) {
        const int dark = static_cast<int>(c * (1 - d));
        return static_cast<int>(s * dark + (1 - s) * grey);
    };
    return rgba(component(float(shade(hueColour.red))), component(float(shade(hueColour.green))),
                component(float(shade(hueColour.blue))), 255);
}

void vxColourPicker::matchColour() {
    // The largest channel alone fixes the darkness, since a hue always has one full channel and
    // mixing in grey leaves that channel at the grey's level. That leaves two values to search
    // instead of three.
    darkness = 1 - std::max({colour.red, colour.green, colour.blue}) / 255.0f;
    float best = 10000;
    int bestHue = 0, bestSaturation = 0;
    // Tries 100 hues with 100 saturations each and keeps the smallest RGB distance. The start
    // value of 10000 lies above the largest possible distance, about 442, so the first candidate
    // is always taken.
    for (int i = 0; i < 100; ++i) {
        const simColour h = hueToColour(i / 100.0f);
        for (int j = 0; j < 100; ++j) {
            const simColour c = shadeColour(j / 100.0f, darkness, h);
            const int dr = std::abs(c.red - colour.red), dg = std::abs(c.green - colour.green),
                      db = std::abs(c.blue - colour.blue);
            const float distance = std::sqrt(float(dr * dr + dg * dg + db * db));
            // The strict comparison keeps the first of equal matches. For a grey all hues tie at
            // saturation 0, so the hue ends at 0.
            if (distance < best) {
                best = distance;
                bestHue = i;
                bestSaturation = j;
            }
        }
    }
    // The results are whole hundredths up to 0.99, so the marks can stand slightly beside the
    // exact place; the colour itself is not touched.
    hue = bestHue / 100.0f;
    saturation = bestSaturation / 100.0f;
    hueColour = hueToColour(hue);
}

// Returns null when the manager or the element is absent, which the callers check before use.
simGuiElement* vxColourPicker::part(const char* name) const {
    return g_guiManager ? g_guiManager->getElement(name) : nullptr;
}

void vxColourPicker::handleInputEvent(const simInputEvent& event) {
    // A closed picker waits for its deletion and takes no more input.
    if (closed) return;
    simGuiElement* strip = part("vxColourPicker_strip");
    simGuiElement* field = part("vxColourPicker_main");
    const bool move = event.type == simInputEvent::mouseMove;
    const bool leftButton = event.type == simInputEvent::mouseButton && event.button == 0;
    if (move || leftButton) {
        // There is no hit test here: a drag that began on the strip goes on outside it, and the
        // clamp holds the hue at the nearer end. On a strip 200 wide, 50 pixels from the left give
        // 0.25. The release also passes through here, before the drag flags are cleared below.
        if (stripDrag && strip) {
            hue = std::clamp((event.x - strip->getX()) / float(strip->getWidth()), 0.0f, 1.0f);
            hueColour = hueToColour(hue);
            colour = shadeColour(saturation, darkness, hueColour);
        }
        // Across is saturation, down is darkness. The hue colour stays as it is, so the field's
        // picture needs no new painting during this drag.
        if (fieldDrag && field) {
            saturation = std::clamp((event.x - field->getX()) / float(field->getWidth()), 0.0f, 1.0f);
            darkness = std::clamp((event.y - field->getY()) / float(field->getHeight()), 0.0f, 1.0f);
            colour = shadeColour(saturation, darkness, hueColour);
        }
    }
    if (event.type != simInputEvent::mouseButton) return;
    // The press starts a drag and changes nothing yet: the colour follows from the first move,
    // or from the release (a click without a move takes the colour where it is released).
    if (event.button == 0 && event.buttonState == 1) {
        if (inside(strip, event.x, event.y)) stripDrag = true;
        if (inside(field, event.x, event.y)) fieldDrag = true;
        return;
    }
    // Presses of the other buttons end here; the swatches react to releases only.
    if (event.buttonState == 1) return;
    // The release of any button ends both drags, wherever the pointer is.
    stripDrag = fieldDrag = false;
    simGuiElement* cells = part("vxColourPicker_swatches");
    if (!cells || !inside(cells, event.x, event.y)) return;
    const float w = cells->getWidth() * 0.25f, h = cells->getHeight() / 10.0f;
    // The right and bottom edges count as inside, so an offset of 100 in cells 25 wide would give
    // column 4; the limit makes it 3. The row is limited to 9 in the same way.
    const int c = std::min(3, static_cast<int>((event.x - cells->getX()) / w));
    const int r = std::min(9, static_cast<int>((event.y - cells->getY()) / h));
    // The cells are numbered down the columns, as drawSwatches does it: column 2, row 2 is swatch
    // 22. Both places must keep the same order.
    simColour& swatch = swatches[c * 10 + r];
    // Button 2 stores the current colour in the cell and button 0 takes the cell's colour. A
    // stored colour stays in the picker's own copy until finish() writes it to the options.
    if (event.button == 2) swatch = colour;
    else if (event.button == 0) colour = swatch;
}

// The flag is set before the collection goes, because the textures this object still points to go
// with it; render() and handleInputEvent() return at once when the flag is set.
void vxColourPicker::close() {
    closed = true;
    stripDrag = fieldDrag = false;
    if (g_resources) g_resources->destroyCollection("vxColourPicker");
}

void vxColourPicker::finish() {
    if (closed) return;
    // Closing comes first, so a callback below that leads back into finish() or cancel() returns
    // at the closed check. The object itself must last until the results are delivered, hence
    // safeDelete() at the very end.
    close();
    if (g_zarnOptions)
        for (int i = 0; i < 40; ++i) g_zarnOptions->savedColours[i] = swatches[i];
    if (targetColour) *targetColour = colour;
    // The element may have been removed while the dialog was open, so the manager is asked before
    // the pointer is used.
    if (targetElement && g_guiManager && g_guiManager->isElement(targetElement)) targetElement->setColour(colour);
    if (!targetFunction.empty() && g_scriptManager) {
        // The callback is called through the API with the picker's id, never as formatted text.
        lua_State* L = g_scriptManager->getState();
        // The stack height is noted here and restored at the end, which drops whatever is left:
        // the value that was not a function, or the error message.
        const int top = lua_gettop(L);
        lua_getglobal(L, targetFunction.c_str());
        if (lua_isfunction(L, -1)) {
            // The callback's arguments are the id, then alpha, red, green and blue; their number
            // must agree with the 5 given to lua_pcall.
            for (int v : {id, colour.alpha, colour.red, colour.green, colour.blue}) lua_pushinteger(L, v);
            // On failure the error value lies on top of the stack. lua_tostring gives null for a
            // value that is neither a string nor a number, and the log then gets an empty text.
            if (lua_pcall(L, 5, 0, 0) != 0)
                simLogLine("ERROR (vxColourPicker::finish): " + std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : ""));
        } else {
            simLogLine("ERROR (vxColourPicker::finish): \"" + targetFunction + "\" is not a function");
        }
        lua_settop(L, top);
    }
    safeDelete();
}

void vxColourPicker::cancel() {
    // finish() makes the same check, so whichever of the two comes first decides and the other
    // does nothing.
    if (closed) return;
    close();
    safeDelete();
}

void vxColourPicker::render() {
    if (closed) return;
    drawPreview();
    drawHueStrip();
    drawShadeField();
    drawSwatches();
}

namespace {
simRenderer* renderer() { return g_graphics ? g_graphics->renderer : nullptr; }
// Fills a black rectangle one pixel larger on each side, so it has to be drawn before the content,
// which leaves just the border visible.
void frame(simRenderer* r, const rect& a) {
    r->drawRectangle({a.x - 1, a.y - 1}, {a.x + a.w + 1, a.y + a.h + 1}, 0xFF000000u, nullptr);
}
}  // namespace

void vxColourPicker::drawPreview() {
    simGuiElement* e = part("vxColourPicker_preview");
    simRenderer* r = renderer();
    if (!e || !r) return;
    const rect a = rectOf(e);
    frame(r, a);
    // The squares go under the colour, so that a colour with a lower alpha lets them show through.
    if (squares) r->drawRectangle({a.x, a.y}, {a.x + a.w, a.y + a.h}, 0xFFFFFFFFu, binding(squares));
    r->drawRectangle({a.x, a.y}, {a.x + a.w, a.y + a.h}, colour.toD3DColor(), nullptr);
}

void vxColourPicker::drawHueStrip() {
    simGuiElement* e = part("vxColourPicker_strip");
    simRenderer* r = renderer();
    if (!e || !r) return;
    const rect a = rectOf(e);
    frame(r, a);
    // The strip's colours depend only on its width: its picture is made once per width.
    const int w = static_cast<int>(a.w), h = static_cast<int>(a.h);
    // The key is always 0, as nothing but the size matters. Column u shows the hue u / width, the
    // same relation handleInputEvent uses to read a position back.
    if (!stripPicture.fits(w, h, 0))
        stripPicture.paint(pictureName("strip"), w, h, 0, [&](int u, int) { return hueToColour(u / a.w).toD3DColor(); });
    if (stripPicture.texture) r->drawRectangle({a.x, a.y}, {a.x + w, a.y + h}, 0xFFFFFFFFu, binding(stripPicture.texture));
    if (simTexture* skin = g_guiManager ? g_guiManager->getSkin() : nullptr) {
        // The mark is centred on the hue, 4 pixels above the strip: a hue of 0.25 on a width of
        // 200 puts it 50 pixels from the left edge.
        const float mx = hue * a.w + a.x, my = a.y - 4;
        r->drawRectangleTexCoords({mx - 5, my - 3}, {mx + 5, my + 3}, 0xFFFFFFFFu, binding(skin), 0.8144531f,
                                  0.037109375f, 0.8339844f, 0.048828125f);
    }
}

void vxColourPicker::drawShadeField() {
    simGuiElement* e = part("vxColourPicker_main");
    simRenderer* r = renderer();
    if (!e || !r) return;
    const rect a = rectOf(e);
    frame(r, a);
    // The field's colours change only with the hue: its picture is painted again only then.
    const int w = static_cast<int>(a.w), h = static_cast<int>(a.h);
    // The packed hue colour is the key, so two hues that round to the same colour share one
    // picture.
    const uint32_t hueWord = hueColour.toD3DColor();
    if (!fieldPicture.fits(w, h, hueWord))
        fieldPicture.paint(pictureName("field"), w, h, hueWord,
                           [&](int u, int v) { return shadeColour(u / a.w, v / a.h, hueColour).toD3DColor(); });
    if (fieldPicture.texture) r->drawRectangle({a.x, a.y}, {a.x + w, a.y + h}, 0xFFFFFFFFu, binding(fieldPicture.texture));
    if (simTexture* skin = g_guiManager ? g_guiManager->getSkin() : nullptr) {
        const float mx = saturation * a.w + a.x, my = darkness * a.h + a.y;
        r->drawRectangleTexCoords({mx - 5, my - 5}, {mx + 5, my + 5}, 0xFFFFFFFFu, binding(skin), 0.8125f, 0.0625f,
                                  0.83203125f, 0.08203125f);
    }
}

// The id keeps the texture names of different pickers apart; paint() adds the size, as in
// "vxColourPicker_3_field_200x200".
std::string vxColourPicker::pictureName(const char* part) const {
    return "vxColourPicker_" + std::to_string(id) + "_" + part;
}

bool vxColourPicker::picture::fits(int w, int h, uint32_t k) const {
    return texture && width == w && height == h && key == k;
}

void vxColourPicker::picture::paint(const std::string& name, int w, int h, uint32_t k,
                                    const std::function<uint32_t(int, int)>& colourAt) {
    width = w;
    height = h;
    key = k;
    if (w <= 0 || h <= 0 || !g_resources) return;
    // A change of key alone paints over the existing texture; only a new size needs another one.
    if (!texture || texture->width != w || texture->height != h) {
        // The picture lives in the picker's collection, which goes when the picker closes (one
        // of another size stays there until then).
        const std::string previous = g_resources->getCurrentCollection();
        g_resources->setCurrentCollection("vxColourPicker");
        texture = new simTexture(nullptr, name + "_" + std::to_string(w) + "x" + std::to_string(h), w, h,
                                 gfxFmt::a8r8g8b8, false, false, true);
        g_resources->setCurrentCollection(previous);
    }
    gfxTexture* device = texture->getD3DTexture();
    gfxLockedRect locked;
    if (!device || device->lockRect(0, 0, locked, nullptr, 0) != gfxOk || !locked.bits) return;
    for (int v = 0; v < h; ++v) {
        // The pitch is the length of a row in bytes and may exceed w * 4, so each row's start is
        // worked out from it rather than from the width.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + size_t(v) * size_t(locked.pitch));
        for (int u = 0; u < w; ++u) row[u] = colourAt(u, v);
    }
    device->unlockRect(0, 0);
}

void vxColourPicker::drawSwatches() {
    simGuiElement* e = part("vxColourPicker_swatches");
    simRenderer* r = renderer();
    if (!e || !r) return;
    const rect a = rectOf(e);
    // Four columns by ten rows, the same division as in handleInputEvent; an area of 100 by 180
    // gives cells of 25 by 18.
    const float w = a.w * 0.25f, h = a.h / 10.0f;
    std::vector<simGuiQuad> quads;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 10; ++row) {
            const float x = a.x + c * w, y = a.y + row * h;
            simGuiQuad outline, fill;
            // The outline is pushed before its fill so that the fill covers all but a border of
            // one pixel. A cell of 25 by 18 gets an outline of 23 by 16 and a fill of 21 by 14,
            // with two pixels between neighbouring outlines.
            outline.set({x + 1, y + 1}, {x + w - 1, y + h - 1}, 0xFF000000u);
            fill.set({x + 2, y + 2}, {x + w - 2, y + h - 2}, swatches[c * 10 + row].toD3DColor());
            quads.push_back(outline);
            quads.push_back(fill);
        }
    r->drawRectangles(quads, nullptr);
}

// These names must match the ones the constructor gives to the controls, or a control's callback
// would not be found.
std::vector<simScriptFunction> vxColourPicker::scriptFunctions() {
    return {{"vxColourPicker_render", &renderFunction, 1},
            {"vxColourPicker_onCancel", &cancelFunction, 1},
            {"vxColourPicker_onFinished", &finishedFunction, 1},
            {"vxColourPicker_onOpacityChanged", &opacityFunction, 2}};
}
