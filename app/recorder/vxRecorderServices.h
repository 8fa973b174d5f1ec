#pragma once

// Joins the flight recorder to the application: it is created with the other in-flight
// systems (after the widgets) and deleted at shut-down, steps after each fixed step, receives
// the models' and the flying site's reports, draws its models through the graphics hooks and
// feeds the binoculars its recorded models. Call before the application is constructed.
void installRecorderServices();
void createFlightRecorder();
void destroyFlightRecorder();
