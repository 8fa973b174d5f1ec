/*
 * Builds and draws a panel of labelled read-outs from flightData, which is filled from outside,
 * and from the renderer, window and weather. On each draw, buildRows turns the enabled show-data
 * flags into text rows in rowOrder, arrange places as many as the panel's size allows, and draw
 * pairs cell k with row k. Numbers pass through held before they become text, and most also pass
 * through a conversion to the user's display unit. One index from 0 to 18 ties together the flags,
 * the label keys and the switch in buildRows, so a new read-out needs an entry in each.
 */
#include "app/widgets/vxFlightInformation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/core/zarnApplication.h"
#include "app/site/vxWeather.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utilsVectors.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"

vxFlightInformation* g_flightInformation = nullptr;

// Each index appears once; the order is the panel's, not the numeric one. Index 18 follows 4, 12
// follows 9, and 15 comes last, after 16 and 17.
const int vxFlightInformation::rowOrder[19] = {0, 1, 2, 3, 4, 18, 5, 6, 7, 8, 9, 12, 10, 11, 13, 14, 16, 17, 15};

namespace {


// Looked up by show-data index, not by position in the panel: entry 18 is the model distance
// although it is shown sixth.
const char* const labelKeys[19] = {
    "gui_flightInfo_data_FPS",          "gui_flightInfo_data_resolution",  "gui_flightInfo_data_altitude",
    "gui_flightInfo_data_velocity",     "gui_flightInfo_data_heading",     "gui_flightInfo_data_windHeading",
    "gui_flightInfo_data_windSpeed",    "gui_flightInfo_data_throttle",    "gui_flightInfo_data_gear",
    "gui_flightInfo_data_elevator",     "gui_flightInfo_data_leftAileron", "gui_flightInfo_data_rightAileron",
    "gui_flightInfo_data_rudder",       "gui_flightInfo_data_flaps",       "gui_flightInfo_data_rotorRpm",
    "gui_flightInfo_data_tailRpm",      "gui_flightInfo_data_collective",  "gui_flightInfo_data_governorRpm",
    "gui_flightInfo_data_modelDistance"};

// A single byte, 0xB0, used as the key for the unit lookup and not written straight to the panel.
const std::string degree = "\xB0";

// Values a model, a peer or a recording hands over are held to this size before they are
// formatted: a NaN or an overflowing integer conversion would otherwise reach the text.
const double valueLimit = 1e9;

// NaN and both infinities become 0; finite values are clamped. The limit of 1e9 fits a 32-bit int
// (at most 2147483647), which the cast in whole relies on.
double held(double v) { return std::isfinite(v) ? std::min(std::max(v, -valueLimit), valueLimit) : 0.0; }

// The pattern must hold exactly one conversion for a double. With "%0.1f" the longest result is
// "-1000000000.0", 13 characters, well within the buffer.
std::string format(const char* pattern, double v) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, held(v));
    return text;
}

// Cuts toward zero and does not round: 359.9 gives "359" and -0.7 gives "0".
std::string whole(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%d", int(std::trunc(held(v))));
    return text;
}

// Takes a value in the internal unit and returns it in the unit getMeasurementUnit names for it.
// Only the input is held here; format and whole hold the result again.
double converted(double v, const std::string& internalUnit) {
    return zarnApplication::convertMeasurement(held(v), zarnApplication::getMeasurementUnit(internalUnit));
}

// Holding each component bounds the sum of squares at 3e18, which a float can carry, and makes a
// NaN component count as 0.
float length(const float (&v)[3]) {
    return std::sqrt(held(v[0]) * held(v[0]) + held(v[1]) * held(v[1]) + held(v[2]) * held(v[2]));
}

}  // namespace

vxFlightInformation::vxFlightInformation()
    : vxWidget(vxRecordIn(&zarnOptions::default_flightInfo_position,
                          &zarnOptions::default_flightInfo_size,
                          &zarnOptions::default_flightInfo_dockPosition,
                          &zarnOptions::default_showFlightInfo, "gui_menu_view_flightInfo"),
               {170, 35}, {10000, 1000}) {
    simLog("Initializing flight information panel...");
    g_flightInformation = this;
    resizeMode = 1;
    scalesWithWindow = false;
    frameStyle = 1;
    hasCloseButton = true;
    hasOptionsButton = true;
    if (g_scriptManager) {
        // The two names must match the strings given to the Cancel and Accept buttons in
        // showOptions, which reach these functions only by name.
        g_scriptManager->registerFunction(&onOptionsAccept, "vxFlightInformation_func_onOptionsAccept");
        g_scriptManager->registerFunction(&onOptionsCancel, "vxFlightInformation_func_onOptionsCancel");
    }
    simLog("done\n");
}

vxFlightInformation::~vxFlightInformation() {
    simLog("De-Initializing flight information panel...");
    // The pointer is cleared only if it still refers to this panel, so destroying an older panel
    // does not drop a newer one.
    if (g_flightInformation == this) g_flightInformation = nullptr;
    simLog("done\n");
}

void vxFlightInformation::loadResources() {
    // Nothing of its own to load: the collection is made current and left again.
    if (beginLoading()) loadInto("vxFlightInformation", "", {}, "");
}

void vxFlightInformation::releaseResources() {
    releaseCollection("vxFlightInformation");
}

void vxFlightInformation::buildRows(std::vector<vxFlightInformationRow>& rows) const {
    const bool* show = g_zarnOptions ? g_zarnOptions->default_flightInfo_showData : nullptr;
    // Without options there are no flags to read, so the list stays empty and draw shows no text.
    if (!show) return;
    const vxFlightInformationData& d = flightData;
    // These names only label the rows; the numbers are converted separately by converted, which
    // must be given the same internal unit as the label.
    const std::string m = zarnApplication::getMeasurementUnit("m"), ms = zarnApplication::getMeasurementUnit("m/s"),
                      deg = zarnApplication::getMeasurementUnit(degree);
    for (int index : rowOrder) {
        if (!show[index]) continue;
        vxFlightInformationRow row;
        row.label = zarnApplication::getText(labelKeys[index]);
        switch (index) {
            case 0:
                row.value = whole(g_graphics && g_graphics->renderer ? g_graphics->renderer->stats.framesLastSecond : 0);
                break;
            case 1: {
                float W, H;
                windowSize(W, H);
                row.value = whole(W) + "x" + whole(H);
                break;
            }
            // Positions are in centimetres, hence the division by 100: a height of 1234 is 12.34 m
            // before conversion, shown as "12.3" when the display unit is the metre.
            case 2: row.value = format("%0.1f", converted(d.position[1] / 100.0, "m")), row.unit = m; break;
            case 3: row.value = format("%0.1f", converted(length(d.velocity) / 100.0, "m/s")), row.unit = ms; break;
            // Radians to degrees. The divisor is slightly below pi, so a heading of 3.14159 comes
            // to about 180.005 and is cut to 180.
            case 4: row.value = whole(converted(d.heading / 3.1415 * 180, degree)), row.unit = deg; break;
            // The length of the whole position vector, so this is the distance from the coordinate
            // origin with height included.
            case 18: row.value = whole(converted(length(d.position) / 100.0, "m")), row.unit = m; break;
            case 5: {
                vxWeather* w = g_zarnApplication ? g_zarnApplication->weather : nullptr;
                // With no weather the heading reads 0, and the row is still shown.
                double H = w ? utils::vectorHeading(w->userConditions.baseDirection) : 0;
                row.value = whole(converted(H / 3.1415 * 180, degree)), row.unit = deg;
                break;
            }
            case 6: {
                vxWeather* w = g_zarnApplication ? g_zarnApplication->weather : nullptr;
                // Taken at the origin, not at the model, and passed on as m/s without the division
                // by 100 that the model's velocity gets.
                row.value = format("%0.1f", converted(w ? w->getWindSpeed({0, 0, 0}) : 0, "m/s")), row.unit = ms;
                break;
            }
            // The throttle is a fraction shown as a percentage: 0.756 becomes "75".
            case 7: row.value = whole(held(d.throttle) * 100), row.unit = "%"; break;
            // The record's gear byte is the script's gear status above 0.5, shown as "Up".
            case 8: row.value = d.gearDown ? "Up" : "Down"; break;
            // The surface angles are handed on as degrees already, unlike the headings. Their
            // order in the array is elevator, left aileron, right aileron, rudder, flaps.
            case 9: row.value = whole(converted(d.surfaceAngles[0], degree)), row.unit = deg; break;
            case 10: row.value = whole(converted(d.surfaceAngles[1], degree)), row.unit = deg; break;
            case 11: row.value = whole(converted(d.surfaceAngles[2], degree)), row.unit = deg; break;
            case 12: row.value = whole(converted(d.surfaceAngles[3], degree)), row.unit = deg; break;
            case 13: row.value = whole(converted(d.surfaceAngles[4], degree)), row.unit = deg; break;
            case 14: row.value = whole(d.mainRotorSpeed), row.unit = "RPM"; break;
            case 16: row.value = whole(converted(d.collective, degree)), row.unit = deg; break;
            case 17: row.value = whole(d.governorSpeed), row.unit = "RPM"; break;
            case 15: row.value = whole(d.tailRotorSpeed), row.unit = "RPM"; break;
            default: break;
        }
        rows.push_back(row);
    }
}

vxFlightInformation::layout vxFlightInformation::arrange(int rowCount, float x, float y, float w, float h) {
    layout l;
    l.columns = std::max(1, int(w / 170));
    l.lines = std::max(1, int((h - 15) / 20));
    for (int k = 0; k < rowCount; ++k) {
        if (k >= l.columns * l.lines) {
            l.more = true;
            break;
        }
        int line = k / l.columns, c = k % l.columns;
        cell e;
        e.column = c;
        e.x = std::trunc(x + 10 + 170.0f * c);
        // The last column takes the width left over: at a panel width of 360 it gets 360 - 170 -
        // 20 = 170 instead of 150.
        e.width = c == l.columns - 1 ? std::trunc(w - 170.0f * (l.columns - 1) - 20) : 150;
        e.y = y + 10 + 20.0f * line;
        l.cells.push_back(e);
    }
    return l;
}

void vxFlightInformation::draw() {
    const float x = position.x, y = position.y, w = size.x, h = size.y;
    // The record of the last frame is emptied first, so a frame without rows leaves nothing from
    // the one before.
    drawnRows.clear();
    separatorsDrawn = 0;
    ellipsisDrawn = false;
    std::vector<vxFlightInformationRow> rows;
    buildRows(rows);
    simFont* bold = g_guiManager ? g_guiManager->getFont("simGuiFontId_bold") : nullptr;
    simFont* small = g_guiManager ? g_guiManager->getFont("simGuiFontId_small") : nullptr;
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!rows.empty()) {
        const layout l = arrange(int(rows.size()), x, y, w, h);
        // The first column's labels start, and the last column's values end, clear of the side
        // move arrows (s x 0.067 long, 5 pixels inside the edge), which the hovered frame shows
        // over the middle rows.
        const float arrow = std::min(std::max(std::min(w, h), 100.0f), 250.0f) * 0.067f;
        // For a 360 by 100 panel at x = 0 the arrow is 6.7 long, so labels start at ceil(14.7) =
        // 15 and values end at floor(345.3) = 345, not at the last column's own edge of 350.
        const float labelLeft = std::max(std::trunc(x + 10), std::ceil(x + 5 + arrow + 3));
        const float valueRight = std::floor(x + w - 5 - arrow - 3);
        auto width = [](simFont* f, const std::string& t, float& tw, float& th) {
            gfxRect rect{};
            if (f) f->getTextRect(t, -1, rect);
            tw = float(rect.right - rect.left);
            th = float(rect.bottom - rect.top);
        };
        // There are never more cells than rows, so indexing rows with k stays in range; rows
        // beyond the last cell are left out.
        for (size_t k = 0; k < l.cells.size(); ++k) {
            const cell& c = l.cells[k];
            const vxFlightInformationRow& row = rows[k];
            // The unit was looked up when the row was built and is passed through the lookup once more.
            const std::string unit = zarnApplication::getMeasurementUnit(row.unit);
            float vw, vh, uw, uh;
            width(bold, row.value, vw, vh);
            width(small, unit, uw, uh);
            if (bold) bold->drawText(row.label, c.column == 0 ? labelLeft : c.x, std::trunc(c.y), 0xFFFFFFFFu);
            const float right = c.column == l.columns - 1 ? std::min(c.x + c.width, valueRight) : c.x + c.width;
            // Lowered by the difference in text heights, so the small unit and the bold value
            // share a bottom edge.
            if (small) small->drawText(unit, right - uw, std::trunc(c.y + vh - uh), 0xFFFFFFFFu);
            // The value is placed leftward from the unit with a gap of 2 pixels, which is why both
            // widths are measured before anything is drawn.
            if (bold) bold->drawText(row.value, right - vw - uw - 2, std::trunc(c.y), 0xFFFFFFFFu);
            drawnRows.push_back({row.label, row.value, unit});
            if (k + 1 < rows.size() && c.column >= 1) {
                if (r) r->drawRectangle({c.x - 10, y + 5}, {c.x - 9, y + h - 5}, 0x9BFFFFFFu, nullptr);
                // Counted even without a renderer, so the number follows the layout and not the
                // actual drawing.
                ++separatorsDrawn;
            }
        }
        if (l.more) {
            if (bold) bold->drawTextCentred("...", std::trunc(x + w / 2), std::trunc(y + h - 10), 0xFFFFFFFFu);
            ellipsisDrawn = true;
        }
    }
    // Reached with or without rows, so the placement is stored on every draw.
    storePlacement();
}
