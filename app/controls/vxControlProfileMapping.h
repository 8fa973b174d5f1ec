#pragma once
#include <cstdint>
#include <string>

#include "app/controls/vxControlCurve.h"

class vxByteReader;
class vxByteWriter;
struct simInputEvent;

// Where one named control takes its value from for a pilot (a transmitter channel, one key as
// a switch, a key pair, a fixed value, or nothing), shaped by reverse, two end points and the
// seven-point curve into -1..1. Key values are kept per pilot, since one profile may serve
// several pilots at once.
class vxControlProfileMapping {
public:
    enum inputType { unmapped = 0, oneKey = 1, keyPair = 2, channel = 3, staticValue = 4, multipleInputs = 5 };
    static const int recordSize = 141;

    vxControlProfileMapping(const std::string& name, const std::string& inputText, bool reverse, int low, int high,
                            const vxControlCurve& curve);
    vxControlProfileMapping(const vxControlProfileMapping& other);
    // From a profile file: defaults, then the 141-byte record; ok tells whether it was complete.
    vxControlProfileMapping(vxByteReader& in, bool& ok);
    vxControlProfileMapping& operator=(const vxControlProfileMapping& other) {
        assign(other);
        return *this;
    }
    virtual ~vxControlProfileMapping() = default;

    virtual void handleEvent(const simInputEvent& event, int pilot) {}
    virtual void update(double dt, int pilot);

    void assign(const vxControlProfileMapping& other);
    void setInput(const std::string& inputText);
    std::string getInputText() const;
    std::string getDisplayName() const;
    float getValue(int pilot, bool smoothed) const;
    bool hasChangedSign(int pilot) const;

    bool read(vxByteReader& in);
    // True when the record can be used as it stands: a known input type; a channel 0..7, key
    // codes 0..255, a static percent 0..100 for the types that use them; end points 0..100.
    bool isValid() const;
    // Makes an invalid record harmless: unmapped (type, A and B 0) with the default end points.
    void unmap();
    void write(vxByteWriter& out) const;

    std::string controlName;
    int32_t inputType = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t lowEndPoint = 0;
    int32_t highEndPoint = 100;
    float keyValue[8];
    float previousKeyValue[8];
    bool reverse = false;
    vxControlCurve curve;

private:
    void _resetKeyValues();
};
