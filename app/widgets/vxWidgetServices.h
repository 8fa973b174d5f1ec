#pragma once

// Joins the in-flight widgets to the application before it is constructed: their creation and
// deletion are added to the application's in-flight systems, and they fill the message bar's,
// the instruments' and the overlay's entries. Installed twice, the widgets are still created
// once (each is made only while none of its class exists).
void installWidgetServices();

// The instruments, created in the application's order (simulation speed, flight information,
// variometer, wind compass, binoculars, transmitter display); the message bar, which the
// application makes after its weather; and all of them deleted.
void createWidgets();
void createMessageBar();
void destroyWidgets();
