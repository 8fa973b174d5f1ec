#include "app/core/zarnTuningPanel.h"

#include <algorithm>

#include "app/core/zarnApplication.h"
#include "app/core/zarnInflightTuningItem.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnRecentLists.h"
#include "app/model/zarnObject.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiCheckBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/gui/simGuiWheel.h"
#include "engine/scene/simTexture.h"

namespace {

const char checkboxEnding[] = "_CHECKBOX";
constexpr size_t checkboxEndingLength = sizeof(checkboxEnding) - 1;

bool isOnOff(const zarnInflightTuningItem& item) { return item.kind == zarnInflightTuningItem::onOffKind; }

// The value count an item can show: 0 to 10 (one digit names the index in the data texts).
int shownValues(const zarnInflightTuningItem& item) {
    if (item.valueCount > zarnInflightTuningItem::maximumValues || item.valueCount < 0)
        simLog(utils::format("In-flight tuning: \"%s\" has %d values, %d shown\n",
                             zarnRecentLists::menuLabel(item.name).c_str(), item.valueCount,
                             std::clamp(item.valueCount, 0, zarnInflightTuningItem::maximumValues)));
    return std::clamp(item.valueCount, 0, zarnInflightTuningItem::maximumValues);
}

simGuiElement* makeCloseButton(zarnInflightTuningItem* item, int j, float y) {
    auto* close = new simGuiButton(utils::format("%s_inflightButton_%d", item->name.c_str(), j), 5,
                                   static_cast<int>(y), 20, 23, std::string(1, static_cast<char>(0xAB)),
                                   "func_inflightTuning_closeItem");
    close->setDataPointer(0, item);
    return close;
}

std::list<zarnInflightTuningItem*>* tuningList() {
    return g_zarnApplication ? &g_zarnApplication->inflightTuningItems : nullptr;
}

// The element named by the handler's first argument: a check box calls with its name, a wheel
// and an edit box with their name and value.
simGuiElement* handlerElement(lua_State* L) {
    simScriptArguments args(L, lua_gettop(L));
    const std::string name = args.getString(0);
    return g_guiManager ? g_guiManager->getElement(name) : nullptr;
}

// Stores a control's value as the item's current value and writes it into the model.
void takeValue(zarnInflightTuningItem* item, int index, float value) {
    item->values[index] = value;
    zarnTuningPanel::writeToModel(*item, index, value);
}

// Whether there is a model to tune: the item's pilot has a stored model and player slot 0 holds
// a model (not one on its way out). Without one the controls change nothing, neither the item
// nor a model.
bool modelToTune(const zarnInflightTuningItem& item) {
    const zarnOptions* o = g_zarnOptions;
    const int pilot = item.modelSlot >= 0 && item.modelSlot < 8 ? item.modelSlot : 0;
    const zarnObject* model = g_zarnApplication ? g_zarnApplication->getModel(0) : nullptr;
    return o && !o->default_model[pilot].modelName.empty() && model && !model->isQueued();
}

// A tuning control changed: the item and value the control names take its value, which
// mirror(item, index, onOff, value) also shows on the item's other control.
template <class Mirror>
int controlChanged(lua_State* L, Mirror mirror) {
    simGuiElement* control = handlerElement(L);
    if (!control) return 0;
    int index = 0;
    bool onOff = false;
    zarnInflightTuningItem* item = zarnTuningPanel::itemOfControl(control->getDataString(0), index, onOff);
    if (!item || !modelToTune(*item)) return 0;
    const float value = control->getValue();
    mirror(*item, index, onOff, value);
    takeValue(item, index, value);
    return 0;
}

int itemChanged(lua_State* L) {
    return controlChanged(L, [](const zarnInflightTuningItem& item, int index, bool onOff, float value) {
        if (onOff) return;
        auto* edit = dynamic_cast<simGuiEditBox*>(
            g_guiManager->getElement(utils::format("%s_inflightEditBox_%d", item.name.c_str(), index)));
        // Shown without running the edit box's handler: the value is taken once, here.
        if (edit) edit->showNumber(value);
    });
}

int itemEditChanged(lua_State* L) {
    return controlChanged(L, [](const zarnInflightTuningItem& item, int index, bool, float value) {
        if (simGuiElement* wheel =
                g_guiManager->getElement(utils::format("%s_inflightWheel_%d", item.name.c_str(), index)))
            wheel->setValue(value);
    });
}

int closeItem(lua_State* L) {
    simGuiElement* button = handlerElement(L);
    std::list<zarnInflightTuningItem*>* list = tuningList();
    if (!button || !list) return 0;
    // The pointer is only trusted when it names an item of the list.
    auto* item = static_cast<zarnInflightTuningItem*>(button->getDataPointer(0));
    auto found = std::find(list->begin(), list->end(), item);
    if (!item || found == list->end()) return 0;
    list->erase(found);
    delete item;
    g_zarnApplication->buildInflightTuningPanel();
    return 0;
}

int saveAll(lua_State*) {
    // The tuned values are saved as a variant on the model-editing screen.
    if (g_scriptManager && !g_scriptManager->callGlobalFunction("func_menu_editAircraft", {"mainMenuBar", "gui_menu_model_edit"}))
        simLog("In-flight tuning: the model-editing screen is not part of this program yet\n");
    return 0;
}

int clearAll(lua_State*) {
    if (g_zarnApplication) g_zarnApplication->clearInflightTuningItems();
    return 0;
}

const simScriptFunction panelFunctions[] = {
    {"func_inflightTuning_itemChanged", &itemChanged, 1},
    {"func_inflightTuning_itemEditChanged", &itemEditChanged, 1},
    {"func_inflightTuning_closeItem", &closeItem, 1},
    {"func_inflightTuning_saveAll", &saveAll, 1},
    {"func_inflightTuning_clearAll", &clearAll, 1},
};

}  // namespace

std::vector<simScriptFunction> zarnTuningPanel::functions() {
    return std::vector<simScriptFunction>(std::begin(panelFunctions), std::end(panelFunctions));
}

std::string zarnTuningPanel::controlData(const zarnInflightTuningItem& item, int index) {
    std::string base = item.name;
    if (isOnOff(item) && base.size() >= checkboxEndingLength) base.resize(base.size() - checkboxEndingLength);
    return utils::format("%s_%d", base.c_str(), index);
}

zarnInflightTuningItem* zarnTuningPanel::itemOfControl(const std::string& data, int& index, bool& onOff) {
    std::list<zarnInflightTuningItem*>* list = tuningList();
    if (!list || data.size() < 3 || data[data.size() - 2] != '_') return nullptr;
    const char digit = data.back();
    if (digit < '0' || digit > '9') return nullptr;
    index = digit - '0';
    const std::string base = data.substr(0, data.size() - 2);
    for (zarnInflightTuningItem* item : *list) {
        if (!item || index >= shownValues(*item)) continue;
        onOff = isOnOff(*item);
        if (item->name == (onOff ? base + checkboxEnding : base)) return item;
    }
    return nullptr;
}

std::string zarnTuningPanel::modelField(const zarnInflightTuningItem& item) {
    // The type table's field has no kind word: a variant file sets "newObjectType.retracts" for
    // the row "retracts_CHECKBOX", and the same field is tuned here.
    for (const char* ending : {"_CHECKBOX", "_SLIDER", "_WHEEL"}) {
        const std::string e = ending;
        if (item.name.size() > e.size() && item.name.compare(item.name.size() - e.size(), e.size(), e) == 0)
            return item.name.substr(0, item.name.size() - e.size());
    }
    return item.name;
}

bool zarnTuningPanel::writeToModel(const zarnInflightTuningItem& item, int index, float value) {
    if (!g_scriptManager) return false;
    const std::string field = modelField(item);
    lua_State* L = g_scriptManager->getState();
    const int top = lua_gettop(L);
    bool written = false;
    lua_getglobal(L, "objectList");
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, item.modelSlot);
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "type");
            if (lua_istable(L, -1)) {
                const int type = lua_gettop(L);
                lua_pushlstring(L, field.data(), field.size());
                lua_rawget(L, type);
                // The panel shows the pilot's units; the model computes in internal ones.
                const double internal = zarnApplication::fromDisplayUnit(value, item.units);
                if (lua_type(L, -1) == LUA_TNUMBER) {
                    lua_pushlstring(L, field.data(), field.size());
                    lua_pushnumber(L, internal);
                    lua_rawset(L, type);
                    written = true;
                } else if (lua_istable(L, -1)) {
                    lua_pushnumber(L, internal);
                    lua_rawseti(L, -2, index + 1);
                    written = true;
                }
            }
        }
    }
    lua_settop(L, top);
    if (!written)
        simLog(utils::format("In-flight tuning: the model of pilot %d has no attribute \"%s\"; value not applied\n",
                             item.modelSlot + 1, zarnRecentLists::menuLabel(item.name).c_str()));
    return written;
}

float zarnTuningPanel::build(const std::list<zarnInflightTuningItem*>& items) {
    float y = 45;
    if (g_resources) g_resources->destroyCollection(collectionName);
    if (items.empty()) return y;
    simLog("Refreshing in-flight tuning...");
    const std::string previous = g_resources ? g_resources->getCurrentCollection() : std::string();
    if (g_resources) g_resources->setCurrentCollection(collectionName);

    simTexture* fade =
        g_resources ? dynamic_cast<simTexture*>(g_resources->getResource("black_fade_horizontal.bmp", false)) : nullptr;
    new simGuiImage("image_sidebar", 0, 0, 140, 5000, fade);
    new simGuiButton("button_inflight_clear", 5, 25, 50, 23, "Clear", "func_inflightTuning_clearAll");
    new simGuiButton("button_inflight_save", 55, 25, 50, 23, "Save", "func_inflightTuning_saveAll");
    simFont* bold = g_guiManager ? g_guiManager->getFont("simGuiFontId_bold") : nullptr;
    simColour white;
    white.set(255, 255, 255, 255);

    size_t position = 0;
    for (zarnInflightTuningItem* item : items) {
        const bool last = ++position == items.size();
        if (!item) continue;
        item->controls.clear();
        auto* title = new simGuiTextBox("", 0, static_cast<int>(y), 100, 50, "simGuiFontId_bold", "", "centre");
        // The label is shown as text, on one line.
        title->addLineAsText(
            simGuiTextLine(utils::replaceCharacter(utils::replaceCharacter(item->label, '\n', ' '), '\r', ' '), bold, white));
        title->setColour(white);
        title->setAttribute("style", "simGuiTextBoxStyle_noFrame");
        y += 42;
        const bool showUnits = item->units != "1";
        // The values are in the pilot's unit of the attribute's category.
        const std::string unitText = zarnApplication::getMeasurementUnit(item->units);
        for (int j = 0; j < shownValues(*item); ++j) {
            const float v = item->values[j];
            const std::string data = controlData(*item, j);
            const int top = static_cast<int>(y);
            if (isOnOff(*item)) {
                auto* box = new simGuiCheckBox(utils::format("%s_inflightCheckbox_%d", item->name.c_str(), j), 27, top,
                                               70, 35, "Enabled", "func_inflightTuning_itemChanged");
                box->setDataString(0, data);
                box->setValue(v);
                item->controls.push_back(box);
                makeCloseButton(item, j, y + 5);
                y += 50;
            } else {
                auto* wheel = new simGuiWheel(utils::format("%s_inflightWheel_%d", item->name.c_str(), j), 15, top, "",
                                              "func_inflightTuning_itemChanged");
                wheel->width = 64;
                wheel->height = 64;
                item->controls.push_back(wheel);
                wheel->rangeMin = item->rangeLow;
                wheel->rangeMax = item->rangeHigh;
                wheel->setValue(v);
                if (showUnits) wheel->setText(unitText);
                wheel->setDataString(0, data);
                auto* edit = new simGuiEditBox(utils::format("%s_inflightEditBox_%d", item->name.c_str(), j), 25,
                                               static_cast<int>(y + 75), 60, 23, "func_inflightTuning_itemEditChanged");
                edit->setAttribute("numericOnlyFloat", "1");
                // The range is taken as it is: a text would round it.
                edit->rangeLow = item->rangeLow;
                edit->rangeHigh = item->rangeHigh;
                edit->setValue(v);
                if (showUnits) edit->setAttribute("units", unitText);
                edit->setDataString(0, data);
                makeCloseButton(item, j, y + 75);
                y += 107;
            }
        }
        if (!last) {
            auto* div = new simGuiImage("image_div", 5, static_cast<int>(y), 95, 1, g_guiManager ? g_guiManager->getSkin() : nullptr);
            div->setTextureRect(0.9765625f, 0.9765625f, 0.978515625f, 0.978515625f);
        }
    }
    if (g_resources) g_resources->setCurrentCollection(previous);
    simLog("done\n");
    return y;
}

// ---------------------------------------------------------------------------------------------
// The application's steps

void zarnApplication::buildInflightTuningPanel() { zarnTuningPanel::build(inflightTuningItems); }

void zarnApplication::clearInflightTuningItems() {
    for (zarnInflightTuningItem* item : inflightTuningItems) delete item;
    inflightTuningItems.clear();
    buildInflightTuningPanel();
}

void zarnApplication::reapplyInflightTuning() {
    // Each check box and wheel runs its own handler, which takes the control's value as the
    // item's and writes it into the new model's script table.
    for (zarnInflightTuningItem* item : inflightTuningItems) {
        if (!item) continue;
        const std::vector<simGuiElement*> controls = item->controls;
        // Only controls that still exist (the panel's collection may have gone with a screen).
        for (simGuiElement* control : controls)
            if (control && g_guiManager && g_guiManager->isElement(control)) control->activate();
    }
}
