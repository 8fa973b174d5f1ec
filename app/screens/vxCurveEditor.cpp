// The response-curve editor of a profile-editor row: a plot of the row's seven-point curve
// whose points the pilot drags, eight presets, flips and mirrored drags. It works on a copy;
// Accept writes the copy into the row's own curve.
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/controls/vxControlCurve.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/screens/vxCurvePresets.h"
#include "app/screens/vxProfileEditor.h"
#include "app/screens/vxScreenParts.h"
#include "engine/core/simInput.h"
#include "engine/core/simMouse.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiCheckBox.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simGuiQuad.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simScreenLine.h"

namespace {

// One name serves as the collection that holds the textures and as the element that dialog() looks
// up, so the two uses must keep the same spelling.
const char* const dialogCollection = "curve_dialog";

// State of the one editing session. Opening the editor fills it, the render and click handlers
// change `working`, and accept() writes the result back.
struct curveEditState {
    std::string buttonName;
    // Borrowed from the row's button, not owned. The row can disappear while the dialog is open,
    // so accept() compares this address with the button's before writing through it.
    vxControlCurve* target = nullptr;
    std::unique_ptr<vxControlCurve> working;
    // Index 0 to 6 of the point under the mouse, or -1 for none; `dragged` uses the same
    // convention.
    int hovered = -1;
    int dragged = -1;
} edit;

// A queued dialog counts as absent, so renderCurve() neither draws nor edits for it.
simGuiElement* dialog() {
    simGuiElement* d = guiElement("curve_dialog");
    return d && !d->isQueued() ? d : nullptr;
}

// A missing check box reads as unticked.
bool ticked(const char* name) {
    simGuiElement* e = guiElement(name);
    return e && e->getValue() != 0;
}

// Uses g_resources unchecked, so the caller must have tested it and made the wanted collection
// current.
void loadTexture(const char* folder, const char* name) {
    g_resources->loadResource(nullptr, folder, name, "noMipmaps | noCompression", true, true, 0);
}

// Opens the editor for the row whose button name arrives as the argument. All checks come before
// the state is touched, so a failed call leaves the previous session as it was.
int onClickedCurve(lua_State* L) {
    const simScriptArguments args(L, 1);
    if (!args.isString(0) || !g_resources || !g_guiManager) return 0;
    edit.buttonName = args.getString(0);
    simGuiElement* button = guiElement(edit.buttonName);
    // The cast is unchecked: data slot 0 of a curve button must hold a vxControlCurve or null, and
    // null ends the call.
    auto* curve = button ? static_cast<vxControlCurve*>(button->getDataPointer(0)) : nullptr;
    if (!curve) return 0;
    edit.target = curve;
    edit.working = std::make_unique<vxControlCurve>(*curve);
    edit.hovered = edit.dragged = -1;

    // Clears what an earlier opening left under this name before the same textures and element
    // names are created again.
    g_resources->destroyCollection(dialogCollection);
    g_resources->setCurrentCollection(dialogCollection);
    loadTexture("GUI/graphics", "curve_grid.bmp");
    const char* functionIcons[4] = {"curve_mirrorH.bmp", "curve_mirrorV.bmp", "curve_flipH.bmp", "curve_flipV.bmp"};
    for (const char* icon : functionIcons) loadTexture("GUI/icons/curves", icon);
    for (const vxCurvePresets::preset& p : vxCurvePresets::all) loadTexture("GUI/icons/curves", p.icon);
    auto* d = new simGuiDialogBox("curve_dialog", 0, 0, 355, 385, "Edit input curve", "centre", nullptr);
    // The form that was current is kept and put back at the end, so that elements created later
    // are not built while this dialog is still the current form.
    simGuiElement* previousForm = g_guiManager->currentDialogForm;
    g_guiManager->currentDialogForm = d;
    // The plot's geometry starts here: left edge 50, top 45, 256 pixels square. Its middle is
    // therefore 45 + 128 = 173, and renderCurve() repeats 50, 173, 128 and 256, so both places
    // must change together.
    auto* grid = new simGuiImage("image_grid", 50, 45, 256, 256, vxScreenParts::texture("curve_grid.bmp"));
    grid->setRenderFunction("func_editControlProfile_renderCurve");
    const char* fn = "func_editControlProfile_curve_onClickedFunction";
    struct tool {
        const char* name;
        int y;
        const char* icon;
        const char* tooltip;
        bool check;
    };
    const tool tools[4] = {{"button_mirrorH", 50, "curve_mirrorH.bmp", "Mirror curve changes horizontally", true},
                           {"button_mirrorV", 85, "curve_mirrorV.bmp", "Mirror curve changes vertically", true},
                           {"button_flipH", 120, "curve_flipH.bmp", "Flip curve horizontally", false},
                           {"button_flipV", 155, "curve_flipV.bmp", "Flip curve vertically", false}};
    for (const tool& t : tools) {
        simGuiElement* e;
        if (t.check) {
            auto* c = new simGuiCheckBox(t.name, 10, t.y, 32, 32, "", fn);
            c->image = vxScreenParts::texture(t.icon);
            e = c;
        } else {
            auto* b = new simGuiButton(t.name, 10, t.y, 32, 32, "", fn);
            b->image = vxScreenParts::texture(t.icon);
            e = b;
        }
        e->setTooltip(t.tooltip, "");
    }
    // Preset 0 goes to (10, 190). Presets 1 to 7 run down x = 310 in steps of 35, from y = 50 to
    // 50 + 35 * 6 = 260. The table must hold at least eight entries.
    for (int i = 0; i < 8; ++i) {
        const vxCurvePresets::preset& p = vxCurvePresets::all[i];
        // The straight line sits under the tools on the left, the others down the right.
        auto* b = new simGuiButton(p.button, i == 0 ? 10 : 310, i == 0 ? 190 : 50 + 35 * (i - 1), 32, 32, "",
                                   "func_editControlProfile_curve_onClickedPreset");
        b->image = vxScreenParts::texture(p.icon);
        b->setTooltip(p.tooltip, "");
    }
    new simGuiButton("button_accept", 160, 340, 80, 26, vxScreenParts::text("common_accept"),
                     "func_editControlProfile_curve_accept()");
    // Cancel only destroys the collection. The row's curve was never touched, and the leftover
    // working copy is replaced at the next opening.
    new simGuiButton("button_cancel", 250, 340, 80, 26, vxScreenParts::text("common_cancel"),
                     "destroyCollection(\"curve_dialog\")");
    d->setModal(true);
    g_guiManager->currentDialogForm = previousForm;
    g_resources->setCurrentCollection("general");
    return 0;
}

// Packs alpha, red, green and blue from the high byte down: argb(255, 255, 0, 0) gives 0xFFFF0000.
// Each part must lie in 0 to 255, since nothing is masked, and the casts come first because 255 <<
// 24 does not fit a signed int.
uint32_t argb(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// Render function of the grid image, which also handles the mouse: it finds the hovered point,
// moves the dragged one and then draws. Positions are taken from the dialog's current origin on
// each call, so the plot follows the dialog.
int renderCurve(lua_State*) {
    simGuiElement* d = dialog();
    if (!edit.working || !d) return 0;
    const float X = static_cast<float>(d->getX()), Y = static_cast<float>(d->getY());
    vxControlCurve& c = *edit.working;
    std::vector<simScreenLine> lines;
    const uint32_t red = argb(255, 255, 0, 0);
    // A hundred segments of 2.56 pixels span the 256-pixel grid. Screen y grows downwards, hence
    // the minus: a value of 1 lands at Y + 45, 0 at Y + 173 and -1 at Y + 301.
    for (int i = 0; i < 100; ++i) {
        simScreenLine l{};
        l.startX = X + 50 + 2.56f * i;
        l.startY = Y + 173 - 128 * c.evaluate(i / 100.0f);
        l.endX = X + 50 + 2.56f * (i + 1);
        l.endY = Y + 173 - 128 * c.evaluate((i + 1) / 100.0f);
        l.startColour = l.endColour = red;
        lines.push_back(l);
    }
    simMouse* mouse = g_input ? g_input->mouse : nullptr;
    // Without a mouse the pointer is placed far outside the plot, so that no point is hovered.
    const int mx = mouse ? mouse->x : -1000, my = mouse ? mouse->y : -1000;
    edit.hovered = -1;
    // The seven points stand 256 / 6, about 42.7, pixels apart, and each is caught within about 5
    // pixels. During a drag the search is skipped, so passing over another point cannot switch to
    // it.
    for (int j = 0; j < 7 && edit.dragged < 0; ++j) {
        const float xj = X + 50 + j * 256.0f / 6.0f, yj = Y + 173 - 128 * c.points[j].y;
        if (mx >= static_cast<int>(xj - 5) && mx <= static_cast<int>(xj + 5) && my >= static_cast<int>(yj - 5) &&
            my <= static_cast<int>(yj + 5))
            edit.hovered = j;
    }
    // The point caught first stays dragged until the button is released, even when the pointer
    // leaves its square.
    if (mouse && mouse->held[0]) {
        if (edit.dragged < 0 && edit.hovered >= 0) edit.dragged = edit.hovered;
        if (edit.dragged >= 0) {
            // Inverse of the plotting formula: a pointer at Y + 109 gives (109 - 173) * (-1 / 128)
            // = 0.5. Clamping keeps the point on the grid when the pointer goes beyond it. Only
            // the height changes.
            const float v = std::clamp((my - Y - 173) * (-1.0f / 128.0f), -1.0f, 1.0f);
            c.points[edit.dragged].y = v;
            // Points pair up around the middle: 0 with 6, 1 with 5, 2 with 4. Dragging point 1 to
            // 0.5 sets point 5 to 0.5 or, with the vertical mirror, to -0.5. Point 3 is its own
            // opposite and is left out, otherwise the vertical mirror would negate the value just
            // set.
            const int opposite = 6 - edit.dragged;
            if (opposite != edit.dragged) {
                if (ticked("button_mirrorH")) c.points[opposite].y = v;
                else if (ticked("button_mirrorV")) c.points[opposite].y = -v;
            }
        }
    } else {
        edit.dragged = -1;
    }
    // Built after the drag has been applied, so the squares show the new heights.
    std::vector<simGuiQuad> squares;
    for (int j = 0; j < 7; ++j) {
        const float xj = X + 50 + j * 256.0f / 6.0f, yj = Y + 173 - 128 * c.points[j].y;
        simGuiQuad outer{}, inner{};
        outer.set({xj - 3, yj - 3}, {xj + 3, yj + 3}, argb(200, 0, 0, 0));
        inner.set({xj - 2, yj - 2}, {xj + 2, yj + 2}, j == edit.hovered ? argb(255, 255, 255, 0) : argb(255, 0, 0, 255));
        squares.push_back(outer);
        squares.push_back(inner);
    }
    if (simRenderer* r = g_graphics ? g_graphics->renderer : nullptr) {
        r->drawLines(lines, nullptr);
        r->drawRectangles(squares, nullptr);
    }
    return 0;
}

// Shared handler of the four tools. The mirrors are modes that renderCurve() reads during a drag,
// while the flips change the working copy at once.
int onClickedFunction(lua_State* L) {
    const simScriptArguments args(L, 1);
    const std::string name = args.isString(0) ? args.getString(0) : std::string();
    if (name == "button_mirrorH" || name == "button_mirrorV") {
        simGuiElement* other = guiElement(name == "button_mirrorH" ? "button_mirrorV" : "button_mirrorH");
        // Ticking one mirror clears the other, so at most one applies. Unticking leaves the other
        // alone, and both may be off.
        if (ticked(name.c_str()) && other) other->setValue(0);
        return 0;
    }
    if (!edit.working) return 0;
    vxControlCurve::point* p = edit.working->points;
    // Three swaps are enough, because the middle point keeps its height. A loop over all seven
    // would swap each pair back.
    if (name == "button_flipH")
        for (int j = 0; j < 3; ++j) std::swap(p[j].y, p[6 - j].y);
    if (name == "button_flipV")
        for (int j = 0; j < 7; ++j) p[j].y = -p[j].y;
    return 0;
}

// Replaces the working heights with those of the preset whose button was clicked; an unknown name
// changes nothing. The row's curve still waits for accept().
int onClickedPreset(lua_State* L) {
    const simScriptArguments args(L, 1);
    const std::string name = args.isString(0) ? args.getString(0) : std::string();
    if (!edit.working) return 0;
    for (const vxCurvePresets::preset& p : vxCurvePresets::all) {
        if (name != p.button) continue;
        // The straight line comes from the curve's own default, so the heights in its table entry
        // are not used here.
        if (name == "button_curve_linear") edit.working->setDefault();
        else
            for (int j = 0; j < 7; ++j) edit.working->points[j].y = p.y[j];
    }
    return 0;
}

int accept(lua_State*) {
    if (g_resources) g_resources->destroyCollection(dialogCollection);
    // The row may have gone meanwhile: its curve is written only while its button carries it.
    simGuiElement* button = guiElement(edit.buttonName);
    // The addresses are compared before `target` is dereferenced, so a stale pointer is not
    // followed when the button is gone or carries another curve.
    if (edit.working && edit.target && button && button->getDataPointer(0) == edit.target) *edit.target = *edit.working;
    // With the copy gone, a repeated accept writes nothing, and the flip and preset handlers
    // return early until the editor is opened again.
    edit.working.reset();
    vxProfileEditor::rowChanged(edit.buttonName);
    vxProfileEditor::refreshCurveButtons();
    return 0;
}

// These names must match the strings given to the dialog's elements in onClickedCurve(), since the
// handlers are reached by name.
const simScriptFunction functionTable[] = {
    {"func_editControlProfile_onClickedCurve", &onClickedCurve, 1},
    {"func_editControlProfile_renderCurve", &renderCurve, 0},
    {"func_editControlProfile_curve_onClickedFunction", &onClickedFunction, 1},
    {"func_editControlProfile_curve_onClickedPreset", &onClickedPreset, 1},
    {"func_editControlProfile_curve_accept", &accept, 0},
};

}  // namespace

simScriptFunctionTable vxCurveEditorFunctions() { return simScriptFunctionTable(functionTable); }
