#pragma once
#include <list>
#include <string>
#include <vector>

class simGuiElement;

// One model attribute marked for tuning in flight: made by the model-editing screen, listed by
// the application and shown by the in-flight tuning panel. An on/off attribute (kind 3, its name
// ending in "_CHECKBOX") gets check boxes, any other kind a value wheel and an edit box per
// value.
struct zarnInflightTuningItem {
    static constexpr int maximumValues = 10;
    static constexpr int onOffKind = 3;

    std::string name;
    std::string label;
    std::string units = "1";
    int kind = 0;
    int valueCount = 0;
    float rangeLow = 0, rangeHigh = 1;
    float values[maximumValues] = {};
    float initialValues[maximumValues] = {};
    // The player slot of the model whose script table the values are written into.
    int modelSlot = 0;
    // The check boxes and wheels the panel made for this item (owned by the panel's collection).
    std::vector<simGuiElement*> controls;
};

// The first item of the list whose name is exactly the text (same length, same bytes), or none;
// null entries are skipped.
inline zarnInflightTuningItem* findNamedEntry(const std::list<zarnInflightTuningItem*>& list, const std::string& name) {
    for (zarnInflightTuningItem* item : list)
        if (item && item->name == name) return item;
    return nullptr;
}
