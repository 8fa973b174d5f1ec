#pragma once

// Start-up and shut-down of the controls for the application object.
//
// createControlSystems: creates the USB interface manager with the cable's device pair
// (product 0x0898, vendor 0x1781), then the control-profile manager (which loads the profile
// folders, gives each pilot the profile named in the options and registers getControl,
// isControlMapped and getDeviceState); with searchNow it also searches for interfaces
// (otherwise call searchUsbInterfaces once the flying site is loaded) and starts listening
// for device changes. Needs g_application (settings folder) and g_scriptManager.
void createControlSystems(bool searchNow);
// Searches for interfaces again (start-up and every device change).
bool searchUsbInterfaces();
// Once per frame: refreshes the interfaces when a USB device came or went.
void pollUsbDeviceChanges();
// Deletes the control-profile manager and the interface manager; every reader thread is
// stopped and joined.
void destroyControlSystems();
