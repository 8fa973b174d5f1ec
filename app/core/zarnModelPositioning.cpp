#include "app/core/zarnModelPositioning.h"

#include <cmath>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/scene/simTexture.h"

namespace {
simTexture* loadedTexture(const std::string& folder, const std::string& name, const std::string& options) {
    if (!g_resources || !g_zarnApplication) return nullptr;
    g_resources->loadResource(g_zarnApplication, folder, name, options, false, true, 0);
    return dynamic_cast<simTexture*>(g_resources->getResource(name, false));
}

void buildDialog() {
    if (!g_resources) return;
    std::string previous = g_resources->getCurrentCollection();
    g_resources->setCurrentCollection(zarnModelPositioning::collectionName);
    loadedTexture("textures/environments", "modelPositioningRing.bmp", "");
    simTexture* exitIcon = loadedTexture("GUI/icons", "exitIcon.bmp", "noCompression");
    simTexture* fade = loadedTexture("GUI/graphics", "black_fade_vertical.bmp", "noCompression");
    if (g_guiManager) {
        const int width = 260, height = 70;
        auto* dialog = new simGuiDialogBox("dialog_setModelPosition", 0, 0, width, height, "", "bottomCentre", nullptr);
        g_guiManager->currentDialogForm = dialog;
        new simGuiImage("image_fade", -1000, 0, width + 2000, height, fade);
        auto* title = new simGuiLabel("label_title", 0, 6, width, 24, "simGuiFontId_medium", "Change model position",
                                      "centre");
        simColour white;
        white.set(255, 255, 255, 255);
        title->setColour(white);
        new simGuiButton("button_exitPositionMode", (width - 40) / 2, 30, 40, 36, "", "func_menu_positionModel");
        new simGuiImage("newImage5", (width - 32) / 2, 32, 32, 32, exitIcon);
        g_guiManager->currentDialogForm = nullptr;
    }
    g_resources->setCurrentCollection(previous.empty() ? "general" : previous);
}
}  // namespace

void zarnModelPositioning::setMode(bool enable) {
    on = enable;
    if (on) buildDialog();
    else if (g_resources) g_resources->destroyCollection(collectionName);
    if (!g_zarnApplication) return;
    g_zarnApplication->destroyAllModels(false);
    zarnModelSpot start = g_zarnApplication->getModelStartPosition(g_zarnOptions ? g_zarnOptions->modelCategory[0] : 1, 0);
    g_zarnApplication->cameraLookAt(0, start.position);
}

bool zarnModelPositioning::isShown(const vxFlyingSiteSpot& spot, int category) {
    return spot.name != "spot" && (spot.kind == 5 || spot.kind == category);
}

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
    for (const marker& m : markers) {
        markerLook look;
        bool chosenHere = false;
        look.current = m.spot.name == stored.name;
        if (look.current) {
            int nearest = -1;
            float best = 0;
            for (int k = 0; k < 16; ++k) {
                float dx = std::fabs(m.arrowX[k] - mouseX), dy = std::fabs(m.arrowY[k] - mouseY);
                if (dx > 20 || dy > 20) continue;
                float d = dx * dx + dy * dy;
                if (nearest < 0 || d < best) nearest = k, best = d;
            }
            if (nearest >= 0) {
                look.redArrow = nearest;
                look.redAlpha = 255;
                working = m.spot;
                working.angle1 = nearest * arrowStep + 0.001f;
                selected = chosenHere = true;
            } else {
                look.redArrow = arrowOfHeading(stored.angle1);
            }
        } else {
            look.redArrow = arrowOfHeading(m.spot.angle1);
            if (std::fabs(m.screenX - mouseX) <= 50 && std::fabs(m.screenY - mouseY) <= 50) {
                working = m.spot;
                selected = chosenHere = true;
            }
        }
        look.labelAlpha = look.current || chosenHere ? 255 : 155;
        looks.push_back(look);
    }
    return looks;
}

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
