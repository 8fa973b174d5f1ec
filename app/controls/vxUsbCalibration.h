#pragma once
#include <cstdint>
#include <string>

class vxUsbInterface;

// The calibration record of one USB interface: min, max and centre of every channel (raw
// 0..255) that turn raw samples into -1..1, the range capture that fills them, the 8 x 8
// mixing table that takes swash-plate mixing out of channels 1-4, and the three-stage
// swash-plate capture that fills that table. Kept in "controller_%d.vxt" (352 bytes).
class vxUsbCalibration {
public:
    struct range {
        int32_t min = 0;
        int32_t max = 0;
        int32_t centre = 0;
    };
    static const int fileSize = 352;

    explicit vxUsbCalibration(vxUsbInterface* owner);

    // A raw sample of one channel as -1..1 (not clamped); the capture set while capturing.
    float mapRawValue(int channel, int raw) const;

    // The 352-byte file image. read takes what the bytes hold (a short image as far as it
    // goes) and ends a running range capture; it returns false when the image is not 352 bytes.
    bool read(const std::string& bytes);
    std::string write() const;

    // No channel has end points apart: every channel reads -1 (a missing or all-zero file).
    bool isEmpty() const;
    bool usesMixing() const;
    int countMixInputs(int row) const;
    void clearMixing();
    float getMixedValue(int channel);
    float getMixedSmoothedValue(int channel);

    // Range capture.
    void beginCapture();
    bool acceptCapture();
    void cancelCapture();
    // One step of range following with the current raw samples (the owner's update, under its lock).
    void followCapture(const int32_t raw[8]);

    // Swash-plate (CCPM) capture.
    void beginCcpmCapture();
    void captureCcpmStep();
    bool isCcpmAxisFound() const;
    void nextCcpmStage();
    void endCcpmCapture();
    bool finishCcpmCapture();

    range active[8];
    range capture[8];
    float mixing[8][8] = {};
    float stageMin[3][4] = {};
    float stageMax[3][4] = {};
    uint8_t sign[4][4] = {};
    int32_t axis[3] = {};
    vxUsbInterface* owner = nullptr;
    bool capturing = false;
    int32_t ccpmStage = 0;

private:
    void _mix(bool smoothed, float w[8]) const;
    float _sampleValue(int channel, bool smoothed) const;
};
