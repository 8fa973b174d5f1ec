#include "app/widgets/vxVariometer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/core/zarnApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simFont.h"
#include "engine/sound/simSoundeffect.h"
#include "engine/sound/simSoundeffectInstance.h"

vxVariometer* g_variometer = nullptr;

namespace {

// The three buttons in units of the widget's width: left, top, right, bottom.
const float muteButton[4] = {0.5478723f, 0.8510638f, 0.7074468f, 1.0106382f};
const float volumeUpButton[4] = {0.7180851f, 0.8244681f, 0.82180846f, 0.9281915f};
const float volumeDownButton[4] = {0.7180851f, 0.93617016f, 0.82180846f, 1.0398936f};

// The largest speed or height the read-outs show (cm/s, cm): far beyond any flight.
const float readoutLimit = 1e7f;

// A read-out's cell, made narrower and lower (about the same middle line) when its text would
// reach further than `cells` full cells from its start: the windows of the face hold five height
// digits ("99999") and a sign with four climb digits ("-999.9"); a height of 100 km and more or a
// deep negative one, or a climb of 1000 m/s and more, is drawn smaller inside the same window.
void fitCell(const std::string& text, simVector2& p, simVector2& cell, float cells) {
    if (text.empty()) return;
    float extent = 0;  // the first cell's left edge to the last glyph's right edge, in cells
    for (size_t i = 0; i + 1 < text.size(); ++i) extent += vxWidget::digitAdvance(text[i], 1);
    extent += text.back() == '.' ? 0.15f : 1;
    if (extent <= cells) return;
    const float scale = cells / extent;
    p.y += cell.y * (1 - scale) / 2;
    cell.x *= scale;
    cell.y *= scale;
}
}  // namespace

vxVariometer::vxVariometer()
    : vxWidget(vxRecordIn(&zarnOptions::default_variometer_position,
                          &zarnOptions::default_variometer_size,
                          &zarnOptions::default_variometer_dockPosition,
                          &zarnOptions::default_showVariometer, "gui_menu_view_variometer"),
               {100, 100}, {512, 512}) {
    simLog("Initializing variometer...");
    g_variometer = this;
    resizeMode = 2;
    frameStyle = 2;
    hasCloseButton = true;
    beepStopwatch.reset();
    beepStopwatch.start();
    if (g_zarnOptions) {
        muted = g_zarnOptions->default_variometer_muted;
        float v = g_zarnOptions->default_variometer_volume;
        volume = std::isfinite(v) ? std::min(std::max(v, 0.0f), 100.0f) : 100.0f;
        if (volume != v) {
            simLog("ERROR (vxVariometer::vxVariometer): the variometer's volume in the options was out of range "
                   "and has been limited\n");
            g_zarnOptions->default_variometer_volume = volume;
        }
    }
    simLog("done\n");
}

vxVariometer::~vxVariometer() {
    simLog("De-Initializing variometer...");
    if (tone) tone->stop();
    tone.reset();
    if (g_variometer == this) g_variometer = nullptr;
    simLog("done\n");
}

void vxVariometer::setModelState(const simVector3& v, const simVector3& p) {
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) modelVelocity = v;
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) modelPosition = p;
}

void vxVariometer::close() {
    vxWidget::close();
    if (tone) tone->stop();
    tone.reset();
}

void vxVariometer::loadResources() {
    if (!beginLoading()) return;
    loadInto("vxVariometer", "textures/variometer", {"variometer_main.bmp"}, "noCompression | noMipmaps");
    mainTexture = findTexture("variometer_main.bmp");
}

void vxVariometer::releaseResources() {
    mainTexture = nullptr;
    releaseCollection("vxVariometer");
}

float vxVariometer::tonePitch(float vy) {
    vy = std::min(std::max(vxFinite(vy), -readoutLimit), readoutLimit);
    return std::min(std::max(vy / 50 + 50, 1.0f), 400.0f);
}

float vxVariometer::toneVolume(float vy, float volumeSetting, double beepMs) {
    const float full = volumeSetting / 100 * 90;
    if (!(vy / 100 > 0.5f)) return full;
    return beepMs < 250 ? 0.0f : full;
}

void vxVariometer::_pauseTone() {
    if (tone) tone->pause();
}

void vxVariometer::update() {
    vxWidget::update();
    if (!isVisible() || stepsAside()) {
        _pauseTone();
        return;
    }
    if (!tone) {
        auto* sound = g_resources ? dynamic_cast<simSoundeffect*>(g_resources->getResource("variometer_tone.wav", false))
                                  : nullptr;
        if (sound) sound->play(true, 0, 0, {0, 0, 0}, {0, 0, 0}, &tone);
        return;
    }
    if (muted) {
        _pauseTone();
        return;
    }
    const float vy = vxFinite(modelVelocity.y);
    tone->resume();
    tone->setPitch(tonePitch(vy));
    if (beepStopwatch.getElapsed() > 500) {
        beepStopwatch.reset();
        beepStopwatch.start();
    }
    tone->setVolume(toneVolume(vy, volume, beepStopwatch.getElapsed()));
}

void vxVariometer::handleInputEvent(const simInputEvent& e) {
    vxWidget::handleInputEvent(e);
    if (!isVisible() || stepsAside()) {
        overMuteButton = overVolumeUpButton = overVolumeDownButton = false;
        return;
    }
    const bool leftButton = e.type == simInputEvent::mouseButton && e.button == 0;
    if (e.type != simInputEvent::mouseMove && !leftButton) return;
    const float x = position.x, y = position.y, w = size.x;
    auto over = [&](const float (&b)[4]) { return mouseIn(x + b[0] * w, y + b[1] * w, x + b[2] * w, y + b[3] * w); };
    if (leftButton && e.buttonState != 1 && e.buttonState != 4) {
        if (over(muteButton)) muted = !muted;
        if (over(volumeUpButton)) volume = std::min(volume + 10, 100.0f);
        if (over(volumeDownButton)) volume = std::max(volume - 10, 0.0f);
        return;
    }
    overMuteButton = over(muteButton);
    overVolumeUpButton = over(volumeUpButton);
    overVolumeDownButton = over(volumeDownButton);
}

namespace {
// Whether a figure as written shows nothing but zeros ("0.0", "0"): a sign in front of it would
// read as a climb or a sink that is not there.
bool showsZero(const char* figure) {
    for (const char* c = figure; *c; ++c)
        if (*c != '0' && *c != '.' && *c != '-') return false;
    return true;
}
}  // namespace

std::string vxVariometer::climbText(float vy, float c) {
    char text[48];
    c = std::min(std::fabs(vxFinite(c)), readoutLimit);
    std::snprintf(text, sizeof text, "%0.1f", double(c));
    // The model at rest, settling by a few millimetres a second, shows "+0.0", not "-0.0".
    const bool sinking = vxFinite(vy) < 0 && !showsZero(text);
    return (sinking ? "-" : "+") + std::string(text);
}

std::string vxVariometer::heightText(float metres, float a) {
    char text[48];
    a = std::min(std::max(vxFinite(a), -readoutLimit), readoutLimit);
    std::snprintf(text, sizeof text, vxFinite(metres) < 100 ? "%0.1f" : "%0.0f", double(a));
    // A height a hair below the ground shows as 0.0, not -0.0.
    if (text[0] == '-' && showsZero(text + 1)) return std::string(text + 1);
    return text;
}

vxVariometer::readout vxVariometer::currentReadout() const {
    // The conversion takes the display unit, as the flight-information panel's does: the
    // numbers are in the units whose texts are drawn beside them (miles per hour and feet for
    // an imperial pilot).
    readout out;
    out.climbUnit = zarnApplication::getMeasurementUnit("m/s");
    out.heightUnit = zarnApplication::getMeasurementUnit("m");
    const float vy = vxFinite(modelVelocity.y);
    out.climb = climbText(vy, float(zarnApplication::convertMeasurement(vy / 100, out.climbUnit)));
    const float metres = vxFinite(modelPosition.y) / 100;
    out.height = heightText(metres, float(zarnApplication::convertMeasurement(metres, out.heightUnit)));
    return out;
}

void vxVariometer::draw() {
    const float x = position.x, y = position.y, w = size.x;
    auto tex = [](float px) { return px / 512.0f; };
    drawPiece(mainTexture, x, y, x + w, y + size.y, 0, 0, tex(376), tex(452), 0xFFFFFFFF);
    simColour black;
    black.set(255, 0, 0, 0);
    simFont* font = g_guiManager ? g_guiManager->getFont("simGuiFontId_main") : nullptr;
    // A unit stands right-aligned over its read-out window, its foot 2 pixels above the
    // window's frame: the text keeps its size while the instrument is drawn smaller (an 800 x
    // 600 window), so it is placed from the frame up rather than from the instrument's top.
    auto unitRightAligned = [&](const std::string& unit, float windowTop) {
        if (!font) return;
        gfxRect r{};
        font->getTextRect(unit, -1, r);
        font->drawText(unit, x + 0.791015625f * w - float(r.right - r.left),
                       std::floor(windowTop - 2 - float(r.bottom - r.top)), black);
    };
    const readout shown = currentReadout();
    // The art's read-out windows (in its 376-pixel width), where the figures belong.
    simDrawTrace::add(simDrawTrace::readout, "climb", x + 166.0f / 376 * w, y + 116.0f / 376 * w, x + 304.0f / 376 * w,
                      y + 158.0f / 376 * w);
    simDrawTrace::add(simDrawTrace::readout, "height", x + 166.0f / 376 * w, y + 208.0f / 376 * w, x + 348.0f / 376 * w,
                      y + 282.0f / 376 * w);
    // The bar's scale column, which the figures keep clear of.
    simDrawTrace::add(simDrawTrace::part, "scale bar", x + 80.0f / 376 * w, y + 90.0f / 376 * w, x + 158.0f / 376 * w,
                      y + 390.0f / 376 * w);
    simVector2 p(x + 0.458984375f * w, y + 0.322265625f * w);
    simVector2 cell(0.0390625f * w, 2 * 0.0390625f * w);
    fitCell(shown.climb, p, cell, 4 * 1.35f + 0.5f + 1);
    drawDigits(shown.climb, p, cell, black);
    unitRightAligned(shown.climbUnit, y + 116.0f / 376 * w);
    // The height starts 176 pixels into the art's 376 (not 161.6, right beside the bar's column,
    // where its first stroke would meet the bar's edge): its window has a border of its own and
    // room from the bar.
    p = simVector2(x + 176.0f / 376 * w, y + 0.5859375f * w);
    cell = simVector2(0.068359375f * w, 2 * 0.068359375f * w);
    fitCell(shown.height, p, cell, 4 * 1.35f + 1);
    drawDigits(shown.height, p, cell, black);
    unitRightAligned(shown.heightUnit, y + 208.0f / 376 * w);
    const float vy = vxFinite(modelVelocity.y);
    // The bar from the zero line, the speed held to 10 m/s either way.
    const float v = std::min(std::max(vy, -1000.0f), 1000.0f), av = std::fabs(v);
    const float left = x + 83.0f / 376 * w, right = x + 157.0f / 376 * w, zero = y + 238.0f / 376 * w;
    if (v >= 0)
        drawPiece(mainTexture, left, y + (238 - 0.144f * av) / 376 * w, right, zero, tex(375), tex(145 - 0.145f * av),
                  tex(451), tex(145), 0xFFFFFFFF);
    else
        drawPiece(mainTexture, left, zero, right, y + (238 + 0.148f * av) / 376 * w, tex(375), tex(145), tex(449),
                  tex(145 + 0.147f * av), 0xFFFFFFFF);
    auto overlay = [&](const float (&b)[4], float u0, float v0, float u1, float v1) {
        drawPiece(mainTexture, x + b[0] * w, y + b[1] * w, x + b[2] * w, y + b[3] * w, tex(u0), tex(v0), tex(u1),
                  tex(v1), 0xFFFFFFFF);
    };
    if (muted) overlay(muteButton, 60, 452, 120, 511);
    if (overMuteButton) overlay(muteButton, 0, 452, 60, 511);
    if (overVolumeUpButton) overlay(volumeUpButton, 121, 463, 160, 502);
    if (overVolumeDownButton) overlay(volumeDownButton, 160, 463, 199, 502);
    storePlacement();
    if (g_zarnOptions) {
        g_zarnOptions->default_variometer_muted = muted;
        g_zarnOptions->default_variometer_volume = volume;
    }
}
