#include "app/widgets/vxWidgetServices.h"

#include <algorithm>
#include <array>

#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnGraphics.h"
#include "app/widgets/vxBinoculars.h"
#include "app/widgets/vxFlightInformation.h"
#include "app/widgets/vxInstrumentFeed.h"
#include "app/widgets/vxMessageBar.h"
#include "app/widgets/vxSimulationSpeedWidget.h"
#include "app/widgets/vxTransmitterDisplay.h"
#include "app/widgets/vxVariometer.h"
#include "app/widgets/vxWindCompass.h"

namespace {

void renderInstruments() {
    for (vxWidget* w : std::initializer_list<vxWidget*>{g_transmitterDisplay, g_binoculars, g_windCompass,
                                                         g_variometer, g_flightInformation, g_simulationSpeedWidget})
        if (w) w->render();
}

// Every widget, the message bar last.
std::array<vxWidget*, 7> allWidgets() {
    return {g_transmitterDisplay, g_binoculars,  g_windCompass, g_variometer, g_flightInformation, g_simulationSpeedWidget,
            g_messageBar};
}

// What the widgets show over the view, at their own places: every instrument shown (but those
// a tuition video asks to step aside), with its title buttons; the message bar docked in the
// middle of the bottom edge as the one the placement places (in chat-line mode only its edit
// box's strip). A widget the pilot has taken out of its dock by hand keeps its place.
void reportWidgets(zarnViewLayout::scene& scene) {
    for (vxWidget* w : allWidgets()) {
        if (!w || !w->isVisible() || w->hiddenForTheLesson()) continue;
        w->placeOwn();
        zarnViewLayout::element e;
        e.name = w->menuItem();
        const float x = w->ownPosition.x, y = w->ownPosition.y, width = w->ownSize.x, height = w->ownSize.y;
        e.own = {{x, y, x + width, y + height}};
        if (w->hasCloseButton) e.buttons.push_back({x + width - 42, y - 21, x + width - 15, y});
        if (w->hasOptionsButton) e.buttons.push_back({x + width - 72, y - 21, x + width - 45, y});
        e.what = zarnViewLayout::instrument;
        e.byHand = w->dockPosition == 0 || w->dragging || w->resizeCorner != 0;
        if (w == g_messageBar) {
            e.byHand = w->dockPosition != 13 || w->dragging || w->resizeCorner != 0;
            if (!e.byHand) e.what = zarnViewLayout::messageBar;
            e.minimumWidth = w->minimumSize.x;
            e.minimumHeight = w->minimumSize.y;
            if (!g_messageBar->fullMode) {
                // Only the edit box at the bottom of its place is drawn.
                e.own[0].y0 = e.own[0].y1 - 30;
                e.minimumHeight = 30;
                for (auto& b : e.buttons) b = b.moved(0, height - 30);
            }
        }
        scene.elements.push_back(e);
    }
}

void applyWidgets(const zarnViewLayout& layout) {
    for (vxWidget* w : allWidgets()) {
        if (!w) continue;
        const zarnViewLayout::element* e = layout.find(w->menuItem());
        if (!e || e->placed.empty()) {
            w->takePlacement(false, true, w->ownPosition, w->ownSize);
            continue;
        }
        const zarnViewLayout::box& b = e->placed[0];
        simVector2 at(b.x0, b.y0), extent(b.width(), b.height());
        if (w == g_messageBar && !g_messageBar->fullMode) {
            // The bar's own height, its edit box at the bottom of the strip placed.
            extent.y = w->ownSize.y;
            at.y = b.y1 - extent.y;
        }
        w->takePlacement(true, e->shown, at, extent);
    }
}

zarnViewLayout::membership widgetsInLayout;

}  // namespace

void createWidgets() {
    if (!g_simulationSpeedWidget) new vxSimulationSpeedWidget();
    if (!g_flightInformation) new vxFlightInformation();
    if (!g_variometer) new vxVariometer();
    if (!g_windCompass) new vxWindCompass();
    if (!g_binoculars) new vxBinoculars();
    if (!g_transmitterDisplay) new vxTransmitterDisplay();
    if (g_zarnGraphics) {
        g_zarnGraphics->extras.instrumentWidgets = renderInstruments;
        g_zarnGraphics->extras.messageBarWidget = [] {
            if (g_messageBar) g_messageBar->render();
        };
        g_zarnGraphics->extras.messageBarVisible = [] { return g_messageBar && g_messageBar->isVisible(); };
        if (!g_zarnGraphics->viewLayout.holds(widgetsInLayout))
            widgetsInLayout = g_zarnGraphics->viewLayout.join(reportWidgets, applyWidgets);
    }
}

void createMessageBar() {
    if (!g_messageBar) new vxMessageBar();
}

void destroyWidgets() {
    if (g_zarnGraphics) {
        g_zarnGraphics->extras.instrumentWidgets = nullptr;
        g_zarnGraphics->extras.messageBarWidget = nullptr;
        g_zarnGraphics->extras.messageBarVisible = nullptr;
        g_zarnGraphics->viewLayout.leave(widgetsInLayout);
    }
    widgetsInLayout = zarnViewLayout::membership();
    delete g_messageBar;
    delete g_transmitterDisplay;
    delete g_binoculars;
    delete g_windCompass;
    delete g_variometer;
    delete g_flightInformation;
    delete g_simulationSpeedWidget;
}

void installWidgetServices() {
    zarnApplicationServices& s = g_zarnServices;
    // Other in-flight systems share these two entries: the widgets join them.
    s.joinInflightSystems(&createWidgets, &destroyWidgets);
    // The message bar comes later, after the application's weather; it goes with the widgets.
    s.createMessageBar = &createMessageBar;
    s.fitMessageBar = [] {
        if (g_messageBar) g_messageBar->fitToMessages();
    };
    s.messageBarExists = [] { return g_messageBar != nullptr; };
    s.openMessageBarForTyping = [] {
        if (g_messageBar) g_messageBar->openForTyping();
    };
    s.feedInstruments = [](const zarnObject& model) { vxInstrumentFeed::feedFromModel(model); };
    s.hasFlightInformationWidget = [] { return g_flightInformation != nullptr; };
    s.setFlightInformation = [](const vxFlightInformationData& data) { vxInstrumentFeed::feedFlightInformation(data); };
}
