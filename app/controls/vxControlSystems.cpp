/*
 * Both managers are reached through global pointers: creation builds a manager only while its
 * pointer is null, and searching or polling does nothing without the interface manager.
 */
#include "app/controls/vxControlSystems.h"

#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbInterfaceManager.h"

void createControlSystems(bool searchNow) {
    if (!g_usbInterfaceManager) {
        vxUsbInterfaceManager* manager = new vxUsbInterfaceManager();
        manager->addKnownDevice(0x0898, 0x1781);
        manager->startDeviceMonitor();
    }
    if (!g_controlProfileManager) new vxControlProfileManager();
    if (searchNow) searchUsbInterfaces();
}

bool searchUsbInterfaces() { return g_usbInterfaceManager ? g_usbInterfaceManager->refreshDevices() : false; }

void pollUsbDeviceChanges() {
    if (g_usbInterfaceManager) g_usbInterfaceManager->checkDeviceChanges();
}

void destroyControlSystems() {
    // The profile manager goes first, the reverse of the creation order.
    delete g_controlProfileManager;
    delete g_usbInterfaceManager;
}
