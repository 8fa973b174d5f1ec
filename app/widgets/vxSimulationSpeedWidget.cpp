/*
 * Turns mouse drags around a dial into a simulation speed and draws the result. A drag adds up
 * small turns in dialAngle, and each move writes the matching whole number to the options. Drawing
 * places the marker from dialAngle but prints the number held in the options, which the angle
 * itself reads once, in the constructor. The hover and drag flags set by the mouse handling also
 * block moving and resizing the widget.
 */
#include "app/widgets/vxSimulationSpeedWidget.h"

#include <cmath>
#include <cstdio>

#include "engine/core/simConsole.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simOptions.h"
#include "engine/core/simResources.h"

vxSimulationSpeedWidget* g_simulationSpeedWidget = nullptr;

namespace {
const float fullTurn = 6.283f;

// Without options the dial starts at, and the digits show, 100.
int speedValue() { return g_options ? g_options->default_simulationSpeed : 100; }
}  // namespace

vxSimulationSpeedWidget::vxSimulationSpeedWidget()
    : vxWidget(vxRecordIn(&zarnOptions::default_simulationSpeed_position,
                          &zarnOptions::default_simulationSpeed_size,
                          &zarnOptions::default_simulationSpeed_dockPosition,
                          &zarnOptions::default_showSimulationSpeed, "gui_menu_view_simulationSpeed"),
               {100, 100}, {256, 256}) {
    simLog("Initializing simulation speed widget...");
    g_simulationSpeedWidget = this;
    resizeMode = 2;
    frameStyle = 2;
    hasCloseButton = true;
    dialAngle = dialAngleOf(speedValue());
    simLog("done\n");
}

vxSimulationSpeedWidget::~vxSimulationSpeedWidget() {
    simLog("De-Initializing simulation speed widget...");
    if (g_simulationSpeedWidget == this) g_simulationSpeedWidget = nullptr;
    simLog("done\n");
}

float vxSimulationSpeedWidget::dialAngleOf(int value) {
    // Spreads 10 to 125 over one turn: 100 gives 90 / 115 * 6.283, about 4.92. Values outside that
    // range stop at the ends.
    float a = float(value - 10) / 115.0f * fullTurn;
    return std::min(std::max(a, 0.0f), fullTurn);
}

float vxSimulationSpeedWidget::markerAngle(float d) {
    d = std::fmod(d, fullTurn);
    if (d < 0) d += fullTurn;
    // Squeezes the turn into 89 % of a circle, starting 0.349 radians (20 degrees) clockwise from
    // the top: half a turn, 3.1415, lands at 3.145, almost straight down.
    return 0.89f * d + 0.34905556f;
}

// The cast drops the fraction: half a turn gives 67.5 and so 67.
int vxSimulationSpeedWidget::valueOf(float d) { return int(d / fullTurn * 115.0f + 10.0f); }

void vxSimulationSpeedWidget::loadResources() {
    if (!beginLoading()) return;
    loadInto("vxSimulationSpeedWidget", "textures/simulationSpeed", {"simulationSpeed_dial.bmp"},
             "noCompression | noMipmaps");
    dialTexture = findTexture("simulationSpeed_dial.bmp");
}

void vxSimulationSpeedWidget::releaseResources() {
    dialTexture = nullptr;
    releaseCollection("vxSimulationSpeedWidget");
}

void vxSimulationSpeedWidget::handleInputEvent(const simInputEvent& e) {
    vxWidget::handleInputEvent(e);
    if (!isVisible() || stepsAside()) return;
    const float cx = position.x + size.x / 2, cy = position.y + size.y / 2;
    float mx, my;
    mousePosition(mx, my);
    // Zero is at the top and the angle grows clockwise, from about -1.57 to 4.71, with a jump
    // between the two at the left.
    const float m = std::atan2(my - cy, mx - cx) + 1.57075f;
    if (e.type == simInputEvent::mouseMove) {
        overDial = false;
        if (draggingDial) {
            // On a change of sign the previous step is repeated, which hides the jump: from 4.70
            // with a step of 0.02 to -1.56, lastMouseAngle becomes -1.58 and the step stays 0.02
            // instead of -6.26.
            if ((m < 0 && lastMouseAngle >= 0) || (m > 0 && lastMouseAngle <= 0)) lastMouseAngle = m - angleStep;
            angleStep = m - lastMouseAngle;
            if (dialAngle + angleStep < 0) {
                angleStep = 0;
                dialAngle = 0;
            } else if (dialAngle + angleStep >= fullTurn) {
                angleStep = 0;
                dialAngle = fullTurn;
            }
            dialAngle += angleStep;
            lastMouseAngle = m;
            if (g_options) g_options->default_simulationSpeed = valueOf(dialAngle);
        }
        overDial = std::hypot(mx - cx, my - cy) < 0.4f * size.x;
    } else if (e.type == simInputEvent::mouseButton && e.button == 0 && (overDial || draggingDial)) {
        if (e.buttonState == 1) {
            draggingDial = true;
            // Movement counts from the point of the press, so pressing alone does not pull the
            // marker to the mouse.
            lastMouseAngle = m;
        } else if (e.buttonState != 4) {
            draggingDial = false;
            overDial = true;
        }
    }
}

void vxSimulationSpeedWidget::draw() {
    const float x = position.x, y = position.y, w = size.x, h = size.y;
    const float cx = x + w / 2, cy = y + h / 2;
    const uint32_t faceColour = (overDial || draggingDial ? 255u : 200u) << 24 | 0xFFFFFF;
    drawPiece(dialTexture, cx - 0.4f * w, cy - 0.4f * h, cx + 0.4f * w, cy + 0.4f * h, 0, 0, 208 / 256.0f,
              208 / 256.0f, faceColour);
    const float a = markerAngle(dialAngle);
    const float mx = cx + 0.3f * h * std::sin(a), my = cy - 0.3f * h * std::cos(a), half = 0.035f * w;
    drawPiece(dialTexture, mx - half, my - half, mx + half, my + half, 1 / 256.0f, 210 / 256.0f, 18 / 256.0f,
              227 / 256.0f, 0xFFFFFFFF);
    char text[32];
    // The limits keep the number to three characters, sign included: 60 prints as "060%".
    std::snprintf(text, sizeof text, "%03d%%", std::min(std::max(speedValue(), -99), 999));
    simColour white;
    white.set(255, 255, 255, 255);
    simVector2 p(x + 0.3828125f * w, y + 0.40625f * w);
    const float cw = 0.05078125f * w;
    drawDigits(text, p, {cw, 2 * cw}, white);
    storePlacement();
}
