#pragma once

// The screens and wizards: installs their script-function registrars into the application's
// services (screens, wizards, then menus, in the application's registration order) and makes
// the wizard list. The program and the test harnesses call it before they construct the
// application; a second call changes nothing.
void installScreenSystems();

// Shared by the screens (main thread only): the pilot 0..7 whose transmitter, controls or
// model a screen sets up, and whether the split-screen set-up is in charge.
extern int setupPilot;
extern bool splitScreenSetupActive;
// Set when the aircraft editor opens the settings to change units: the pilot it was open for,
// whose editor accepting or cancelling the settings then reopens; -1 otherwise.
extern int reopenEditAircraftForPilot;
