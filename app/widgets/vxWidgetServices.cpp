#include "app/widgets/vxWidgetServices.h"

#include <algorithm>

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
        g_zarnGraphics->extras.instrumentsFreeBottom = [](float height, float band) {
            float top = height;
            // The message bar too: the score and the recorder's subtitles stand on it rather
            // than under it.
            for (vxWidget* w : std::initializer_list<vxWidget*>{g_transmitterDisplay, g_binoculars, g_windCompass,
                                                                 g_variometer, g_flightInformation,
                                                                 g_simulationSpeedWidget, g_messageBar})
                if (w && w->isVisible() && !(w == g_messageBar && w->stepsAside()) &&
                    w->position.y + w->size.y > height - band)
                    top = std::min(top, w->position.y - 5);
            return top;
        };
        g_zarnGraphics->extras.instrumentsMeet = [](float x0, float y0, float x1, float y1) {
            for (vxWidget* w : std::initializer_list<vxWidget*>{g_transmitterDisplay, g_binoculars, g_windCompass,
                                                                 g_variometer, g_flightInformation,
                                                                 g_simulationSpeedWidget, g_messageBar})
                if (w && w->isVisible() && std::min(x1, w->position.x + w->size.x) - std::max(x0, w->position.x) > 1 &&
                    std::min(y1, w->position.y + w->size.y) - std::max(y0, w->position.y) > 1)
                    return true;
            return false;
        };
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
        g_zarnGraphics->extras.instrumentsFreeBottom = nullptr;
        g_zarnGraphics->extras.instrumentsMeet = nullptr;
    }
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
