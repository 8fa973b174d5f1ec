#pragma once
#include <lua.hpp>

#include <list>
#include <string>
#include <vector>

#include "engine/core/simScriptFunction.h"

struct zarnInflightTuningItem;

// The in-flight tuning panel down the left edge of the screen: a title per tuning item and, per
// value, a check box (on/off items) or a value wheel with an edit box, each with a close button;
// "Clear" and "Save" buttons above. Built into the collection "inflightEditables" from the
// application's tuning list, and rebuilt from scratch whenever the list changes. Its controls
// write their values straight into the running model's script table.
class zarnTuningPanel {
public:
    static constexpr const char* collectionName = "inflightEditables";

    // Builds the panel for the list (the previous panel is destroyed first; an empty list
    // leaves none). Returns the final value of the layout cursor (45 when nothing was placed).
    static float build(const std::list<zarnInflightTuningItem*>& items);

    // The data slot 0 text of a control: base "_" index, where base is the name without its
    // "_CHECKBOX" ending for on/off items.
    static std::string controlData(const zarnInflightTuningItem& item, int index);
    // The item and value index a control's data text names; null when no listed item matches.
    static zarnInflightTuningItem* itemOfControl(const std::string& data, int& index, bool& onOff);

    // Writes a value into the attribute of the item's model script (the field of the `type`
    // table of objectList[slot]: a number is replaced, a table gets element index + 1); false
    // (and a log line) when the model or its attribute is gone.
    static bool writeToModel(const zarnInflightTuningItem& item, int index, float value);
    // The field of the type table an item tunes: its name without "_CHECKBOX", "_SLIDER" or "_WHEEL".
    static std::string modelField(const zarnInflightTuningItem& item);

    // The panel's handlers, registered as script functions.
    static std::vector<simScriptFunction> functions();
};
