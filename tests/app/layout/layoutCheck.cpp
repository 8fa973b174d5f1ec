#include "tests/app/layout/layoutCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "app/core/zarnApplication.h"
#include "app/competition/zarnCompetitionProgram.h"
#include "app/model/zarnModelHost.h"
#include "app/model/zarnObject.h"
#include "app/widgets/vxBinoculars.h"
#include "app/widgets/vxFlightInformation.h"
#include "app/widgets/vxMessageBar.h"
#include "app/widgets/vxSimulationSpeedWidget.h"
#include "app/widgets/vxTransmitterDisplay.h"
#include "app/widgets/vxVariometer.h"
#include "app/widgets/vxWindCompass.h"
#include "engine/core/simInput.h"
#include "engine/core/simMouse.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxBitmapFile.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxTexture.h"
#include "platform/gfx/image/gfxPixelCodec.h"

namespace layoutCheck {
namespace {

// Less than this many pixels of overlap is two edges touching, not a collision.
constexpr float touch = 1.0f;

bool overlaps(const rect& a, const rect& b) {
    return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > touch && std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > touch;
}

bool inside(const rect& inner, const rect& outer, float slack = touch) {
    return inner.x0 >= outer.x0 - slack && inner.y0 >= outer.y0 - slack && inner.x1 <= outer.x1 + slack &&
           inner.y1 <= outer.y1 + slack;
}

rect of(const simDrawTrace::item& i) { return {i.x0, i.y0, i.x1, i.y1}; }

rect of(simGuiElement* e) {
    return {float(e->getX()), float(e->getY()), float(e->getX() + e->getWidth()), float(e->getY() + e->getHeight())};
}

simGuiElement* topOf(simGuiElement* e) {
    while (e && e->getParent()) e = e->getParent();
    return e;
}

// Elements that scroll, cut or drop down their texts themselves, and so may hold longer ones
// (a slider writes its division marks under its track).
bool cutsItsTexts(const std::string& type) {
    static const std::set<std::string> kinds = {"simGuiEditBox", "simGuiTextBox", "simGuiListBox",
                                                "simGuiTreeViewBox", "simGuiTable", "simGuiComboBox",
                                                "simGuiMenu", "simGuiSlider"};
    return kinds.count(type) != 0;
}

struct element {
    simGuiElement* e = nullptr;
    rect box;
    int order = 0;      // place in the draw list
    int topOrder = 0;   // place of its top-level element
    simGuiElement* top = nullptr;
};

// A picture an element draws reaches outside the element's rectangle only where the element
// announces that reach (a dial's notch standing out of its rim, a drop-down): anything else it
// draws there lies over its neighbours without their knowing.
void findPicturesOutsideTheirElement(const std::vector<const simDrawTrace::item*>& pictures,
                                     const std::vector<const simDrawTrace::item*>& reaches,
                                     const std::map<const void*, element>& elements,
                                     const std::function<void(const std::string&)>& fail) {
    for (const auto* p : pictures) {
        auto it = elements.find(p->object);
        if (it == elements.end()) continue;
        // An element of no area (a render hook such as the colour picker's) draws for the
        // element that holds it.
        simGuiElement* e = it->second.e;
        while (e->getParent() && (e->getWidth() <= 0 || e->getHeight() <= 0)) e = e->getParent();
        const rect box = of(e);
        if (inside(of(*p), box)) continue;
        bool announced = false;
        for (const auto* r : reaches) announced = announced || (r->object == p->object && inside(of(*p), of(*r)));
        if (!announced)
            fail("a picture of '" + p->owner + "' " + describe(of(*p)) + " reaches outside its element " + describe(box));
    }
}

// A text box shows the whole of its text: every line it holds (as its own wrapping made them)
// lies inside it where it draws them, and runs no further than its right edge, or the box offers
// its scroll bar to reach the rest. A text cut off with no way to read it is a fault.
void findTextBoxesThatCutTheirText(const std::map<const void*, element>& elements,
                                   const std::vector<const simDrawTrace::item*>& texts,
                                   const std::vector<const simDrawTrace::item*>& controls,
                                   const std::function<void(const std::string&)>& fail) {
    for (const auto& kv : elements) {
        if (kv.second.e->getTypeName() != "simGuiTextBox") continue;
        const auto* box = static_cast<const simGuiTextBox*>(kv.second.e);
        const rect b = kv.second.box;
        for (const auto* t : texts)
            if (t->object == box && (t->x1 > b.x1 + touch || t->x0 < b.x0 - touch))
                fail("text \"" + t->content + "\" " + describe(of(*t)) + " runs past the edge of its text box '" +
                     box->getName() + "' " + describe(b));
        bool scrollBar = false;
        for (const auto* c : controls) scrollBar = scrollBar || c->object == box;
        if (scrollBar) continue;
        // The lines as the box's drawing walks them: a line is drawn only when all of it lies
        // inside the box.
        float pen = b.y0 + 5 - float(box->offset);
        int shown = 0, held = 0;
        std::string firstCut;
        for (const auto& line : box->lines) {
            const bool drawn = b.y0 < pen && pen + line->height <= b.y1;
            pen += line->height;
            if (line->text.empty()) continue;
            ++held;
            if (drawn) ++shown;
            else if (firstCut.empty()) firstCut = line->text;
        }
        if (shown < held)
            fail("the text box '" + box->getName() + "' " + describe(b) + " shows " + std::to_string(shown) + " of the " +
                 std::to_string(held) + " lines of its text and offers no scroll bar: \"" + firstCut + "\" is cut off");
    }
}

// The element under the pointer that describes itself in a text box (a model attribute's
// description under the editor's list) finds its whole description there: every line of it, as
// the box wraps it, drawn in the box, or its first lines with the box's scroll bar to reach the
// rest.
void findPointedDescriptionsCut(const std::map<const void*, element>& elements,
                                const std::vector<const simDrawTrace::item*>& texts,
                                const std::vector<const simDrawTrace::item*>& controls,
                                const std::function<void(const std::string&)>& fail) {
    if (!g_input || !g_input->mouse || !g_guiManager) return;
    const float mx = float(g_input->mouse->x), my = float(g_input->mouse->y);
    const element* top = nullptr;
    for (const auto& kv : elements) {
        const rect& b = kv.second.box;
        if (mx >= b.x0 && mx <= b.x1 && my >= b.y0 && my <= b.y1 && (!top || kv.second.order > top->order)) top = &kv.second;
    }
    simGuiElement* described = nullptr;
    for (simGuiElement* e = top ? top->e : nullptr; e && !described; e = e->getParent())
        if (!e->tooltipText.empty()) described = e;
    if (!described || described->tooltipTarget.empty()) return;
    // Behind a modal dialog that is not its own, an element does not describe itself.
    if (g_guiManager->modalDialog && g_guiManager->modalDialog != described->getParent()) return;
    const simGuiTextBox* box = nullptr;
    rect boxRect;
    for (const auto& kv : elements)
        if (kv.second.e->getName() == described->tooltipTarget && kv.second.e->getTypeName() == "simGuiTextBox") {
            box = static_cast<const simGuiTextBox*>(kv.second.e);
            boxRect = kv.second.box;
        }
    if (!box) return;
    std::vector<std::string> wanted;
    for (const std::string& line : simGuiTextBox::wrap(described->tooltipText, g_guiManager->getFontInSlot(0),
                                                        boxRect.x1 - boxRect.x0 - 10))
        if (!line.empty()) wanted.push_back(line);
    std::vector<std::string> drawn;
    for (const auto* t : texts)
        if (t->object == box) drawn.push_back(t->content);
    bool scrollBar = false;
    for (const auto* c : controls) scrollBar = scrollBar || c->object == box;
    // The longest run of the description's lines, from its first, that the box draws in order.
    size_t seen = 0;
    for (size_t start = 0; start < drawn.size(); ++start) {
        size_t n = 0;
        while (n < wanted.size() && start + n < drawn.size() && drawn[start + n] == wanted[n]) ++n;
        seen = std::max(seen, n);
    }
    if (seen == wanted.size() || (seen > 0 && scrollBar)) return;
    fail("the description of '" + described->getName() + "' under the pointer shows " + std::to_string(seen) + " of its " +
         std::to_string(wanted.size()) + " lines in the text box '" + box->getName() + "' " + describe(boxRect) +
         (seen < wanted.size() ? ": \"" + wanted[seen] + "\" is not shown" : std::string()));
}

// An instrument's figure keeps clear of the other parts of its face (the variometer's scale bar):
// a glyph nearer to one than a pixel reads as a stroke of the bar, or the bar's edge as a stroke
// of the figure. A text of the instrument that is no figure (a unit beside its read-out) lies
// inside a read-out window or clear of it: one across the window's border is written over its
// frame.
void findFiguresOnTheirInstrumentsParts(const simDrawTrace& trace, const std::function<void(const std::string&)>& fail) {
    for (const auto& t : trace.items) {
        if (t.what != simDrawTrace::text) continue;
        bool figure = false;
        for (const auto& g : trace.items)
            figure = figure || (g.what == simDrawTrace::glyph && g.owner == t.owner && g.x0 >= t.x0 - touch &&
                                g.x1 <= t.x1 + touch && g.y0 < t.y1 && g.y1 > t.y0);
        if (figure) continue;
        // Nor is a text written on a part of its own element or instrument that it keeps clear
        // of (a slider's end mark, a scale bar).
        for (const auto& part : trace.items)
            if (part.what == simDrawTrace::part && part.owner == t.owner && part.object == t.object &&
                std::min(t.x1, part.x1) - std::max(t.x0, part.x0) > 0 && std::min(t.y1, part.y1) - std::max(t.y0, part.y0) > 0)
                fail("text \"" + t.content + "\" " + describe(of(t)) + " of '" + t.owner + "' lies on its " + part.content +
                     " " + describe(of(part)));
        for (const auto& r : trace.items)
            if (r.what == simDrawTrace::readout && r.owner == t.owner &&
                std::min(t.x1, r.x1) - std::max(t.x0, r.x0) > 0 && std::min(t.y1, r.y1) - std::max(t.y0, r.y0) > 0 &&
                !(t.x0 >= r.x0 && t.x1 <= r.x1 && t.y0 >= r.y0 && t.y1 <= r.y1))
                fail("text \"" + t.content + "\" " + describe(of(t)) + " of '" + t.owner +
                     "' crosses the border of its read-out window '" + r.content + "' " + describe(of(r)));
    }
    for (const auto& g : trace.items) {
        if (g.what != simDrawTrace::glyph) continue;
        for (const auto& part : trace.items) {
            if (part.what != simDrawTrace::part || part.owner != g.owner) continue;
            if (std::min(g.x1, part.x1) - std::max(g.x0, part.x0) > -touch &&
                std::min(g.y1, part.y1) - std::max(g.y0, part.y0) > -touch)
                fail("glyph '" + g.content + "' " + describe(of(g)) + " of '" + g.owner + "' touches its " + part.content +
                     " " + describe(of(part)));
        }
    }
}

}  // namespace

std::string describe(const rect& r) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.0f,%.0f)-(%.0f,%.0f)", r.x0, r.y0, r.x1, r.y1);
    return b;
}

// The rules below each look for one kind of fault; checkTrace runs them after its own.
namespace {

using failFunction = std::function<void(const std::string&)>;

bool visibleElement(simGuiElement* e) { return e && !e->isQueued() && e->isVisible() && e->getAlpha() > 0; }

// The pictures of a panel's controls keep this many pixels inside the opaque shape of the
// panel's background picture: its border's width and a gap (a button flush with the edge, or
// reaching into a rounded corner, looks cut by the panel).
constexpr int panelInnerMargin = 4;

// A dialog drawn with a background picture (the recorder's panel): every picture of an element
// it holds that lies on it (within its rectangle; the title buttons standing out above it and
// the drop-downs below it are not on it) keeps panelInnerMargin pixels inside the background's
// opaque shape, as the background texture's alpha gives it.
void picturesPastTheirPanelsShape(const simDrawTrace& trace, const failFunction& fail) {
    for (simGuiElement* d : g_guiManager->getDrawList()) {
        if (!visibleElement(d) || d->getTypeName() != "simGuiDialogBox") continue;
        auto* dialog = static_cast<simGuiDialogBox*>(d);
        simTexture* background = dialog->backgroundTexture;
        gfxTexture* texture = background ? background->getD3DTexture() : nullptr;
        if (!texture || texture->getFormat() != gfxFmt::a8r8g8b8 || dialog->getWidth() <= 0 || dialog->getHeight() <= 0)
            continue;
        gfxLockedRect locked;
        if (texture->lockRect(0, 0, locked, nullptr, gfxLock::readOnly) != gfxOk) continue;
        const int tw = int(texture->getWidth()), th = int(texture->getHeight());
        const float X = float(d->getX()), Y = float(d->getY()), W = float(d->getWidth()), H = float(d->getHeight());
        const float* r = dialog->backgroundRect;
        // Whether the screen pixel (px, py) shows the background's opaque part.
        auto opaque = [&](int px, int py) {
            const float fx = (float(px) + 0.5f - X) / W, fy = (float(py) + 0.5f - Y) / H;
            if (fx < 0 || fx >= 1 || fy < 0 || fy >= 1) return false;
            const int tx = std::min(tw - 1, int((r[0] + fx * (r[2] - r[0])) * float(tw)));
            const int ty = std::min(th - 1, int((r[1] + fy * (r[3] - r[1])) * float(th)));
            const auto* row = static_cast<const unsigned char*>(locked.bits) + ptrdiff_t(ty) * locked.pitch;
            return row[tx * 4 + 3] >= 128;
        };
        const rect box{X, Y, X + W, Y + H};
        std::set<const void*> reported;  // a control drawn in two layers is named once
        for (const auto& p : trace.items) {
            if (p.what != simDrawTrace::picture || p.object == d || reported.count(p.object)) continue;
            simGuiElement* e = nullptr;
            for (simGuiElement* c : g_guiManager->getDrawList())
                if (c == p.object) e = c;
            bool onIt = false;
            for (simGuiElement* a = e ? e->getParent() : nullptr; a; a = a->getParent()) onIt = onIt || a == d;
            if (!onIt || !visibleElement(e) || !inside(of(p), box, 0)) continue;
            // Every pixel of the band panelInnerMargin wide around the picture.
            const int x0 = int(std::floor(p.x0)) - panelInnerMargin, y0 = int(std::floor(p.y0)) - panelInnerMargin;
            const int x1 = int(std::ceil(p.x1)) + panelInnerMargin, y1 = int(std::ceil(p.y1)) + panelInnerMargin;
            bool clear = true;
            int bx = 0, by = 0;
            for (int py = y0; py < y1 && clear; ++py)
                for (int px = x0; px < x1 && clear; ++px)
                    if ((px < x0 + panelInnerMargin || px >= x1 - panelInnerMargin || py < y0 + panelInnerMargin ||
                         py >= y1 - panelInnerMargin) &&
                        !opaque(px, py))
                        clear = false, bx = px, by = py;
            if (!clear && reported.insert(p.object).second)
                fail("picture of '" + p.owner + "' " + describe(of(p)) + " is not " + std::to_string(panelInnerMargin) +
                     " pixels inside the shape of its panel '" + d->getName() + "' " + describe(box) + ": at (" +
                     std::to_string(bx) + "," + std::to_string(by) + ") the panel's picture is transparent");
        }
        texture->unlockRect(0, 0);
    }
}

// A text drawn on its element's own face (a figure in a small box) keeps this many pixels from
// the face's sides, and lies within its top and bottom.
constexpr float faceSideMargin = 3;

void textsCrammedOnTheirFace(const simDrawTrace& trace, const failFunction& fail) {
    for (const auto& t : trace.items) {
        if (t.what != simDrawTrace::text || !t.object) continue;
        simGuiElement* e = nullptr;
        for (simGuiElement* c : g_guiManager->getDrawList())
            if (c == t.object) e = c;
        if (!visibleElement(e)) continue;
        const rect box = of(e);
        for (const auto& p : trace.items) {
            if (p.what != simDrawTrace::picture || p.object != t.object || !inside(box, of(p)) || !overlaps(of(t), of(p)))
                continue;
            if (t.x0 < p.x0 + faceSideMargin || t.x1 > p.x1 - faceSideMargin || t.y0 < p.y0 || t.y1 > p.y1)
                fail("text \"" + t.content + "\" " + describe(of(t)) + " of '" + t.owner + "' is crammed on its face " +
                     describe(of(p)) + ": less than " + std::to_string(int(faceSideMargin)) +
                     " pixels from its sides, or beyond its top or bottom");
        }
    }
}

// A tooltip drawn in full while the pointer is off the window: nothing of the program is under
// the pointer, so no tooltip belongs there.
void tooltipWithThePointerOffTheWindow(const simDrawTrace& trace, const failFunction& fail) {
    if (!g_guiManager || g_guiManager->lastTooltipAlpha < 1 || !g_input || !g_input->mouse || g_input->mouse->overWindow)
        return;
    for (const auto& r : trace.items)
        if (r.what == simDrawTrace::reach && r.owner == "tooltip")
            fail("the tooltip \"" + g_guiManager->tooltipText + "\" " + describe(of(r)) +
                 " stays while the pointer is off the window (it left at (" + std::to_string(g_input->mouse->x) + "," +
                 std::to_string(g_input->mouse->y) + "))");
}

// An instrument's text over the model its inset draws (the binoculars' caption over the model)
// is drawn across the model's picture.
void textsOverAModelInset(const simDrawTrace& trace, const failFunction& fail) {
    for (const auto& p : trace.items) {
        if (p.what != simDrawTrace::picture || p.content != "model inset") continue;
        for (const auto& t : trace.items)
            if (t.what == simDrawTrace::text && t.owner == p.owner && overlaps(of(t), of(p)))
                fail("text \"" + t.content + "\" of '" + t.owner + "' " + describe(of(t)) + " lies over the model inset " +
                     describe(of(p)));
    }
}

// A 3-D picture drawn into an element (the model screens' preview) shows its whole model: the
// model lies inside the picture's frame, or the frame's edge cuts its wings or hull.
void modelsCutByTheirFrame(const simDrawTrace& trace, const failFunction& fail) {
    for (const auto& m : trace.items) {
        if (m.what != simDrawTrace::model || !m.object) continue;
        const simDrawTrace::item* frame = nullptr;
        for (const auto& v : trace.items)
            if (v.what == simDrawTrace::view && v.object == m.object && v.owner == m.owner && &v < &m) frame = &v;
        if (frame && !inside(of(m), of(*frame)))
            fail("model \"" + m.content + "\" " + describe(of(m)) + " drawn by '" + m.owner +
                 "' is cut by the edge of its picture " + describe(of(*frame)));
    }
}

// The top-level dialogs shown that are not modal, each with everything it holds.
std::vector<std::pair<simGuiDialogBox*, rect>> dialogsNotModal(float W) {
    std::vector<std::pair<simGuiDialogBox*, rect>> out;
    for (simGuiElement* e : g_guiManager->getDrawList()) {
        if (e->isQueued() || !e->isVisible() || e->getAlpha() <= 0) continue;
        simGuiElement* top = topOf(e);
        if (top->getTypeName() != "simGuiDialogBox" || static_cast<simGuiDialogBox*>(top)->modal) continue;
        if (top->isQueued() || !top->isVisible() || top->getAlpha() <= 0) continue;
        const rect box = of(e);
        if (box.x1 - box.x0 >= W && top != e) continue;  // a backdrop
        auto d = std::find_if(out.begin(), out.end(), [top](const auto& p) { return p.first == top; });
        if (d == out.end()) out.push_back({static_cast<simGuiDialogBox*>(top), box});
        else {
            d->second.x0 = std::min(d->second.x0, box.x0), d->second.y0 = std::min(d->second.y0, box.y0);
            d->second.x1 = std::max(d->second.x1, box.x1), d->second.y1 = std::max(d->second.y1, box.y1);
        }
    }
    return out;
}

// A centred dialog that is not modal (a window over the view that the pilot answers when he
// likes, such as the round's scoreboard) leaves the docked panels beside it free: their
// fields stay in reach while it is open.
void centredDialogsOverPanels(float W, const failFunction& fail) {
    const auto dialogs = dialogsNotModal(W);
    const int centre = simGuiElementManager::getAlignment("centre");
    for (const auto& c : dialogs) {
        if (c.first->alignment != centre) continue;
        for (const auto& d : dialogs)
            if (d.first->alignment != centre && overlaps(c.second, d.second))
                fail("the centred dialog '" + c.first->getName() + "' " + describe(c.second) + " covers the panel '" +
                     d.first->getName() + "' " + describe(d.second));
    }
}

// Whether the training mode trains with that pilot's model: a helicopter in hover and
// autorotation training, an aeroplane in torque and landing training (the mode refuses any
// other as it loads).
bool trainsWith(int mode, const std::string& pilot) {
    int index = 0;
    if (std::sscanf(pilot.c_str(), "pilot %d", &index) != 1) return false;
    const zarnObject* model = zarnModelHost::current().getModel(index - 1);
    if (!model) return false;
    const int modelClass = zarnCompetitionProgram::modelClass(model->category, model->modelClass);
    return modelClass == (mode <= 2 ? 0 : 1);
}

// In a training mode the pilot's own model, where the mode puts it, and the room it moves in
// as the exercise begins (a model's span on every side: it lifts into the hover, it comes down
// in autorotation, the view following it) are not under a panel, an instrument or a dialog
// that is not modal.
void panelsOverThePilotsModel(const simDrawTrace& trace, float W, const failFunction& fail) {
    const int mode = zarnModelHost::current().getTrainingMode();
    struct cover {
        std::string name;
        rect box;
        bool window;  // a window the pilot answers or closes: centred, or with a close button
    };
    std::vector<cover> covers;
    const int centre = simGuiElementManager::getAlignment("centre");
    for (const auto& d : dialogsNotModal(W))
        covers.push_back({"'" + d.first->getName() + "'", d.second,
                          d.first->alignment == centre ||
                              g_guiManager->getElementIn(d.first, d.first->getName() + "_button_exit") != nullptr});
    for (const auto& p : trace.items)
        if (p.what == simDrawTrace::panel) covers.push_back({"the instrument '" + p.owner + "'", of(p), false});
    for (const auto& m : trace.items) {
        if (m.what != simDrawTrace::model || m.object) continue;
        // Outside the training modes the model itself: no instrument, bar or panel beside the
        // flight stands over it (at its start, in the view's middle, at every window size); a
        // window the pilot opened over the view is his to close.
        const bool training = mode != 0 && trainsWith(mode, m.content);
        if (mode != 0 && !training) continue;
        const float span = training ? std::max(m.x1 - m.x0, m.y1 - m.y0) : 0;
        const rect room{m.x0 - span, m.y0 - span, m.x1 + span, m.y1 + span};
        for (const auto& c : covers)
            if ((training || !c.window) && overlaps(room, c.box))
                fail(c.name + " " + describe(c.box) + " lies over the model of " + m.content + " " + describe(of(m)) +
                     " in the " + m.owner + " or the room it moves in " + describe(room));
    }
}

// What a dialog lays out on its own face keeps to it: a framed control (a box, a button, a list)
// that cuts across a picture of its dialog (a flashing box over the box's icon) is drawn over
// it; an element of a dialog with a divider (the band of its buttons at the bottom, 64 pixels
// high) that runs across the divider's line runs into that band; and a message box's buttons
// stand in a row that is centred in the box or ends at its right margin of 25, as the box lays
// them out (a button left where a narrower box had it stands off centre).
void dialogsKeepTheirOwnParts(const std::map<const void*, element>& elements, const failFunction& fail) {
    static const std::set<std::string> framed = {"simGuiTextBox", "simGuiEditBox", "simGuiListBox", "simGuiComboBox",
                                                 "simGuiTable", "simGuiTreeViewBox", "simGuiProgressBar", "simGuiButton"};
    for (const auto& a : elements) {
        if (!framed.count(a.second.e->getTypeName())) continue;
        for (const auto& b : elements) {
            if (b.second.e->getTypeName() != "simGuiImage" || b.second.top != a.second.top) continue;
            const rect& f = a.second.box;
            const rect& p = b.second.box;
            if (overlaps(f, p) && !inside(f, p) && !inside(p, f))
                fail("the box of '" + a.second.e->getName() + "' " + describe(f) + " cuts across the picture '" +
                     b.second.e->getName() + "' " + describe(p));
        }
    }
    for (const auto& kv : elements) {
        simGuiElement* d = kv.second.e;
        if (d->getTypeName() != "simGuiDialogBox" || static_cast<simGuiDialogBox*>(d)->dialogStyle != simGuiDialogBox::divider)
            continue;
        const rect& box = kv.second.box;
        const float divider = box.y1 - 64;
        rect buttons{1e9f, 1e9f, -1e9f, -1e9f};
        int buttonCount = 0;
        for (const auto& e : elements) {
            // (A dialog opened inside this one, a wizard over a wizard's stage, stands over it.)
            if (e.second.e == d || e.second.top != d || e.second.e->getParent() != d ||
                e.second.e->getTypeName() == "simGuiDialogBox")
                continue;
            const rect& r = e.second.box;
            if (r.y0 < divider - touch && r.y1 > divider + touch)
                fail("'" + e.second.e->getName() + "' " + describe(r) + " runs across the divider of '" + d->getName() +
                     "' at " + std::to_string(int(divider)) + ", into the band of its buttons");
            if (e.second.e->getName().rfind("messageBox_button", 0) == 0) {
                ++buttonCount;
                buttons = {std::min(buttons.x0, r.x0), std::min(buttons.y0, r.y0), std::max(buttons.x1, r.x1),
                           std::max(buttons.y1, r.y1)};
            }
        }
        if (buttonCount == 0 || d->getName().rfind("messageBox_dialog", 0) != 0) continue;
        const float left = buttons.x0 - box.x0, right = box.x1 - buttons.x1;
        if (std::fabs(left - right) > 1 && std::fabs(right - 25) > 1)
            fail("the buttons of the message box '" + d->getName() + "' " + describe(buttons) +
                 " stand neither centred in it nor at its right margin " + describe(box));
    }
}

// An instrument whose body frame is always drawn shows the flight view behind it only through
// what it draws itself: the face of its body in the frame art is opaque (the binoculars' view
// stands on it, and no tree or landing ring shows through).
void seeThroughInstruments(const simDrawTrace& trace, const failFunction& fail) {
    for (vxWidget* w : {static_cast<vxWidget*>(g_transmitterDisplay), static_cast<vxWidget*>(g_binoculars),
                        static_cast<vxWidget*>(g_windCompass), static_cast<vxWidget*>(g_variometer),
                        static_cast<vxWidget*>(g_flightInformation), static_cast<vxWidget*>(g_simulationSpeedWidget),
                        static_cast<vxWidget*>(g_messageBar)}) {
        if (!w || w->frameStyle != 1) continue;
        const simDrawTrace::item* panel = nullptr;
        for (const auto& p : trace.items)
            if (p.what == simDrawTrace::panel && p.owner == w->menuItem()) panel = &p;
        if (!panel) continue;
        // The frame art as the device holds it (compressed or not), decoded.
        gfxTexture* texture = w->frameTexture ? w->frameTexture->getD3DTexture() : nullptr;
        gfxLockedRect locked;
        if (!texture || texture->lockRect(0, 0, locked, nullptr, gfxLock::readOnly) != gfxOk) {
            fail("the instrument '" + std::string(w->menuItem()) + "' draws its body frame with no picture to show");
            continue;
        }
        const uint32_t tw = texture->getWidth(), th = texture->getHeight();
        const bool blocks = texture->getFormat() == gfxFmt::dxt1 || texture->getFormat() == gfxFmt::dxt3 ||
                            texture->getFormat() == gfxFmt::dxt5;
        std::vector<uint8_t> rgba;
        const bool decoded = gfxPixelCodec::decode(texture->getFormat(), static_cast<const uint8_t*>(locked.bits),
                                                   size_t(locked.pitch) * (blocks ? (th + 3) / 4 : th), tw, th,
                                                   uint32_t(locked.pitch), rgba);
        texture->unlockRect(0, 0);
        if (!decoded) continue;
        const int* face = vxWidget::bodyFace;
        int least = 255;
        for (int y = face[1]; y < face[3] && y < int(th); ++y)
            for (int x = face[0]; x < face[2] && x < int(tw); ++x)
                least = std::min(least, int(rgba[(size_t(y) * tw + size_t(x)) * 4 + 3]));
        if (least < 255)
            fail("the instrument '" + std::string(w->menuItem()) + "' " + describe(of(*panel)) +
                 " is see-through: the face of its body frame is drawn with alpha " + std::to_string(least) +
                 " of 255, and the view behind shows through");
    }
}

}  // namespace

std::vector<std::string> checkTrace(const std::string& screen, const simDrawTrace& trace, float W, float H) {
    std::vector<std::string> failures;
    auto fail = [&](const std::string& what) { failures.push_back(screen + ": " + what); };
    const rect window{0, 0, W, H};

    // The elements drawn, by their own pointer (names repeat: table cells have none).
    std::map<const void*, element> elements;
    int order = 0;
    std::map<simGuiElement*, int> orderOf;
    std::set<const void*> listed;
    for (simGuiElement* e : g_guiManager->getDrawList()) orderOf[e] = order++, listed.insert(e);
    for (simGuiElement* e : g_guiManager->getDrawList()) {
        if (e->isQueued() || !e->isVisible() || e->getAlpha() <= 0) continue;
        element el;
        el.e = e;
        el.box = of(e);
        el.order = orderOf[e];
        el.top = topOf(e);
        el.topOrder = orderOf.count(el.top) ? orderOf[el.top] : el.order;
        elements[e] = el;
    }

    // Hidden: under a dialog drawn after the owner that is not one of the owner's own dialogs
    // (instruments and the overlay are drawn before the GUI).
    std::vector<const element*> dialogs;
    for (const auto& kv : elements)
        if (kv.second.e->getTypeName() == "simGuiDialogBox") dialogs.push_back(&kv.second);
    auto ancestorOf = [](const simGuiElement* a, simGuiElement* e) {
        for (; e; e = e->getParent())
            if (e == a) return true;
        return false;
    };
    auto hidden = [&](const simDrawTrace::item& i) {
        if (i.owner == "tooltip") return false;  // drawn after every element
        auto it = elements.find(i.object);
        int ownerOrder = it != elements.end() ? it->second.order : -1;
        for (const element* d : dialogs)
            if (d->order > ownerOrder && (it == elements.end() || !ancestorOf(d->e, it->second.e)) &&
                inside(of(i), d->box, 0))
                return true;
        return false;
    };

    // Where two traced items meet under a dialog that one of them belongs to and that is drawn
    // after the other's element, that dialog covers the other there: a screen's text running
    // under the edge of a message box over it is cut by the box, not mixed with its texts.
    auto coveredWhereTheyMeet = [&](const simDrawTrace::item& a, const simDrawTrace::item& b) {
        auto ea = elements.find(a.object), eb = elements.find(b.object);
        const rect ra = of(a), rb = of(b);
        const rect meet{std::max(ra.x0, rb.x0), std::max(ra.y0, rb.y0), std::min(ra.x1, rb.x1), std::min(ra.y1, rb.y1)};
        auto covers = [&](std::map<const void*, element>::iterator upper, std::map<const void*, element>::iterator lower) {
            if (upper == elements.end()) return false;
            const int lowerOrder = lower != elements.end() ? lower->second.order : -1;
            for (simGuiElement* d = upper->second.e; d; d = d->getParent()) {
                auto ed = elements.find(d);
                if (ed == elements.end() || d->getTypeName() != "simGuiDialogBox") continue;
                if (ed->second.order > lowerOrder && (lower == elements.end() || !ancestorOf(d, lower->second.e)) &&
                    inside(meet, ed->second.box, 0))
                    return true;
            }
            return false;
        };
        if (covers(ea, eb) || covers(eb, ea)) return true;
        // A drop-down drawn after the one and holding the other covers the first there.
        auto dropsOver = [&](const simDrawTrace::item& on, const simDrawTrace::item& under) {
            for (const auto& r : trace.items)
                if (r.what == simDrawTrace::reach && r.owner == on.owner && r.owner != under.owner && &r > &under &&
                    inside(meet, of(r), 0))
                    return true;
            return false;
        };
        return dropsOver(a, b) || dropsOver(b, a);
    };

    if (std::getenv("CORVANE_LAYOUT_DUMP")) {
        for (const auto& i : trace.items)
            std::fprintf(stderr, "%s %d '%s' \"%s\" %s%s\n", screen.c_str(), int(i.what), i.owner.c_str(), i.content.c_str(),
                         describe(of(i)).c_str(), hidden(i) ? " hidden" : "");
        for (const element* d : dialogs)
            std::fprintf(stderr, "%s dialog '%s' %s order %d\n", screen.c_str(), d->e->getName().c_str(), describe(d->box).c_str(),
                         d->order);
    }
    std::vector<const simDrawTrace::item*> texts, pictures, panels, reaches, markers, readouts, glyphs, controls;
    for (const auto& i : trace.items) {
        switch (i.what) {
        case simDrawTrace::panel: panels.push_back(&i); break;
        case simDrawTrace::reach: reaches.push_back(&i); break;
        case simDrawTrace::marker: markers.push_back(&i); break;
        case simDrawTrace::readout: readouts.push_back(&i); break;
        case simDrawTrace::glyph: glyphs.push_back(&i); break;
        case simDrawTrace::control: controls.push_back(&i); break;
        case simDrawTrace::part:  // a part of an element or instrument: its own rules
        case simDrawTrace::view:
        case simDrawTrace::model: break;  // 3-D pictures: their own rules below
        default:
            if (!hidden(i)) (i.what == simDrawTrace::text ? texts : pictures).push_back(&i);
        }
    }
    std::map<std::string, rect> panelOf;
    std::map<std::string, const simDrawTrace::item*> panelItem;
    for (const auto* p : panels) panelOf[p->owner] = of(*p), panelItem[p->owner] = p;
    // What the view draws before an instrument (the sky's labels) lies under it: covered.
    auto underInstrument = [&](const simDrawTrace::item& i, const std::string& instrument) {
        auto it = panelItem.find(instrument);
        return it != panelItem.end() && &i < it->second;
    };

    // Nothing is drawn for an element that is hidden or faded out.
    for (const auto* t : texts)
        if (!elements.count(t->object) && listed.count(t->object))
            fail("text \"" + t->content + "\" " + describe(of(*t)) + " is drawn by '" + t->owner +
                 "', which is hidden or faded out");

    // Texts fit their element or instrument.
    for (const auto* t : texts) {
        auto it = elements.find(t->object);
        if (it != elements.end()) {
            bool cut = false;
            for (simGuiElement* a = it->second.e; a; a = a->getParent()) cut = cut || cutsItsTexts(a->getTypeName());
            if (cut) continue;
            if (!inside(of(*t), it->second.box))
                fail("text \"" + t->content + "\" " + describe(of(*t)) + " does not fit its element '" + t->owner +
                     "' " + describe(it->second.box));
        } else if (panelOf.count(t->owner) && !inside(of(*t), panelOf[t->owner])) {
            fail("text \"" + t->content + "\" " + describe(of(*t)) + " does not fit its instrument '" + t->owner +
                 "' " + describe(panelOf[t->owner]));
        }
    }

    // Texts over texts of other elements, and over pictures.
    for (size_t a = 0; a < texts.size(); ++a)
        for (size_t b = a + 1; b < texts.size(); ++b)
            if ((texts[a]->object != texts[b]->object || texts[a]->owner != texts[b]->owner) &&
                overlaps(of(*texts[a]), of(*texts[b])) && !coveredWhereTheyMeet(*texts[a], *texts[b]))
                fail("text \"" + texts[a]->content + "\" of '" + texts[a]->owner + "' " + describe(of(*texts[a])) +
                     " overlaps text \"" + texts[b]->content + "\" of '" + texts[b]->owner + "' " +
                     describe(of(*texts[b])));
    for (const auto* t : texts)
        for (const auto* p : pictures) {
            if (t->owner == "tooltip") break;  // the tooltip's text lies on its own body
            if (!overlaps(of(*t), of(*p)) || coveredWhereTheyMeet(*t, *p) || underInstrument(*t, p->owner)) continue;
            // A picture of a box drawn over the text's screen (a title button standing out of
            // its box's edge) covers the screen's text.
            {
                auto te = elements.find(t->object), pe = elements.find(p->object);
                if (te != elements.end() && pe != elements.end() && pe->second.top != te->second.top &&
                    pe->second.topOrder > te->second.topOrder && pe->second.top->getTypeName() == "simGuiDialogBox")
                    continue;
            }
            auto it = elements.find(t->object);
            if (it != elements.end()) {
                // A backdrop: drawn by the text's own element or one of its dialogs, or lying under
                // the whole of its top-level element.
                auto pe = elements.find(p->object);
                if (pe != elements.end() && ancestorOf(pe->second.e, it->second.e) && p->object != t->object)
                    continue;
                // The element's own face under its caption, or a picture element of its dialog
                // under the whole of it (a row's strip under the row's name).
                if (p->object == t->object && inside(it->second.box, of(*p))) continue;
                if (pe != elements.end() && pe->second.e->getTypeName() == "simGuiImage" &&
                    pe->second.top == it->second.top && pe->second.order < it->second.order &&
                    inside(it->second.box, of(*p)))
                    continue;
                if (inside(elements.find(it->second.top) != elements.end() ? elements[it->second.top].box : it->second.box,
                           of(*p), 0))
                    continue;
            } else if (panelOf.count(t->owner) && p->owner == t->owner && p->content != "move arrow") {
                continue;  // an instrument's own face and digits
            } else if (panelOf.count(t->owner) && elements.count(p->object)) {
                continue;  // the GUI, drawn after the instruments, covers the text (a drop-down hanging over it)
            }
            fail("text \"" + t->content + "\" of '" + t->owner + "' " + describe(of(*t)) + " lies over a picture of '" +
                 p->owner + "' " + describe(of(*p)));
        }

    // A text across the border of a framed element it does not belong to (a box, a button, a
    // list) is drawn over that frame.
    for (const auto* t : texts) {
        auto te = elements.find(t->object);
        if (te == elements.end()) continue;
        for (const auto& kv : elements) {
            simGuiElement* f = kv.second.e;
            static const std::set<std::string> framed = {"simGuiTextBox", "simGuiEditBox", "simGuiListBox", "simGuiComboBox",
                                                         "simGuiTable", "simGuiTreeViewBox", "simGuiProgressBar",
                                                         "simGuiButton"};
            if (f == te->second.e || !framed.count(f->getTypeName()) || ancestorOf(f, te->second.e) ||
                ancestorOf(te->second.e, f) || kv.second.top != te->second.top)
                continue;
            // A text on the face of its own framed box drawn later lies over the other's border
            // as that face does (a wizard's stage over the boxes of the stages under it).
            if (framed.count(te->second.e->getTypeName()) && te->second.order > kv.second.order) continue;
            if (overlaps(of(*t), kv.second.box) && !inside(of(*t), kv.second.box, 0))
                fail("text \"" + t->content + "\" of '" + t->owner + "' " + describe(of(*t)) + " crosses the border of '" +
                     f->getName() + "' " + describe(kv.second.box));
        }
    }

    // Texts drawn over the flight view (the overlay, the competition's and the recorder's
    // texts) keep off the instruments.
    for (const auto* t : texts) {
        if (elements.count(t->object) || panelOf.count(t->owner) || t->owner == "tooltip") continue;
        for (const auto& kv : panelOf)
            if (overlaps(of(*t), kv.second) && !underInstrument(*t, kv.first))
                fail("text \"" + t->content + "\" of '" + t->owner + "' " + describe(of(*t)) + " lies over the instrument '" +
                     kv.first + "' " + describe(kv.second));
    }

    // Inside the window (backgrounds wider than the window excepted).
    for (const auto& kv : elements) {
        const rect& r = kv.second.box;
        if (r.x1 - r.x0 >= W && r.x0 <= 0) continue;
        if (!inside(r, window, 0))
            fail("element '" + kv.second.e->getName() + "' " + describe(r) + " lies outside the window " + describe(window));
    }
    for (const auto& kv : panelOf)
        if (!inside(kv.second, window, 0))
            fail("instrument '" + kv.first + "' " + describe(kv.second) + " lies outside the window " + describe(window));
    // What an element draws beyond its rectangle (a menu's or a list's drop-down, a tooltip),
    // the markers on the view and the texts over the view keep inside the window too.
    for (const auto* r : reaches)
        if (!inside(of(*r), window, 0))
            fail(r->content + " of '" + r->owner + "' " + describe(of(*r)) + " lies outside the window " + describe(window));
    // A marker keeps the instruments' margins: 5 pixels from the sides and the bottom, and
    // below the menu bar. (A marker or a text over the view wholly beyond the window's edge is
    // not seen, as the place it marks is out of the view: one that the edge cuts is a fault.)
    const rect markerRoom{5, 30, W - 5, H - 5};
    for (const auto* m : markers)
        if (!inside(of(*m), markerRoom, 0) && overlaps(of(*m), window))
            fail("marker \"" + m->content + "\" " + describe(of(*m)) + " lies outside the window's room for markers " +
                 describe(markerRoom));
    for (const auto* t : texts)
        if (!elements.count(t->object) && !inside(of(*t), window, 0) && overlaps(of(*t), window))
            fail("text \"" + t->content + "\" of '" + t->owner + "' " + describe(of(*t)) + " lies outside the window " +
                 describe(window));

    // A tooltip belongs to what lies under the pointer: the topmost element there, or one that
    // holds it. A tooltip left from an element the pointer has left, or that a dialog now
    // covers, is a fault.
    if (g_guiManager->lastTooltipAlpha >= 1 && g_input && g_input->mouse)
        for (const auto* r : reaches) {
            if (r->owner != "tooltip") continue;
            const float mx = float(g_input->mouse->x), my = float(g_input->mouse->y);
            simGuiElement* top = nullptr;
            for (const auto& kv : elements) {
                const rect& b = kv.second.box;
                if (mx >= b.x0 && mx <= b.x1 && my >= b.y0 && my <= b.y1 && (!top || kv.second.order > orderOf[top]))
                    top = kv.second.e;
            }
            bool owned = false;
            for (simGuiElement* e = top; e && !owned; e = e->getParent()) owned = e->tooltipText == g_guiManager->tooltipText;
            if (!owned)
                fail("the tooltip \"" + g_guiManager->tooltipText + "\" " + describe(of(*r)) + " stays where the pointer (" +
                     std::to_string(int(mx)) + "," + std::to_string(int(my)) + ") is over " +
                     (top ? "'" + top->getName() + "'" : std::string("no element")));
        }

    // Markers on the view: apart from each other, and not under an instrument, a docked panel
    // or an element, which would take their clicks.
    std::vector<const simDrawTrace::item*> seenMarkers;
    for (const auto* m : markers)
        if (overlaps(of(*m), window)) seenMarkers.push_back(m);
    markers = seenMarkers;
    for (size_t a = 0; a < markers.size(); ++a)
        for (size_t b = a + 1; b < markers.size(); ++b)
            if (overlaps(of(*markers[a]), of(*markers[b])))
                fail("marker \"" + markers[a]->content + "\" " + describe(of(*markers[a])) + " overlaps marker \"" +
                     markers[b]->content + "\" " + describe(of(*markers[b])));
    for (const auto* m : markers) {
        for (const auto& kv : panelOf)
            if (overlaps(of(*m), kv.second))
                fail("marker \"" + m->content + "\" " + describe(of(*m)) + " lies under the instrument '" + kv.first + "' " +
                     describe(kv.second) + ", which takes its clicks");
        for (const auto& kv : elements) {
            const rect& b = kv.second.box;
            if (b.x1 - b.x0 >= W && b.x0 <= 0) continue;  // a backdrop
            if (kv.second.e->getParent() == nullptr && overlaps(of(*m), b))
                fail("marker \"" + m->content + "\" " + describe(of(*m)) + " lies under '" + kv.second.e->getName() + "' " +
                     describe(b) + ", which takes its clicks");
        }
    }

    // A part of an element the pilot clicks (a scroll bar) is not covered by an element drawn
    // after it that takes clicks (a label's box may reach over it), which would hide it and take
    // its clicks.
    for (const auto* c : controls) {
        auto owner = elements.find(c->object);
        if (owner == elements.end() || hidden(*c)) continue;
        for (const auto& kv : elements)
            if (kv.second.top == owner->second.top && kv.second.order > owner->second.order &&
                !ancestorOf(kv.second.e, owner->second.e) &&
                kv.second.e->getTypeName() != "simGuiDialogBox" && kv.second.e->getTypeName() != "simGuiLabel" &&
                overlaps(of(*c), kv.second.box))
                fail("'" + kv.second.e->getName() + "' " + describe(kv.second.box) + " covers the " + c->content + " of '" +
                     c->owner + "' " + describe(of(*c)) + " and takes its clicks");
    }

    // A slider's knob stands out of its track, centred on the slider's top edge: it covers no
    // other control of its screen there (the row above, a progress bar), which it would hide
    // and whose clicks it would take. (Group frames, labels and pictures are no controls.)
    static const std::set<std::string> notControls = {"simGuiDialogBox", "simGuiLabel", "simGuiImage",
                                                      "simGuiGroupFrame"};
    for (const auto* k : controls) {
        auto slider = elements.find(k->object);
        if (k->content != "knob" || slider == elements.end() || hidden(*k)) continue;
        for (const auto& kv : elements)
            if (kv.second.e != slider->second.e && !notControls.count(kv.second.e->getTypeName()) &&
                kv.second.top == slider->second.top && !ancestorOf(kv.second.e, slider->second.e) &&
                overlaps(of(*k), kv.second.box))
                fail("the knob of '" + k->owner + "' " + describe(of(*k)) + " covers '" + kv.second.e->getName() + "' " +
                     describe(kv.second.box));
    }

    // The text on a drop-down list's face ends before its button: a text run under the button's
    // arrow loses its end there (a channel's number).
    for (const auto* b : controls) {
        if (b->content != "drop-down button" || hidden(*b)) continue;
        for (const auto* t : texts)
            if (t->object == b->object && t->owner == b->owner && overlaps(of(*t), of(*b)))
                fail("text \"" + t->content + "\" " + describe(of(*t)) + " of '" + t->owner + "' runs under its " +
                     b->content + " " + describe(of(*b)));
    }

    // An instrument's figures: each glyph clear of the next (at least a pixel between), and,
    // where the instrument names its read-out windows, inside one of them.
    for (size_t a = 0; a < glyphs.size(); ++a) {
        const rect ga = of(*glyphs[a]);
        for (size_t b = a + 1; b < glyphs.size(); ++b) {
            if (glyphs[a]->owner != glyphs[b]->owner) continue;
            const rect gb = of(*glyphs[b]);
            if (std::min(ga.x1, gb.x1) - std::max(ga.x0, gb.x0) > -touch && std::min(ga.y1, gb.y1) - std::max(ga.y0, gb.y0) > 0)
                fail("glyph '" + glyphs[a]->content + "' " + describe(ga) + " of '" + glyphs[a]->owner + "' touches glyph '" +
                     glyphs[b]->content + "' " + describe(gb));
        }
        bool ownsReadouts = false, inOne = false;
        for (const auto* r : readouts)
            if (r->owner == glyphs[a]->owner) {
                ownsReadouts = true;
                inOne = inOne || inside(ga, of(*r), 0);
            }
        if (ownsReadouts && !inOne)
            fail("glyph '" + glyphs[a]->content + "' " + describe(ga) + " of '" + glyphs[a]->owner +
                 "' lies outside its read-out windows");
    }

    // Instruments, docked panels and the menu bar do not cover each other. A docked panel is a
    // top-level dialog that is neither modal nor centred, with everything it holds.
    std::vector<std::pair<std::string, rect>> blocks(panelOf.begin(), panelOf.end());
    std::map<simGuiElement*, rect> docked;
    for (const auto& kv : elements) {
        simGuiElement* top = kv.second.top;
        // A centred dialog (a window the pilot answers or closes, such as the round's scoreboard)
        // stands over the view rather than beside it.
        bool isPanel = top->getTypeName() == "simGuiDialogBox" && !static_cast<simGuiDialogBox*>(top)->modal &&
                       static_cast<simGuiDialogBox*>(top)->alignment != simGuiElementManager::getAlignment("centre");
        bool isMenuBar = top->getTypeName() == "simGuiMenuBar" || top->getTypeName() == "simGuiMenu";
        if (!isPanel && !isMenuBar) continue;
        if (kv.second.box.x1 - kv.second.box.x0 >= W && top != kv.second.e) continue;  // a backdrop
        // What a panel opens below its own rectangle while the pilot uses it (the recorder's
        // colour and speed drop-downs) hangs over the view for that while, as a list's
        // drop-down does: it is not where the panel stands.
        if (top != kv.second.e && isPanel && kv.second.box.y1 > float(top->getY() + top->getHeight()) + touch) continue;
        auto d = docked.find(top);
        if (d == docked.end()) docked[top] = kv.second.box;
        else {
            d->second.x0 = std::min(d->second.x0, kv.second.box.x0);
            d->second.y0 = std::min(d->second.y0, kv.second.box.y0);
            d->second.x1 = std::max(d->second.x1, kv.second.box.x1);
            d->second.y1 = std::max(d->second.y1, kv.second.box.y1);
        }
    }
    for (const auto& kv : docked) blocks.push_back({kv.first->getName(), kv.second});
    for (size_t a = 0; a < blocks.size(); ++a)
        for (size_t b = a + 1; b < blocks.size(); ++b)
            if (overlaps(blocks[a].second, blocks[b].second))
                fail("'" + blocks[a].first + "' " + describe(blocks[a].second) + " covers '" + blocks[b].first + "' " +
                     describe(blocks[b].second));
    // An instrument's title buttons (close, options), which stand above its body and take their
    // clicks there, lie under no other instrument and no panel beside the view (a docked dialog
    // the GUI draws in front takes the click instead). A window over the view that the pilot
    // answers first (the round's scoreboard) and a drop-down open while he uses it may cover
    // them; the menu bar is the top margin that the buttons of an instrument docked at the top
    // reach into.
    for (const auto* c : controls) {
        if (!panelOf.count(c->owner) || (c->content != "close button" && c->content != "options button")) continue;
        for (const auto& b : blocks)
            if (b.first != c->owner && b.first != "mainMenuBar" && overlaps(of(*c), b.second)) {
                fail("the " + c->content + " of '" + c->owner + "' " + describe(of(*c)) + " lies under '" + b.first + "' " +
                     describe(b.second));
                break;
            }
    }
    findPicturesOutsideTheirElement(pictures, reaches, elements, fail);
    findTextBoxesThatCutTheirText(elements, texts, controls, fail);
    findPointedDescriptionsCut(elements, texts, controls, fail);
    findFiguresOnTheirInstrumentsParts(trace, fail);
    picturesPastTheirPanelsShape(trace, fail);
    textsCrammedOnTheirFace(trace, fail);
    tooltipWithThePointerOffTheWindow(trace, fail);
    textsOverAModelInset(trace, fail);
    modelsCutByTheirFrame(trace, fail);
    centredDialogsOverPanels(W, fail);
    panelsOverThePilotsModel(trace, W, fail);
    seeThroughInstruments(trace, fail);
    dialogsKeepTheirOwnParts(elements, fail);
    return failures;
}

std::vector<std::string> check(const std::string& screen) {
    simDrawTrace trace;
    {
        simDrawTraceScope scope(trace);
        g_zarnApplication->redraw();
    }
    float W = 0, H = 0;
    simGuiElement::getScreenSize(W, H);
    // CORVANE_LAYOUT_SHOTS names a folder for a picture of every frame checked, to look at.
    if (const char* shots = std::getenv("CORVANE_LAYOUT_SHOTS")) {
        std::string file;
        for (char c : screen) file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        // Saved from the back buffer as the renderer's screenshot does, without its message in
        // the log (which the next frames would show).
        gfxSurface* back = nullptr;
        gfxDevice* device = g_graphics && g_graphics->renderer ? g_graphics->renderer->getDevice() : nullptr;
        if (device && device->getBackBuffer(0, &back) == gfxOk && back) {
            gfxBitmapFile::saveSurface(back, std::string(shots) + "/" + file + ".bmp");
            back->release();
        }
    }
    return checkTrace(screen, trace, W, H);
}

}  // namespace layoutCheck
