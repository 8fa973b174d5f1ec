/*
 * Turns one control's input into its value and keeps the key state behind it for eight pilots. Key
 * inputs are integrated in update, once per step, and read back unchanged; channel and static
 * inputs are computed on request and pass through reversal, end points and curve. The previous key
 * value lets a caller detect a change of sign between steps. The same fields are read from and
 * written to the profile file in one fixed order.
 */
#include "app/controls/vxControlProfileMapping.h"

#include "app/controls/vxByteStream.h"
#include "app/controls/vxControlDefinition.h"
#include "app/controls/vxControlInputText.h"
#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"


namespace {

// The engine's key tables: held now, and pressed during this fixed step.
bool keyHeld(int key) { return g_input && g_input->keyboard && g_input->keyboard->isKeyDown(key); }
bool keyPressed(int key) { return g_input && g_input->keyboard && g_input->keyboard->wasKeyPressed(key); }

bool validPilot(int pilot) { return pilot >= 0 && pilot < 8; }

// The interface serving a pilot, when the mapping's channel is one of its eight.
vxUsbInterface* channelInterface(int pilot, int channel) {
    if (channel < 0 || channel > 7 || !g_usbInterfaceManager) return nullptr;
    return g_usbInterfaceManager->getInterface(pilot);
}

}  // namespace

vxControlProfileMapping::vxControlProfileMapping(const std::string& name, const std::string& inputText, bool rev,
                                                 int low, int high, const vxControlCurve& c)
    : controlName(name), lowEndPoint(low), highEndPoint(high), reverse(rev), curve(c) {
    vxControlInput in = parseInputText(inputText);
    inputType = in.type;
    a = in.a;
    b = in.b;
    _resetKeyValues();
}

vxControlProfileMapping::vxControlProfileMapping(const vxControlProfileMapping& o)
    : controlName(o.controlName), inputType(o.inputType), a(o.a), b(o.b), lowEndPoint(o.lowEndPoint),
      highEndPoint(o.highEndPoint), reverse(o.reverse), curve(o.curve) {
    for (int p = 0; p < 8; ++p) {
        keyValue[p] = o.keyValue[p];
        // Takes the current value, not the previous one, so a fresh copy reports no change of
        // sign. assign, in contrast, carries both values over.
        previousKeyValue[p] = o.keyValue[p];
    }
}

vxControlProfileMapping::vxControlProfileMapping(vxByteReader& in, bool& ok) {
    // Needed before reading, as the file holds no key values.
    _resetKeyValues();
    ok = read(in);
}

void vxControlProfileMapping::_resetKeyValues() {
    // -1 is the low end of the range. Setting both arrays alike keeps the reset from counting as a
    // change of sign.
    for (int p = 0; p < 8; ++p) keyValue[p] = previousKeyValue[p] = -1.0f;
}

void vxControlProfileMapping::assign(const vxControlProfileMapping& o) {
    if (this == &o) return;
    controlName = o.controlName;
    inputType = o.inputType;
    a = o.a;
    b = o.b;
    lowEndPoint = o.lowEndPoint;
    highEndPoint = o.highEndPoint;
    for (int p = 0; p < 8; ++p) {
        keyValue[p] = o.keyValue[p];
        previousKeyValue[p] = o.previousKeyValue[p];
    }
    reverse = o.reverse;
    curve = o.curve;
}

void vxControlProfileMapping::setInput(const std::string& inputText) {
    vxControlInput in = parseInputText(inputText);
    inputType = in.type;
    a = in.a;
    b = in.b;
    // Key state from the former input must not carry over to the new one. End points, reverse and
    // curve are kept.
    _resetKeyValues();
}

std::string vxControlProfileMapping::getInputText() const { return formatInputText(inputType, a, b); }

std::string vxControlProfileMapping::getDisplayName() const {
    for (const auto* table : {&vxControlDefinition::simpleTable(), &vxControlDefinition::detailedTable()})
        for (const vxControlDefinition& d : *table)
            if (!d.groupHeader && d.name == controlName) return d.displayName;
    return "";
}

float vxControlProfileMapping::getValue(int pilot, bool smoothed) const {
    float v = -1.0f;
    // Key values are returned as they are: reverse, end points and curve do not apply to them.
    if (inputType == oneKey || inputType == keyPair) return validPilot(pilot) ? keyValue[pilot] : -1.0f;
    if (inputType == staticValue) {
        // Maps 0..100 to -1..1: 75 gives 75 / 50 - 1 = 0.5.
        v = static_cast<float>(a) / 50.0f - 1.0f;
    } else if (inputType == channel) {
        // Without an interface v stays at -1 and still runs through the steps below, so a reversed
        // mapping then yields its high end.
        if (vxUsbInterface* i = channelInterface(pilot, a))
            v = smoothed ? i->getSmoothedValue(a, true) : i->getCalibratedValue(a, true);
    }
    if (reverse) v = -v;
    // Scales -1..1 to 0..1 and blends the end points. With v = 0.5 and end points 20 and 80, e is
    // 0.75 and x is 0.2 * 0.25 + 0.8 * 0.75 = 0.65; the default curve turns this into 0.3.
    float e = (v + 1.0f) * 0.5f;
    float x = (static_cast<float>(lowEndPoint) / 100.0f) * (1.0f - e) + (static_cast<float>(highEndPoint) / 100.0f) * e;
    return curve.evaluate(x);
}

bool vxControlProfileMapping::hasChangedSign(int pilot) const {
    if (!validPilot(pilot)) return false;
    float p, c;
    // Compares the input itself, before reverse, end points and curve. Static, unmapped and
    // multiple inputs never report a change.
    if (inputType == channel) {
        vxUsbInterface* i = channelInterface(pilot, a);
        if (!i) return false;
        p = i->getPreviousValue(a);
        c = i->getCalibratedValue(a, true);
    } else if (inputType == oneKey || inputType == keyPair) {
        p = previousKeyValue[pilot];
        c = keyValue[pilot];
    } else {
        return false;
    }
    // Zero counts as positive: -0.1 to 0 is a change, 0 to 0.5 is not.
    return (p < 0 && 0 <= c) || (c < 0 && 0 <= p);
}

void vxControlProfileMapping::update(double dt, int pilot) {
    if (!validPilot(pilot)) return;
    // Done before the focus check, so a change of sign is not reported again on each step while
    // key handling is paused.
    previousKeyValue[pilot] = keyValue[pilot];
    // Key handling pauses while a GUI edit box has the keyboard focus.
    if (g_services.gui && g_services.gui->isTextInputFocused()) return;
    float& value = keyValue[pilot];
    if (inputType == keyPair) {
        // The rate is 0.001 per unit of dt: with dt = 20 a held key moves the value by 0.02, so
        // the way from -1 to 1 takes about 100 steps. Holding both keys cancels out, except at the
        // lower limit, where the clamp swallows the first half.
        float r = static_cast<float>(dt * 0.001);
        if (keyHeld(a)) {
            value -= r;
            if (value < -1.0f) value = -1.0f;
        }
        if (keyHeld(b)) {
            value += r;
            if (value > 1.0f) value = 1.0f;
        }
    } else if (inputType == oneKey) {
        // Each press toggles between the two ends. The exact comparison works because a reset and
        // this line store exactly -1 or 1.
        if (keyPressed(a)) value = value == -1.0f ? 1.0f : -1.0f;
    }
}

bool vxControlProfileMapping::read(vxByteReader& in) {
    uint8_t rev = 0;
    // The order must match write. A failure midway leaves the earlier fields already overwritten,
    // so the caller has to discard the mapping.
    if (!in.readText(controlName, 64) || !in.readInt32(inputType) || !in.readInt32(a) || !in.readInt32(b) ||
        !in.readInt32(lowEndPoint) || !in.readInt32(highEndPoint) || !in.readByte(rev))
        return false;
    reverse = rev != 0;
    return curve.read(in);
}

bool vxControlProfileMapping::isValid() const {
    auto within = [](int32_t v, int32_t low, int32_t high) { return low <= v && v <= high; };
    // Each end point is checked alone; a low one above the high one is valid and makes the
    // response run backwards.
    if (!within(lowEndPoint, 0, 100) || !within(highEndPoint, 0, 100)) return false;
    switch (inputType) {
    case unmapped:
    case multipleInputs:
        return true;
    case oneKey:
        return within(a, 0, 255);
    case keyPair:
        return within(a, 0, 255) && within(b, 0, 255);
    case channel:
        // Keeps the index within the eight channels of an interface.
        return within(a, 0, 7);
    case staticValue:
        return within(a, 0, 100);
    default:
        return false;
    }
}

void vxControlProfileMapping::unmap() {
    // The name, reverse and curve survive, so the control keeps its place in the profile.
    inputType = unmapped;
    a = b = 0;
    lowEndPoint = 0;
    highEndPoint = 100;
    _resetKeyValues();
}

void vxControlProfileMapping::write(vxByteWriter& out) const {
    // After the name follow five 4-byte integers, one flag byte and the 56 bytes of the curve, 77
    // bytes together. Changing a field or its place here makes existing files unreadable unless
    // read handles both forms.
    out.writeText(controlName, 64);
    out.writeInt32(inputType);
    out.writeInt32(a);
    out.writeInt32(b);
    out.writeInt32(lowEndPoint);
    out.writeInt32(highEndPoint);
    out.writeByte(reverse ? 1 : 0);
    curve.write(out);
}
