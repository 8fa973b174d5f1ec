/*
 * Lets the first pilot's start be picked on the flying site with the mouse. Switching the mode on
 * builds a dialog and loads the ring texture into a collection of their own; switching it off
 * destroys that collection. While the mode is on, drawMarkers projects the spots and their sixteen
 * arrows to the screen, places the name labels and hands the results to choose, which keeps the
 * spot under the mouse in the working copy. A click then copies that choice into the stored start,
 * so onInputEvent depends on what the latest drawing selected.
 */
#include "app/core/zarnModelPositioning.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnOptions.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/core/simResources.h"
#include "engine/core/utilsVectors.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simFont.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/scene/simTexture.h"
#include "engine/render/simDrawTrace.h"

namespace {
// Gives null when the resources or the application are absent, or when what is found under the
// name is not a texture.
simTexture* loadedTexture(const std::string& folder, const std::string& name, const std::string& options) {
    if (!g_resources || !g_zarnApplication) return nullptr;
    g_resources->loadResource(g_zarnApplication, folder, name, options, false, true, 0);
    return dynamic_cast<simTexture*>(g_resources->getResource(name, false));
}

void buildDialog() {
    if (!g_resources) return;
    std::string previous = g_resources->getCurrentCollection();
    // The dialog's parts and the ring go into the mode's own collection, so destroying that one
    // collection removes them together. The previous collection is made current again at the end.
    g_resources->setCurrentCollection(zarnModelPositioning::collectionName);
    loadedTexture("textures/environments", "modelPositioningRing.bmp", "");
    simTexture* exitIcon = loadedTexture("GUI/icons", "exitIcon.bmp", "noCompression");
    simTexture* fade = loadedTexture("GUI/graphics", "black_fade_vertical.bmp", "noCompression");
    if (g_guiManager) {
        const int width = 260, height = 70;
        auto* dialog = new simGuiDialogBox("dialog_setModelPosition", 0, 0, width, height, "", "bottomCentre", nullptr);
        // The new dialog stays current while its elements are constructed, and is cleared
        // afterwards so that elements made later do not find it set.
        g_guiManager->currentDialogForm = dialog;
        // The fade reaches 1000 units past either side of the 260-wide dialog, so it runs from
        // -1000 to 1260.
        new simGuiImage("image_fade", -1000, 0, width + 2000, height, fade);
        auto* title = new simGuiLabel("label_title", 0, 6, width, 24, "simGuiFontId_medium", "Change model position",
                                      "centre");
        simColour white;
        white.set(255, 255, 255, 255);
        title->setColour(white);
        // The button runs the same handler as the menu entry, which toggles the mode and so leaves
        // it here. Button and icon are each centred by their own width: (260 - 40) / 2 = 110 and
        // (260 - 32) / 2 = 114.
        new simGuiButton("button_exitPositionMode", (width - 40) / 2, 30, 40, 36, "", "func_menu_positionModel");
        new simGuiImage("newImage5", (width - 32) / 2, 32, 32, 32, exitIcon);
        g_guiManager->currentDialogForm = nullptr;
    }
    g_resources->setCurrentCollection(previous.empty() ? "general" : previous);
}
}  // namespace

// Entering and leaving share the second half: either way the models are destroyed and the first
// camera is turned to the first pilot's start. After leaving, that start is the one just chosen,
// if a click changed it.
void zarnModelPositioning::setMode(bool enable) {
    on = enable;
    if (on) buildDialog();
    else if (g_resources) g_resources->destroyCollection(collectionName);
    if (!g_zarnApplication) return;
    g_zarnApplication->destroyAllModels(false);
    zarnModelSpot start = g_zarnApplication->getModelStartPosition(g_zarnOptions ? g_zarnOptions->modelCategory[0] : 1, 0);
    g_zarnApplication->cameraLookAt(0, start.position);
}

// Leaves the mode without touching models or cameras, unlike setMode. The selection is dropped
// too, since it was copied from a spot of the departing site. Does nothing when the mode is off.
void zarnModelPositioning::leaveWithSite() {
    if (!on) return;
    on = false;
    selected = false;
    if (g_resources) g_resources->destroyCollection(collectionName);
}

// Kind 5 is shown for every category, any other kind just for its own: with category 2, spots of
// kinds 2 and 5 appear. A spot still named "spot" is left out.
bool zarnModelPositioning::isShown(const vxFlyingSiteSpot& spot, int category) {
    return spot.name != "spot" && (spot.kind == 5 || spot.kind == category);
}

// Each arrow owns the half-open range from its own angle up to the next one's. A negative heading,
// or one of sixteen steps or more, gives -1, which matches no arrow when drawing.
int zarnModelPositioning::arrowOfHeading(float heading) {
    for (int k = 0; k < 16; ++k) {
        float a = k * arrowStep;
        if (heading >= a && heading < a + arrowStep) return k;
    }
    return -1;
}

std::vector<zarnModelPositioning::markerLook> zarnModelPositioning::choose(const std::vector<marker>& markers,
                                                                           float mouseX, float mouseY,
                                                                           const vxFlyingSiteSpot& stored) {
    selected = false;
    std::vector<markerLook> looks;
    float nearestName = 1e9f;
    for (const marker& m : markers) {
        markerLook look;
        bool chosenHere = false;
        // The stored start is recognised by its spot's name. Its marker reacts to the arrows, to
        // change the heading; the other markers react to their names, to change the spot.
        look.current = m.spot.name == stored.name;
        if (look.current) {
            int nearest = -1;
            float best = 0;
            for (int k = 0; k < 16; ++k) {
                float dx = std::fabs(m.arrowX[k] - mouseX), dy = std::fabs(m.arrowY[k] - mouseY);
                // An arrow counts within 20 pixels on both axes, and among those the smallest
                // squared distance wins: offsets (3, 4) give 25 and beat (6, 0) with 36.
                if (dx > 20 || dy > 20) continue;
                float d = dx * dx + dy * dy;
                if (nearest < 0 || d < best) nearest = k, best = d;
            }
            if (nearest >= 0) {
                look.redArrow = nearest;
                look.redAlpha = 255;
                working = m.spot;
                // The small addition keeps the heading inside the arrow's own range, so that
                // rounding cannot make arrowOfHeading fall back to the arrow before. Arrow 3 is
                // stored just above three steps and is read back as 3.
                working.angle1 = nearest * arrowStep + 0.001f;
                selected = chosenHere = true;
            } else {
                look.redArrow = arrowOfHeading(stored.angle1);
            }
        } else {
            look.redArrow = arrowOfHeading(m.spot.angle1);
            // Of two names near the mouse, the nearer is chosen.
            const float px = m.labelShown ? m.labelX : m.screenX, py = m.labelShown ? m.labelY : m.screenY;
            // The larger of the two axis distances is used, so the reach is a square: offsets of
            // 30 and 40 count as 40 and are within 50. It is measured from the drawn label, which
            // may have been moved away from its spot.
            const float d = std::max(std::fabs(px - mouseX), std::fabs(py - mouseY));
            if (d <= 50 && d < nearestName) {
                nearestName = d;
                working = m.spot;
                selected = chosenHere = true;
            }
        }
        look.labelAlpha = look.current || chosenHere ? 255 : 155;
        looks.push_back(look);
    }
    return looks;
}

// Returns true just when the stored start really changed. The heading of an arrow is computed the
// same way each time, so clicking the same arrow again compares equal and reports no change.
bool zarnModelPositioning::onInputEvent(const simInputEvent& event, vxFlyingSiteSpot& stored) {
    if (!on || event.type != simInputEvent::mouseButton || event.button != 0) return false;
    if (event.buttonState != 0 && event.buttonState != 2) return false;
    if (!selected || !working.isFound()) return false;
    bool changed = false;
    if (!(stored.position.x == working.position.x && stored.position.y == working.position.y &&
          stored.position.z == working.position.z)) {
        stored.position = working.position;
        changed = true;
    }
    if (stored.name != working.name) stored.name = working.name, changed = true;
    if (stored.angle1 != working.angle1 || stored.angle2 != working.angle2) {
        stored.angle1 = working.angle1;
        stored.angle2 = working.angle2;
        changed = true;
    }
    return changed;
}

// The quad is 40 by 24 and is pushed 75 out before the turn, so the angle swings it around the
// spot instead of spinning it in place. With angle 0 the centre is p + (0, 5, 75).
void zarnModelPositioning::arrowQuad(const simVector3& p, float a, simVector3 corners[4], simVector3& centre) {
    const simVector3 flat[4] = {{-20, 0, 12}, {20, 0, 12}, {20, 0, -12}, {-20, 0, -12}};
    const simMatrix turn = simMatrixRotationY(a);
    const simVector3 base = p + simVector3(0, 5, 0);
    for (int i = 0; i < 4; ++i) corners[i] = simVec3TransformCoord(flat[i] + simVector3(0, 0, 75), turn) + base;
    centre = simVec3TransformCoord(simVector3(0, 0, 75), turn) + base;
}

void zarnModelPositioning::drawMarkers() {
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!r || !r->state) return;
    // Set before the mode is checked, so the clip plane is disabled on calls that draw no markers
    // as well.
    r->state->setState(simRenderState_clipPlaneEnable, 0);
    zarnApplication* app = g_zarnApplication;
    if (!on || !app || !app->flyingSite || !app->playerCameras[0]) return;
    zarnCamera& camera = *app->playerCameras[0];
    // Projection and drawing below both read the camera's matrices, so they are brought up to date
    // first; otherwise the mouse would be compared with outdated places.
    camera.updateMatrices();
    int vx = 0, vy = 0, vw = 0, vh = 0;
    camera.getViewportRect(vx, vy, vw, vh);
    const simViewport viewport{float(vx), float(vy), float(vw), float(vh), 0, 1};
    const simMatrix identity;
    auto project = [&](const simVector3& point, simVector3& out) {
        return utils::projectToScreen(point, out, &identity, &camera.view, &camera.projection, &viewport);
    };

    // The positions shown for the first pilot's model, projected.
    const int category = g_zarnOptions ? g_zarnOptions->modelCategory[0] : 1;
    std::vector<marker> markers;
    for (const vxFlyingSiteSpot& spot : app->flyingSite->spots.getSpots()) {
        if (!isShown(spot, category)) continue;
        marker m;
        m.spot = spot;
        simVector3 s;
        m.inFront = project(spot.position, s);
        m.screenX = s.x, m.screenY = s.y;
        for (int k = 0; k < 16; ++k) {
            simVector3 corners[4], centre;
            // The same quad is built again for drawing, so the point tested against the mouse is
            // the centre of the arrow seen.
            arrowQuad(spot.position, k * arrowStep, corners, centre);
            project(centre, s);
            m.arrowX[k] = s.x, m.arrowY[k] = s.y;
        }
        markers.push_back(m);
    }
    // The names' labels: a name whose spot lies near the window's edge is kept inside it (5
    // pixels from the sides and the bottom, clear of the menu bar at the top), and one that
    // would cover a name already placed moves below it. A spot wholly beyond the window's edge
    // is out of the view: its name is not drawn.
    simFont* font = g_guiManager ? g_guiManager->getFontInSlot(0) : nullptr;
    float W = 0, H = 0;
    simGuiElement::getScreenSize(W, H);
    std::vector<std::array<float, 4>> placed;
    for (marker& m : markers) {
        if (!m.inFront || !font) continue;
        gfxRect size{0, 0, 1, 1};
        font->getTextRect(m.spot.name, -1, size);
        // Half the text's size plus a margin of 10 on each side. The drawing loop repeats this
        // sum, and the two must agree or boxes would no longer match the places reserved for them.
        const float hw = float(size.right - size.left) / 2 + 10, hh = float(size.bottom - size.top) / 2 + 10;
        if (m.screenX + hw <= 0 || m.screenX - hw >= W || m.screenY + hh <= 0 || m.screenY - hh >= H) continue;
        // With W = 800 and hw = 60, a spot at x = 10 gets its label at 65, which puts the left
        // edge at 5.
        float cx = std::min(std::max(m.screenX, 5 + hw), W - 5 - hw);
        float cy = std::min(std::max(m.screenY, 30 + hh), H - 5 - hh);
        // Moving clear of one box can run into another, so the boxes are checked again until a
        // pass moves nothing. Each move goes strictly down, which ends the loop. A box ending at
        // 200 sends a label with hh = 20 to 222, leaving a gap of 2.
        for (bool moved = true; moved;) {
            moved = false;
            for (const auto& b : placed)
                if (cx - hw < b[2] && cx + hw > b[0] && cy - hh < b[3] && cy + hh > b[1]) {
                    cy = b[3] + 2 + hh;
                    moved = true;
                }
        }
        placed.push_back({cx - hw, cy - hh, cx + hw, cy + hh});
        m.labelShown = true;
        m.labelX = cx;
        m.labelY = cy;
    }
    const float mouseX = g_input && g_input->mouse ? float(g_input->mouse->x) : -1000.0f;
    const float mouseY = g_input && g_input->mouse ? float(g_input->mouse->y) : -1000.0f;
    // This has to follow the placing, because choose measures to the moved labels. It returns one
    // look per marker in the same order, so the loops below share an index.
    const std::vector<markerLook> looks = choose(markers, mouseX, mouseY, app->getStoredStart(0));

    simRendererState* st = r->state;
    st->setState(simRenderState_backfaceCullMode, 0);
    st->setState(simRenderState_alphaBlend, 1);
    st->setState(simRenderState_depthFunction, 8);
    // The markers leave the depth buffer as the scene wrote it.
    st->setState(simRenderState_depthWrite, 0);
    // The quads' corners are already world positions, hence the identity.
    r->setTransform(simTransform_world, &identity);
    r->setTransform(simTransform_view, &camera.view);
    r->setTransform(simTransform_projection, &camera.projection);
    auto* ring = g_resources ? dynamic_cast<simTexture*>(g_resources->getResource("modelPositioningRing.bmp", false))
                             : nullptr;
    const simTextureBinding* texture = ring;
    for (size_t i = 0; i < markers.size(); ++i) {
        const marker& m = markers[i];
        for (int k = 0; k < 16; ++k) {
            simVector3 c[4], centre;
            arrowQuad(m.spot.position, k * arrowStep, c, centre);
            // Colours hold alpha in the top byte. The chosen arrow is red with the look's alpha,
            // the others white at 0x9B, which is 155.
            const uint32_t colour = k == looks[i].redArrow ? (uint32_t(looks[i].redAlpha) << 24) | 0xFF0000u
                                                            : 0x9BFFFFFFu;
            r->draw3dQuad(c[0], c[1], c[2], c[3], colour, texture, {0, 0}, {1, 0}, {1, 1}, {0, 1});
        }
    }
    // The names over the scene, in screen space.
    for (size_t i = 0; i < markers.size(); ++i) {
        const marker& m = markers[i];
        if (!m.labelShown) continue;
        gfxRect size{0, 0, 1, 1};
        font->getTextRect(m.spot.name, -1, size);
        const float hw = float(size.right - size.left) / 2 + 10, hh = float(size.bottom - size.top) / 2 + 10;
        const float cx = m.labelX, cy = m.labelY;
        const uint32_t alpha = uint32_t(looks[i].labelAlpha) << 24;
        simDrawTrace::add(simDrawTrace::marker, m.spot.name, cx - hw, cy - hh, cx + hw, cy + hh);
        // The mask keeps the top two bits of the alpha, so the box is fainter than its text: 255
        // becomes 192 and 155 becomes 128.
        r->drawRectangle({cx - hw, cy - hh}, {cx + hw, cy + hh}, (alpha & 0xC0000000u) | 0x202830u, nullptr);
        font->drawTextCentred(m.spot.name, cx, cy, alpha | 0xFFFFFFu);
    }
}
