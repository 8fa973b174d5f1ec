#pragma once
#include <string>

// The calibration wizards' watch of the set-up pilot's interface, once per fixed step: while
// the interface is missing or its transmitter silent it puts up one box (interface box
// "messageBox_dialog_Usb" in "currentMessageBoxCollection_USB", transmitter box
// "messageBox_dialog_Tx" in "currentMessageBoxCollection_TX"); when the connection is back it
// removes the box and shows the wizard's back stage; meanwhile the wizard's bars follow the
// channels.
struct vxConnectionWatch {
    int firstStage = 2, lastStage = 5;  // the watched stages
    // The stage shown when the connection is back: the back stage of the current stage, or -1
    // (the box goes without a stage change).
    int (*backStage)(int stage) = nullptr;
    std::string cancelFunction;  // the boxes' Cancel button
    // Whether a confirmation question ("messageBox_confirmCancel") holds the boxes back.
    bool hasQuestion = false;
    // Whether the boxes are the large ones with a flashing frame and their text in a label
    // of their own (else plain message boxes with their text inside).
    bool largeBoxes = false;
    std::string transmitterTitleKey, transmitterTextKey;
    std::string interfaceTitleKey, interfaceTextKey;

    void run(const std::string& wizardName, int stage) const;

private:
    void showBox(bool transmitter) const;
};
