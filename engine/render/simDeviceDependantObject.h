#pragma once
#include <string>

// Base of every object that holds device memory and must react to a device reset. Unless
// told not to, it registers with the renderer on construction; the renderer calls the six
// hooks of every registered object, in registration order, around each reset.
class simDeviceDependantObject {
public:
    explicit simDeviceDependantObject(bool doNotRegister = false);
    virtual ~simDeviceDependantObject();
    virtual void onDeviceResetStart() {}
    virtual void onDeviceReset() {}
    virtual void onDeviceResetEnd() {}
    virtual void onDeviceRestoreStart() {}
    virtual void onDeviceRestore() {}
    virtual void onDeviceRestoreEnd() {}
    virtual std::string getTypeName() const { return "simDeviceDependantObject"; }

    bool isRegistered() const { return !doNotRegister; }

protected:
    bool doNotRegister = false;
};
