#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/core/zarnInflightTuningItem.h"
#include "app/core/zarnTuningPanel.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiCheckBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiWheel.h"
#include "tests/app/core/headlessSimulator.h"
#include "tools/flightRunner/flightRunner.h"

namespace {

zarnInflightTuningItem* makeItem(const std::string& name, int kind, int count, const std::string& units = "deg") {
    auto* item = new zarnInflightTuningItem;
    item->name = name;
    item->label = "Tuned\n" + name;
    item->units = units;
    item->kind = kind;
    item->valueCount = count;
    item->rangeLow = -10;
    item->rangeHigh = 10;
    for (int i = 0; i < 10; ++i) item->values[i] = item->initialValues[i] = static_cast<float>(i + 1);
    return item;
}

simGuiElement* panelElement(const std::string& name) { return g_guiManager->getElement(name); }

// The elements of the panel's collection, by name, in creation order.
std::vector<std::string> panelNames() {
    std::vector<std::string> names;
    for (simGuiElement* e : g_guiManager->getDrawList())
        if (!e->isQueued())
            for (const std::string& c : e->getCollectionNames())
            if (c == zarnTuningPanel::collectionName) names.push_back(e->getName());
    return names;
}

double panelLuaNumber(const char* expression) {
    lua_State* L = g_scriptManager->getState();
    g_scriptManager->runString(std::string("tuningResult = ") + expression);
    lua_getglobal(L, "tuningResult");
    double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

// The program flying "pittsSpecial" in player slot 0: the tuning controls change values only
// while that slot holds a model.
struct tuningProgram {
    testSupport::tempFolder folder;
    std::unique_ptr<flightSession> session;
    zarnApplication* app = nullptr;
    tuningProgram() {
        flightRunOptions o;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
        o.quitAtEnd = false;
        o.drawEvery = 10;
        session = std::make_unique<flightSession>(o);
        if (!session->started()) return;
        session->frames(30);
        app = session->app;
    }
    bool started() const { return app && app->getModel(0); }
    void frames(int n) { session->frames(n); }
    std::string log() const { return g_console ? testSupport::readFile(g_console->getPath()) : std::string(); }
};

}  // namespace

// The panel's controls: names, places, data texts, values and units, for a numeric item with
// two values, an on/off item, an item without units and one without values; dividers only
// between items.
TEST(TuningPanel, LaysOutItemsWithTheirControls) {
    tuningProgram sim;
    ASSERT_TRUE(sim.started());
    std::list<zarnInflightTuningItem*>& list = sim.app->inflightTuningItems;
    list.push_back(makeItem("rotorPitch", 0, 2));
    EXPECT_FLOAT_EQ(zarnTuningPanel::build(list), 45 + 42 + 2 * 107);

    struct place {
        const char* name;
        int x, y, width, height;
        const char* data;
    };
    const place places[] = {
        {"image_sidebar", 0, 0, 140, 5000, ""},
        {"button_inflight_clear", 5, 25, 50, 23, ""},
        {"button_inflight_save", 55, 25, 50, 23, ""},
        {"rotorPitch_inflightWheel_0", 15, 87, 64, 64, "rotorPitch_0"},
        {"rotorPitch_inflightEditBox_0", 25, 162, 60, 23, "rotorPitch_0"},
        {"rotorPitch_inflightButton_0", 5, 162, 20, 23, ""},
        {"rotorPitch_inflightWheel_1", 15, 194, 64, 64, "rotorPitch_1"},
        {"rotorPitch_inflightEditBox_1", 25, 269, 60, 23, "rotorPitch_1"},
        {"rotorPitch_inflightButton_1", 5, 269, 20, 23, ""},
    };
    for (const place& p : places) {
        simGuiElement* e = panelElement(p.name);
        ASSERT_NE(e, nullptr) << p.name;
        EXPECT_EQ(e->getX(), p.x) << p.name;
        EXPECT_EQ(e->getY(), p.y) << p.name;
        EXPECT_EQ(e->getWidth(), p.width) << p.name;
        EXPECT_EQ(e->getHeight(), p.height) << p.name;
        EXPECT_EQ(e->getDataString(0), p.data) << p.name;
    }
    auto* wheel = dynamic_cast<simGuiWheel*>(panelElement("rotorPitch_inflightWheel_1"));
    ASSERT_NE(wheel, nullptr);
    EXPECT_FLOAT_EQ(wheel->getValue(), 2);
    EXPECT_EQ(wheel->getText(), "deg");
    EXPECT_FLOAT_EQ(wheel->rangeMin, -10);
    EXPECT_EQ(wheel->function, "func_inflightTuning_itemChanged");
    auto* edit = dynamic_cast<simGuiEditBox*>(panelElement("rotorPitch_inflightEditBox_1"));
    ASSERT_NE(edit, nullptr);
    EXPECT_FLOAT_EQ(edit->getValue(), 2);
    EXPECT_EQ(panelElement("rotorPitch_inflightButton_0")->getDataPointer(0), list.front());
    EXPECT_EQ(panelElement("rotorPitch_inflightButton_0")->getText(), std::string(1, static_cast<char>(0xAB)));
    EXPECT_EQ(list.front()->controls.size(), 2u);  // the wheels only
    EXPECT_EQ(panelElement("image_div"), nullptr);

    // An on/off item, one without units, a null entry and one without values.
    list.push_back(makeItem("retracts_CHECKBOX", 3, 1));
    list.push_back(makeItem("gain", 0, 1, "1"));
    list.push_back(nullptr);
    list.push_back(makeItem("empty", 0, 0));
    const float end = zarnTuningPanel::build(list);
    EXPECT_FLOAT_EQ(end, 45 + 42 + 2 * 107 + 42 + 50 + 42 + 107 + 42);
    auto* box = dynamic_cast<simGuiCheckBox*>(panelElement("retracts_CHECKBOX_inflightCheckbox_0"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "Enabled");
    EXPECT_EQ(box->getDataString(0), "retracts_0");
    EXPECT_EQ(box->getX(), 27);
    EXPECT_EQ(box->getY(), 301 + 42);
    EXPECT_EQ(panelElement("retracts_CHECKBOX_inflightButton_0")->getY(), 301 + 42 + 5);
    EXPECT_EQ(dynamic_cast<simGuiWheel*>(panelElement("gain_inflightWheel_0"))->getText(), "");
    EXPECT_EQ(panelElement("empty_inflightWheel_0"), nullptr);
    // Dividers: after each item that is not in the last place (the null entry counts).
    int dividers = 0;
    for (const std::string& n : panelNames()) dividers += n == "image_div";
    EXPECT_EQ(dividers, 3);

    // Closing the first item rebuilds the panel from y 45 with the others' tuned values.
    list.back()->values[0] = 0;
    dynamic_cast<simGuiWheel*>(panelElement("gain_inflightWheel_0"))->setValue(7.5f);
    g_scriptManager->callGlobalFunction("func_inflightTuning_itemChanged", {"gain_inflightWheel_0"});
    EXPECT_FLOAT_EQ((*std::next(list.begin(), 2))->values[0], 7.5f);
    g_scriptManager->callGlobalFunction("func_inflightTuning_closeItem", {"rotorPitch_inflightButton_1"});
    sim.frames(1);
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(panelElement("rotorPitch_inflightWheel_0"), nullptr);
    ASSERT_NE(panelElement("retracts_CHECKBOX_inflightCheckbox_0"), nullptr);
    EXPECT_EQ(panelElement("retracts_CHECKBOX_inflightCheckbox_0")->getY(), 45 + 42);
    EXPECT_FLOAT_EQ(panelElement("gain_inflightWheel_0")->getValue(), 7.5f);

    // Clear: no items, no panel.
    g_scriptManager->callGlobalFunction("func_inflightTuning_clearAll", {"button_inflight_clear"});
    sim.frames(1);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(panelElement("image_sidebar"), nullptr);
    EXPECT_TRUE(panelNames().empty());
}

// The controls write into the model script's type table: a number is replaced, a table gets
// element index + 1; a wheel's value reaches its edit box clamped and the other way round; a
// model or attribute that is gone is logged and nothing else happens.
TEST(TuningPanel, ControlsTuneTheRunningModel) {
    tuningProgram sim;
    ASSERT_TRUE(sim.started());
    g_scriptManager->runString("objectList[0].type.rotorPitch = { 1, 2, 3 } objectList[0].type.gain = 4 "
                               "objectList[0].type.retracts = 0");
    std::list<zarnInflightTuningItem*>& list = sim.app->inflightTuningItems;
    list.push_back(makeItem("rotorPitch", 0, 3));
    list.push_back(makeItem("gain", 0, 1));
    list.push_back(makeItem("retracts_CHECKBOX", 3, 1));
    sim.app->buildInflightTuningPanel();

    panelElement("rotorPitch_inflightWheel_1")->setValue(6.5f);
    g_scriptManager->callGlobalFunction("func_inflightTuning_itemChanged", {"rotorPitch_inflightWheel_1"});
    EXPECT_DOUBLE_EQ(panelLuaNumber("objectList[0].type.rotorPitch[2]"), 6.5);
    EXPECT_DOUBLE_EQ(panelLuaNumber("objectList[0].type.rotorPitch[1]"), 1);
    EXPECT_FLOAT_EQ(panelElement("rotorPitch_inflightEditBox_1")->getValue(), 6.5f);
    EXPECT_FLOAT_EQ(list.front()->values[1], 6.5f);

    auto* edit = dynamic_cast<simGuiEditBox*>(panelElement("gain_inflightEditBox_0"));
    edit->setNumber(99);  // clamped to the item's range
    g_scriptManager->callGlobalFunction("func_inflightTuning_itemEditChanged", {"gain_inflightEditBox_0"});
    EXPECT_DOUBLE_EQ(panelLuaNumber("objectList[0].type.gain"), 10);
    EXPECT_FLOAT_EQ(panelElement("gain_inflightWheel_0")->getValue(), 10);

    panelElement("retracts_CHECKBOX_inflightCheckbox_0")->setValue(1);
    g_scriptManager->callGlobalFunction("func_inflightTuning_itemChanged", {"retracts_CHECKBOX_inflightCheckbox_0"});
    // The field without its kind word, as a variant file sets it.
    EXPECT_DOUBLE_EQ(panelLuaNumber("objectList[0].type.retracts"), 1);

    // The model is gone: logged, nothing written, nothing crashes.
    g_scriptManager->runString("objectList[0] = nil");
    panelElement("gain_inflightWheel_0")->setValue(3);
    g_scriptManager->callGlobalFunction("func_inflightTuning_itemChanged", {"gain_inflightWheel_0"});
    EXPECT_NE(sim.log().find("no attribute \"gain\""), std::string::npos);
    EXPECT_TRUE(sim.app->isRunning());

    // A control that names no listed item, a close button of another panel, a missing element.
    g_scriptManager->callGlobalFunction("func_inflightTuning_itemChanged", {"noSuchElement"});
    panelElement("gain_inflightWheel_0")->setDataString(0, "gain_");
    g_scriptManager->callGlobalFunction("func_inflightTuning_itemChanged", {"gain_inflightWheel_0"});
    panelElement("gain_inflightButton_0")->setDataPointer(0, &list);
    g_scriptManager->callGlobalFunction("func_inflightTuning_closeItem", {"gain_inflightButton_0"});
    EXPECT_EQ(list.size(), 3u);
    // Save opens the model-editing screen, which this program does not have yet: logged.
    g_scriptManager->callGlobalFunction("func_inflightTuning_saveAll", {"button_inflight_save"});
    EXPECT_TRUE(sim.app->isRunning());
}

// Turning a wheel writes its value once: the edit box shows it without running its own
// handler, which would write it a second time.
TEST(TuningPanel, AWheelWritesItsValueOnce) {
    tuningProgram sim;
    ASSERT_TRUE(sim.started());
    g_scriptManager->runString("objectList[0].type.gain = 4");
    sim.app->inflightTuningItems.push_back(makeItem("gain", 0, 1));
    sim.app->buildInflightTuningPanel();
    g_scriptManager->runString("editCalls = 0 "
                               "local handler = func_inflightTuning_itemEditChanged "
                               "func_inflightTuning_itemEditChanged = function(...) "
                               "editCalls = editCalls + 1 return handler(...) end");
    panelElement("gain_inflightWheel_0")->setValue(7.25f);
    g_scriptManager->callGlobalFunction("func_inflightTuning_itemChanged", {"gain_inflightWheel_0"});
    EXPECT_DOUBLE_EQ(panelLuaNumber("editCalls"), 0);
    EXPECT_DOUBLE_EQ(panelLuaNumber("objectList[0].type.gain"), 7.25);
    EXPECT_FLOAT_EQ(panelElement("gain_inflightEditBox_0")->getValue(), 7.25f);
    EXPECT_EQ(panelElement("gain_inflightEditBox_0")->getText(), "7.25");
}

// The edit box holds the item's range with every digit, whatever its size.
TEST(TuningPanel, TheEditBoxKeepsTheItemsRangeExactly) {
    headlessSimulator sim;
    ASSERT_TRUE(sim.started());
    const struct {
        float low, high;
    } ranges[] = {{-0.1234567f, 0.9876543f}, {1234567.0f, 98765432.0f}, {-3.0e-7f, 1.0e-6f}, {-10, 10}};
    for (const auto& r : ranges) {
        zarnInflightTuningItem* item = makeItem("gain", 0, 1);
        item->rangeLow = r.low;
        item->rangeHigh = r.high;
        item->values[0] = r.low;
        sim.app->inflightTuningItems.push_back(item);
        sim.app->buildInflightTuningPanel();
        auto* edit = dynamic_cast<simGuiEditBox*>(panelElement("gain_inflightEditBox_0"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->rangeLow, static_cast<double>(r.low)) << r.low;
        EXPECT_EQ(edit->rangeHigh, static_cast<double>(r.high)) << r.high;
        edit->setNumber(-1e30);
        EXPECT_EQ(edit->getValue(), r.low);
        edit->setNumber(1e30);
        EXPECT_EQ(edit->getValue(), r.high);
        sim.app->clearInflightTuningItems();
    }
}
