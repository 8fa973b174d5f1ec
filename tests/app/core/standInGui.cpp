/*
 * Keeps a flat list of elements in creation order and answers the application's GUI calls from it.
 * The create methods pass through add, which ties each element to the current form and resource
 * collection, and hand the element's address back as an opaque handle that the setters cast back.
 * Drawing walks the same list and works out positions from the parent chain at that moment.
 * Removal only sets a flag, so handles stay usable and tests can still inspect what was built.
 * findElement also plays the user on the language screen.
 */
#include "tests/app/core/standInGui.h"

#include "engine/core/simResources.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simTexture.h"
#include "engine/core/simScriptManager.h"

// Registers itself as the GUI service, so it must exist before code that reaches the GUI through
// g_services.
standInGui::standInGui() {
    g_services.gui = this;
}

void standInGui::render() { drawAll(); }

// The cast holds only for pointers this class handed out, since they are element objects
// underneath.
void standInGui::drawElement(simGuiElement* e) { draw(reinterpret_cast<element*>(e)); }

standInGui::~standInGui() {
    // A GUI registered after this one stays in place.
    if (g_services.gui == this) g_services.gui = nullptr;
}

// Adds up offsets from the outermost parent inwards. Only an element without a parent can be
// centred: a 300 wide dialog at x 10 in an 800 wide window starts at 10 + (800 - 300) / 2 = 260,
// and its child at x 20 lands at 280.
void standInGui::origin(const element* e, float& x, float& y) const {
    if (e->parent) {
        origin(e->parent, x, y);
        x += e->x;
        y += e->y;
        return;
    }
    x = e->x;
    y = e->y;
    if (e->kind == "dialog" && e->alignment == "centre" && g_graphics && g_graphics->window) {
        x += (g_graphics->window->renderWidth - e->width) / 2;
        y += (g_graphics->window->renderHeight - e->height) / 2;
    }
}

void standInGui::draw(element* e) {
    if (!e || e->removed || !e->visible || !g_graphics || !g_graphics->renderer) return;
    // Hiding or removing a parent leaves its children's own flags untouched, so the whole chain is
    // checked here.
    for (const element* p = e->parent; p; p = p->parent)
        if (p->removed || !p->visible) return;
    float x, y;
    origin(e, x, y);
    simRenderer* r = g_graphics->renderer;
    simVector2 c0(x, y), c1(x + e->width, y), c2(x + e->width, y + e->height), c3(x, y + e->height);
    if (e->kind == "image" || e->kind == "button") {
        simResource* resource = g_resources ? g_resources->getResource(e->texture, false) : nullptr;
        auto* texture = dynamic_cast<simTexture*>(resource);
        if (!texture) return;
        // Eight zeros mean that no corners were set, and the whole texture is shown.
        bool turned = false;
        for (float v : e->uv) turned = turned || v != 0;
        simVector2 uv0(0, 0), uv1(1, 0), uv2(1, 1), uv3(0, 1);
        if (turned) uv0 = {e->uv[0], e->uv[1]}, uv1 = {e->uv[2], e->uv[3]}, uv2 = {e->uv[4], e->uv[5]},
                    uv3 = {e->uv[6], e->uv[7]};
        r->drawQuad(c0, c1, c2, c3, 0xFFFFFFFFu, texture, uv0, uv1, uv2, uv3);
    } else if (e->kind == "dialog" && !e->text.empty()) {
        r->drawRectangle(c0, c2, 0xFF283440u, nullptr);
    } else if (e->kind == "progressBar") {
        r->drawRectangle(c0, c2, 0xFF505860u, nullptr);
    }
}

// Later elements are painted over earlier ones, so a dialog's panel lies beneath the children
// added to it afterwards.
void standInGui::drawAll() {
    for (auto& e : elements) draw(&e);
}

// The returned pointer stays valid as the list grows, because push_back on a deque does not move
// existing elements; a vector would break the handles.
standInGui::element* standInGui::add(const std::string& kind, const std::string& name, float x, float y, float w,
                                     float h) {
    element e;
    e.kind = kind;
    e.name = name;
    e.x = x, e.y = y, e.width = w, e.height = h;
    e.parent = form;
    e.collection = g_resources ? g_resources->getCurrentCollection() : std::string();
    elements.push_back(e);
    return &elements.back();
}

bool standInGui::setElementValue(const std::string& name, float) { return find(name) != nullptr; }

// Only records the request: visible stays set, so the elements are still drawn.
void standInGui::fadeOutElements(const std::vector<simGuiElement*>& list, float) {
    for (simGuiElement* e : list) reinterpret_cast<element*>(e)->fadedOut = true;
}

void* standInGui::createDialogBox(const std::string& name, float x, float y, float w, float h,
                                  const std::string& title, const std::string& alignment, const std::string& icon) {
    element* e = add("dialog", name, x, y, w, h);
    e->text = title;
    e->alignment = alignment;
    e->texture = icon;
    return e;
}

void* standInGui::createImage(const std::string& name, float x, float y, float w, float h, const std::string& texture) {
    element* e = add("image", name, x, y, w, h);
    e->texture = texture;
    return e;
}

void* standInGui::createLabel(const std::string& name, float x, float y, float w, float h, const std::string& text,
                              const std::string& font, const std::string& alignment) {
    element* e = add("label", name, x, y, w, h);
    e->text = text;
    e->font = font;
    e->alignment = alignment;
    return e;
}

// No texture is set here; setButtonImage supplies it later.
void* standInGui::createButton(const std::string& name, float x, float y, float w, float h, const std::string& text,
                               const std::string& function) {
    element* e = add("button", name, x, y, w, h);
    e->text = text;
    e->function = function;
    return e;
}

void* standInGui::createProgressBar(const std::string& name, float x, float y, float w, float h) {
    return add("progressBar", name, x, y, w, h);
}

void standInGui::setModal(void* d) {
    if (d) static_cast<element*>(d)->modal = true;
}
void standInGui::setVisible(void* e, bool v) {
    if (e) static_cast<element*>(e)->visible = v;
}
bool standInGui::isVisible(void* e) { return e && static_cast<element*>(e)->visible; }
// Takes effect at once, whatever the duration.
void standInGui::fadeIn(void* e, float) {
    if (!e) return;
    static_cast<element*>(e)->visible = true;
    static_cast<element*>(e)->fadedIn = true;
}
void standInGui::setText(void* e, const std::string& text) {
    if (e) static_cast<element*>(e)->text = text;
}
void standInGui::setTextureCorners(void* e, const float (&uv)[8]) {
    if (e)
        for (int i = 0; i < 8; ++i) static_cast<element*>(e)->uv[i] = uv[i];
}
void standInGui::setButtonImage(void* e, const std::string& texture) {
    if (e) static_cast<element*>(e)->texture = texture;
}
// Only slot 0 is stored; text for other slots is dropped, and getDataString answers those with an
// empty string.
void standInGui::setDataString(void* e, int slot, const std::string& text) {
    if (e && slot == 0) static_cast<element*>(e)->data0 = text;
}
void standInGui::setDataNumber(void* e, int slot, double value) {
    if (e && slot == 0) static_cast<element*>(e)->number0 = value;
}
std::string standInGui::getDataString(void* e, int slot) {
    return e && slot == 0 ? static_cast<element*>(e)->data0 : std::string();
}

// Searches backwards, so among elements sharing a name the newest one not removed wins.
standInGui::element* standInGui::find(const std::string& name) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (!it->removed && it->name == name) return &*it;
    return nullptr;
}

void* standInGui::findElement(const std::string& name) {
    element* e = find(name);
    // The counter moves only when the dialog was found and a pick is wanted. The first lookup
    // returns the dialog and the second makes the click.
    if (e && name == "dialog_chooseLanguage" && pickLanguage >= 0 && ++languageLookups == 2) {
        // What the user sees: the screen as the waiting loop's redraw left it.
        if (!languageScreenshot.empty() && g_graphics && g_graphics->renderer) {
            g_graphics->redraw();
            g_graphics->renderer->captureScreenshot(languageScreenshot);
        }
        // The user clicks a flag while the waiting loop runs.
        for (const auto& b : elements)
            if (!b.removed && b.kind == "button" && b.function == "func_initialLanguageSelection" &&
                static_cast<int>(b.number0) == pickLanguage) {
                g_scriptManager->callGlobalFunction(b.function, {b.name});
                // Stop here: if the handler created elements, the deque's iterators would no
                // longer be valid.
                break;
            }
        removeCollection("chooseLanguageCollection");
        // Searches again because e may just have been marked as removed.
        return find(name);
    }
    return e;
}

void standInGui::removeCollection(const std::string& collection) {
    // The handler destroyed the collection only when it ran; its effect is in the options.
    for (auto& e : elements)
        if (e.collection == collection) e.removed = true;
}

// Visibility is not considered, so a hidden modal dialog counts until it is removed.
bool standInGui::hasModalDialog() {
    for (const auto& e : elements)
        if (!e.removed && e.modal) return true;
    return false;
}
