#include "app/core/zarnViewLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace {

using box = zarnViewLayout::box;
using element = zarnViewLayout::element;
using view = zarnViewLayout::view;

// Between elements placed beside each other, as the instruments keep from the window's edges.
constexpr float gap = 5;
// A toolbar keeps this far from the next one in a row.
constexpr float toolbarGap = 8;

float overlapArea(const box& a, const box& b) {
    const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0), h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    return w > 0 && h > 0 ? w * h : 0;
}

// What is taken so far, the followed models' places, and the window.
struct board {
    zarnViewLayout::scene& s;

    bool insideWindow(const box& b) const {
        return b.x0 >= 5 && b.y0 >= 30 && b.x1 <= s.width - 5 && b.y1 <= s.height - 5;
    }
    bool clearOfTaken(const box& b, float g) const {
        for (const auto& t : s.taken)
            if (b.meets(t.second, g)) return false;
        return true;
    }
    bool clearOfModels(const box& b) const {
        for (const box& z : s.zones)
            if (b.meets(z)) return false;
        return true;
    }
    // A body inside the window, clear of what is taken and of the models; its title buttons
    // clear of what is taken and inside the window.
    bool clear(const std::vector<box>& bodies, const std::vector<box>& buttons, float g = gap) const {
        for (const box& b : bodies)
            if (!insideWindow(b) || !clearOfTaken(b, g) || !clearOfModels(b)) return false;
        for (const box& b : buttons)
            if (b.x0 < 0 || b.y0 < 0 || b.x1 > s.width || !clearOfTaken(b, 0)) return false;
        return true;
    }
    bool clear(const box& b, float g = gap) const { return clear(std::vector<box>{b}, {}, g); }
    // How much a candidate covers, for a last resort: the followed models themselves, what is
    // taken, and the room around the models.
    std::tuple<float, float, float> cover(const std::vector<box>& bodies) const {
        float models = 0, taken = 0, room = 0;
        for (const box& b : bodies) {
            for (const view& v : s.views)
                if (v.hasModel) models += overlapArea(b, v.model);
            for (const auto& t : s.taken) taken += overlapArea(b, t.second);
            for (const box& z : s.zones) room += overlapArea(b, z);
            if (!insideWindow(b)) taken += 1e6f;
        }
        return {models, taken, room};
    }
    void take(element& e) {
        e.shown = true;
        for (const box& b : e.placed) s.taken.push_back({e.name, b});
        for (const box& b : e.buttons) s.taken.push_back({e.name, b});
    }
    // The free stretches of the band y0..y1 between the window's margins, keeping the gap from
    // what is taken and off the models.
    std::vector<std::pair<float, float>> freeStretches(float y0, float y1) const {
        std::vector<std::pair<float, float>> blocked;
        const box band{5, y0, s.width - 5, y1};
        for (const auto& t : s.taken)
            if (band.meets(t.second, gap)) blocked.push_back({t.second.x0 - gap, t.second.x1 + gap});
        for (const box& z : s.zones)
            if (band.meets(z)) blocked.push_back({z.x0, z.x1});
        std::sort(blocked.begin(), blocked.end());
        std::vector<std::pair<float, float>> out;
        float from = 5;
        for (const auto& b : blocked) {
            if (b.first > from) out.push_back({from, b.first});
            from = std::max(from, b.second);
        }
        if (s.width - 5 > from) out.push_back({from, s.width - 5});
        return out;
    }
};

// The title buttons of a body as they stand above it: the close button, and the options
// button left of it, as the element reports them for its own place (moved with the body).
std::vector<box> buttonsAt(const element& e, const box& body) {
    std::vector<box> out;
    if (e.own.empty()) return out;
    const float dx = body.x1 - e.own[0].x1, dy = body.y0 - e.own[0].y0;
    for (const box& b : e.buttons) out.push_back(b.moved(dx, dy));
    return out;
}

// An instrument during a tuition video where it meets the bar or its subtitles: straight up at
// its own side, or at the left or right edge, whichever place is clear lowest (the least way
// from where it stands); none clear: not shown.
void stepAside(board& b, element& e) {
    const box own = e.own[0];
    const float w = own.width(), h = own.height();
    bool found = false;
    box best;
    for (float x : {own.x0, 5.0f, b.s.width - 5 - w})
        for (float y = std::min(own.y0, b.s.height - 5 - h); y >= 30 && !(found && y <= best.y0); --y) {
            const box at{x, y, x + w, y + h};
            if (b.clear({at}, buttonsAt(e, at))) {
                best = at;
                found = true;
                break;
            }
        }
    if (!found) {
        e.shown = false;
        return;
    }
    e.buttons = buttonsAt(e, best);
    e.placed = {best};
}

// A mode's toolbars: the arrangements tried, in order.
void placeToolbars(board& b, element& e, const element* panel) {
    const std::vector<box>& own = e.own;
    // In a row along the top: the highest where it is, each next one right of the one before.
    std::vector<size_t> order(own.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t c) { return own[a].y0 < own[c].y0; });
    std::vector<box> row = own;
    for (size_t k = 1; k < order.size(); ++k) {
        const box& before = row[order[k - 1]];
        const box& it = own[order[k]];
        row[order[k]] = {before.x1 + toolbarGap, row[order[0]].y0, before.x1 + toolbarGap + it.width(),
                         row[order[0]].y0 + it.height()};
    }
    auto shifted = [](const std::vector<box>& boxes, float dx, float dy) {
        std::vector<box> out;
        for (const box& x : boxes) out.push_back(x.moved(dx, dy));
        return out;
    };
    auto extent = [](const std::vector<box>& boxes) {
        box r{1e9f, 1e9f, -1e9f, -1e9f};
        for (const box& x : boxes)
            r = {std::min(r.x0, x.x0), std::min(r.y0, x.y0), std::max(r.x1, x.x1), std::max(r.y1, x.y1)};
        return r;
    };
    std::vector<std::vector<box>> candidates = {own, row};
    if (panel && !panel->placed.empty()) {
        const box p = panel->placed[0];
        for (const std::vector<box>* arrangement : std::initializer_list<const std::vector<box>*>{&own, &row}) {
            const box r = extent(*arrangement);
            // Beside the panel on its left, at their own heights; below it.
            candidates.push_back(shifted(*arrangement, p.x0 - toolbarGap - r.x1, 0));
            candidates.push_back(shifted(*arrangement, 0, p.y1 + toolbarGap - r.y0));
        }
    }
    for (const auto& c : candidates)
        if (b.clear(c, {}, 4)) {
            e.placed = c;
            return;
        }
    // Else lower down, below what the pilot or the bars put at the top (the message bar dragged
    // there): the first place clear going down, as they are or in a row.
    for (float dy = 2; dy < b.s.height; dy += 2)
        for (const std::vector<box>* arrangement : std::initializer_list<const std::vector<box>*>{&own, &row}) {
            const std::vector<box> c = shifted(*arrangement, 0, dy);
            if (extent(c).y1 > b.s.height - 5) continue;
            if (b.clear(c, {}, 4)) {
                e.placed = c;
                e.needRoom = panel != nullptr;
                return;
            }
        }
    // No place is clear: the panel is asked to make room, and meanwhile they take the place
    // that covers the least of the followed model, then of what is taken, then of the room
    // around the model.
    e.needRoom = panel != nullptr;
    const std::vector<box>* best = &candidates.front();
    auto least = b.cover(*best);
    for (const auto& c : candidates) {
        const auto cover = b.cover(c);
        if (cover < least) least = cover, best = &c;
    }
    e.placed = *best;
}

// The message bar docked in the middle of the bottom edge.
bool placeBarAtTheBottom(board& b, element& e, float pw, float ph) {
    const float W = b.s.width, H = b.s.height;
    const float minW = e.minimumWidth, minH = e.minimumHeight;
    const box column{W / 2 - minW / 2, 0, W / 2 + minW / 2, H};
    // What stands over the view, each element as one block (its body with its title buttons).
    std::vector<std::pair<std::string, box>> blocks;
    for (const auto& t : b.s.taken) {
        auto it = std::find_if(blocks.begin(), blocks.end(), [&](const auto& k) { return k.first == t.first; });
        if (it == blocks.end()) blocks.push_back(t);
        else it->second = {std::min(it->second.x0, t.second.x0), std::min(it->second.y0, t.second.y0),
                           std::max(it->second.x1, t.second.x1), std::max(it->second.y1, t.second.y1)};
    }
    // Its bottom: above what stands in the bottom's middle (with its title buttons).
    float bottom = H - 5;
    for (bool moved = true; moved && bottom - minH >= 30;) {
        moved = false;
        const box band{column.x0, bottom - minH, column.x1, bottom};
        for (const auto& t : blocks)
            if (band.meets(t.second, gap)) {
                bottom = std::min(bottom, t.second.y0 - gap);
                moved = true;
            }
    }
    // Its top: below what stands above it in the middle, the followed model's place included.
    float top = 30;
    for (const auto& t : b.s.taken)
        if (t.second.x0 < column.x1 + gap && t.second.x1 > column.x0 - gap && t.second.y1 + gap <= bottom)
            top = std::max(top, t.second.y1 + gap);
    for (const box& z : b.s.zones)
        if (z.x0 < column.x1 && z.x1 > column.x0 && z.y1 <= bottom) top = std::max(top, z.y1 + gap);
    for (float h = std::min(ph, bottom - top); h >= minH; h -= 5) {
        float left = 5, right = W - 5;
        for (const auto& stretch : b.freeStretches(bottom - h, bottom))
            if (stretch.first <= W / 2 && W / 2 <= stretch.second) left = stretch.first, right = stretch.second;
        if (!(left <= W / 2 && W / 2 <= right)) continue;
        const float w = std::min(pw, right - left);
        if (w < minW) continue;
        const float x = std::min(std::max(W / 2 - w / 2, left), right - w);
        const box at{x, bottom - h, x + w, bottom};
        if (b.clear({at}, buttonsAt(e, at))) {
            e.placed = {at};
            e.buttons = buttonsAt(e, at);
            return true;
        }
    }
    return false;
}

// Elsewhere: the first band from the top with room for it, as wide as the pilot made it or the
// stretch allows (a stretch of at least `least`).
bool placeBarInABand(board& b, element& e, float pw, float ph, float least) {
    const float H = b.s.height;
    for (float y = 30; y + e.minimumHeight <= H - 5; y += 5)
        for (float h = std::min(ph, H - 5 - y); h >= e.minimumHeight; h -= 10) {
            std::pair<float, float> widest{0, 0};
            for (const auto& stretch : b.freeStretches(y, y + h))
                if (stretch.second - stretch.first > widest.second - widest.first) widest = stretch;
            const float room = widest.second - widest.first;
            if (room < least) continue;
            const float w = std::min(pw, room);
            const float x = widest.first + (room - w) / 2;
            const box at{x, y, x + w, y + h};
            if (b.clear({at}, buttonsAt(e, at))) {
                e.placed = {at};
                e.buttons = buttonsAt(e, at);
                return true;
            }
        }
    return false;
}

void placeMessageBar(board& b, element& e) {
    const box own = e.own[0];
    const float pw = std::min(own.width(), b.s.width - 10), ph = std::min(own.height(), b.s.height - 35);
    if (placeBarAtTheBottom(b, e, pw, ph)) return;
    if (placeBarInABand(b, e, pw, ph, std::min(pw, 250.0f))) return;
    if (placeBarInABand(b, e, pw, ph, e.minimumWidth)) return;
    e.shown = false;
}

void placeScoreBox(board& b, element& e) {
    const box own = e.own[0];
    const zarnViewLayout::view* v =
        e.view >= 0 && e.view < int(b.s.views.size()) ? &b.s.views[size_t(e.view)] : nullptr;
    const float top = v ? v->area.y0 : 0, bottom = v ? v->area.y1 : b.s.height;
    const float h = own.height();
    auto at = [&](float y) { return box{own.x0, y, own.x1, y + h}; };
    // On what stands at the bottom, but below the middle of the view, where the model is.
    const float middle = top + std::floor((bottom - top) / 2 + (bottom - top) * 0.07f);
    for (float y = own.y0; y >= middle; --y)
        if (b.clear(at(y), 4)) {
            e.placed = {at(y)};
            return;
        }
    // Else at the top, under what stands there.
    for (float y = std::max(top, 30.0f) + 5; y + h <= top + (bottom - top) / 2 - 20 + h / 2; ++y)
        if (b.clear(at(y), 4)) {
            e.placed = {at(y)};
            return;
        }
    e.placed = e.own;
}

void placePrompt(board& b, element& e) {
    const box own = e.own[0];
    for (float d = 0; d < b.s.height; ++d)
        for (float dy : {-d, d})
            if (b.clear(own.moved(0, dy), 4)) {
                e.placed = {own.moved(0, dy)};
                return;
            }
    e.placed = e.own;
}

}  // namespace

bool zarnViewLayout::box::meets(const box& o, float g) const {
    return std::min(x1 + g, o.x1) - std::max(x0 - g, o.x0) > 0 && std::min(y1 + g, o.y1) - std::max(y0 - g, o.y0) > 0;
}

void zarnViewLayout::place(scene& s) {
    s.taken.clear();
    s.zones.clear();
    // Where the followed models are: nothing placed covers them (in a training exercise, the
    // room the model moves in too: its size on every side); a view that follows none keeps its
    // middle, where a model starts, free.
    // The view follows its model and keeps it near its middle (a flying model a little
    // behind): that middle is kept free as well.
    for (const view& v : s.views) {
        if (v.area.width() <= 0 || v.area.height() <= 0) continue;
        if (v.hasModel) {
            const float span = v.training ? std::max(v.model.width(), v.model.height()) : 8;
            s.zones.push_back(v.model.grown(span));
        }
        const float cx = (v.area.x0 + v.area.x1) / 2, cy = (v.area.y0 + v.area.y1) / 2;
        const float w = v.area.width(), h = v.area.height();
        s.zones.push_back({cx - 0.05f * w, cy - 0.08f * h, cx + 0.05f * w, cy + 0.04f * h});
    }
    board b{s};
    for (element& e : s.elements) {
        e.placed.clear();
        e.shown = true;
        e.needRoom = false;
    }
    auto each = [&](kind what, const std::function<void(element&)>& placeOne) {
        for (element& e : s.elements)
            if (e.what == what && !e.own.empty()) {
                placeOne(e);
                if (e.shown) b.take(e);
            }
    };
    // What stays where it is: placed by the pilot, then what its own rule places (the
    // recorder's panel at its dock going below what the pilot put there; out of its dock it
    // is the pilot's and stays where he put it).
    for (element& e : s.elements)
        if (e.what != fixed && e.byHand && !e.own.empty()) {
            e.placed = e.own;
            b.take(e);
        }
    each(fixed, [&b](element& e) {
        e.placed = e.own;
        if (!e.makesRoom || e.byHand || b.clearOfTaken(e.own[0], 4)) return;
        for (float dy = 1; e.own[0].y1 + dy <= b.s.height - 5; ++dy)
            if (b.clearOfTaken(e.own[0].moved(0, dy), 4)) {
                e.placed = {e.own[0].moved(0, dy)};
                return;
            }
    });
    auto notByHand = [](const std::function<void(element&)>& f) {
        return [f](element& e) {
            if (!e.byHand) f(e);
        };
    };
    // The instruments at their places; during a lesson those the bar or subtitles would cover
    // step aside.
    for (element& e : s.elements) {
        if (e.what != instrument || e.byHand || e.own.empty()) continue;
        e.placed = e.own;
        if (s.lesson && !b.clear(e.own, e.buttons)) stepAside(b, e);
        if (e.shown) b.take(e);
    }
    const element* panel = nullptr;
    for (const element& e : s.elements)
        if (e.makesRoom && !e.placed.empty()) panel = &e;
    // Pointers into the list stay valid: nothing is added while placing.
    each(toolbars, notByHand([&](element& e) { placeToolbars(b, e, panel); }));
    each(messageBar, notByHand([&](element& e) { placeMessageBar(b, e); }));
    each(scoreBox, notByHand([&](element& e) { placeScoreBox(b, e); }));
    each(prompt, notByHand([&](element& e) { placePrompt(b, e); }));
}

int zarnViewLayout::created = 0;

zarnViewLayout::membership zarnViewLayout::join(reporter report, applier apply) {
    subsystems.push_back({nextId, std::move(report), std::move(apply)});
    signature.clear();
    return {instance, nextId++};
}

void zarnViewLayout::leave(membership& m) {
    if (!holds(m)) return;
    const int id = m.id;
    subsystems.erase(
        std::remove_if(subsystems.begin(), subsystems.end(), [id](const subsystem& s) { return s.id == id; }),
        subsystems.end());
    signature.clear();
    m = membership();
}

namespace {

// What the pass depends on, but for where the models are (which it reads when it runs).
std::string signatureOf(const zarnViewLayout::scene& s) {
    std::string out;
    char buffer[160];
    auto add = [&](const box& b) {
        std::snprintf(buffer, sizeof buffer, "(%d,%d,%d,%d)", int(std::lround(b.x0)), int(std::lround(b.y0)),
                      int(std::lround(b.x1)), int(std::lround(b.y1)));
        out += buffer;
    };
    std::snprintf(buffer, sizeof buffer, "%gx%g %d;", double(s.width), double(s.height), int(s.lesson));
    out += buffer;
    for (const auto& v : s.views) {
        add(v.area);
        out += v.hasModel ? "m" : "-";
        out += v.training ? "t;" : ";";
    }
    for (const auto& e : s.elements) {
        std::snprintf(buffer, sizeof buffer, "|%s %d %d %g %g %d %d ", e.name.c_str(), int(e.what), int(e.byHand),
                      double(e.minimumWidth), double(e.minimumHeight), e.view, int(e.makesRoom));
        out += buffer;
        for (const box& b : e.own) add(b);
        out += "/";
        for (const box& b : e.buttons) add(b);
    }
    return out;
}

}  // namespace

void zarnViewLayout::run(double nowMs) {
    scene s;
    for (const subsystem& sub : subsystems)
        if (sub.report) sub.report(s);
    const std::string now = signatureOf(s);
    const bool changed = now != signature;
    if (changed) {
        signature = now;
        changedAt = nowMs;
    }
    if (changed || nowMs - changedAt <= settleMs) {
        if (locateModels) locateModels(s);
        place(s);
        last = std::move(s);
        ++passes;
    }
    for (const subsystem& sub : subsystems)
        if (sub.apply) sub.apply(*this);
}

const zarnViewLayout::element* zarnViewLayout::find(const std::string& name) const {
    for (const element& e : last.elements)
        if (e.name == name) return &e;
    return nullptr;
}

bool zarnViewLayout::isClear(const box& b, float g) const {
    for (const auto& t : last.taken)
        if (b.meets(t.second, g)) return false;
    for (const box& z : last.zones)
        if (b.meets(z, g)) return false;
    return true;
}

float zarnViewLayout::freeBottom(float band) const {
    float top = last.height;
    for (const auto& t : last.taken)
        if (t.second.y1 > last.height - band) top = std::min(top, t.second.y0 - gap);
    return top;
}

void zarnViewLayout::promptCentre(const std::string& name, float& cx, float& cy) const {
    const element* e = find(name);
    if (!e || e->placed.empty() || e->own.empty()) return;
    cx += (e->placed[0].x0 - e->own[0].x0);
    cy += (e->placed[0].y0 - e->own[0].y0);
}
