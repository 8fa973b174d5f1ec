/*
 * Connects the weather set-up screen to the running program through two adapters, one over the GUI
 * elements and one over the options. The screen gets both by address together with the
 * application, and the script functions get the screen, so a script call passes through the screen
 * to an adapter and from there to a control or an option. GUI elements are looked up by name at
 * each call and no pointer to them is kept. A missing element or options object therefore leads to
 * a skipped write or a fallback value.
 */
#include "app/screens/zarnWeatherScreen.h"

#include <memory>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/site/vxWeatherScriptFunctions.h"
#include "app/site/vxWeatherSetupGui.h"
#include "app/site/vxWeatherSetupScreen.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiListBox.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiWheel.h"

namespace {

const char* const setupList = "list_weatherSetups";

// The cast gives null both for a name that is not found and for an element of another kind, so the
// callers below need just one null test.
simGuiWheel* wheel(const std::string& name) { return dynamic_cast<simGuiWheel*>(guiElement(name)); }
simGuiListBox* list() { return dynamic_cast<simGuiListBox*>(guiElement(setupList)); }

// The screen's wheels, list and dialogs as the GUI holds them.
class guiElements : public vxWeatherSetupGui {
public:
    // When the wheel is missing, value keeps what the caller put there; the result tells the two
    // cases apart.
    bool getWheelValue(const std::string& name, float& value) override {
        simGuiWheel* w = wheel(name);
        if (w) value = w->getValue();
        return w != nullptr;
    }
    void setWheelValue(const std::string& name, float value) override {
        if (simGuiWheel* w = wheel(name)) w->setValue(value);
    }
    void setWheelRange(const std::string& name, float low, float high) override {
        simGuiWheel* w = wheel(name);
        if (!w) return;
        w->setAttribute("rangeMin", std::to_string(low));
        w->setAttribute("rangeMax", std::to_string(high));
        // Setting the wheel's own value again after both bounds are in place passes it through
        // setValue under the new range.
        w->setValue(w->getValue());
    }
    void setWheelUnit(const std::string& name, const std::string& unit) override {
        if (simGuiWheel* w = wheel(name)) w->setAttribute("unitsText", unit);
    }

    bool hasList() override { return list() != nullptr; }
    void clearList() override {
        if (simGuiListBox* l = list()) l->clear();
    }
    void addRow(const std::string& text, vxWeatherSetup* setup) override {
        simGuiListBox* l = list();
        if (!l) return;
        const int row = l->addItem(text);
        // The row carries the set-up's address as an untyped pointer, which getRowSetup casts back
        // to the same type. The set-up must stay alive as long as its row can be asked for it.
        l->setItemData(row, simGuiItemData(static_cast<void*>(setup)));
    }
    int getRowCount() override { return list() ? list()->getTextCount() : 0; }
    // The list's value counts as a row only from 0 up to the text count less one. With three rows,
    // 2 is returned as it is, while 3 or a negative value gives -1, as does a missing list.
    int getSelectedRow() override {
        simGuiListBox* l = list();
        if (!l) return -1;
        const int row = static_cast<int>(l->getValue());
        return row >= 0 && row < l->getTextCount() ? row : -1;
    }
    std::string getRowText(int row) override {
        simGuiListBox* l = list();
        return l && row >= 0 && row < l->getTextCount() ? l->rows[size_t(row)] : std::string();
    }
    vxWeatherSetup* getRowSetup(int row) override {
        simGuiListBox* l = list();
        if (!l || row < 0 || row >= l->getTextCount()) return nullptr;
        return static_cast<vxWeatherSetup*>(l->getItemData(row).pointer);
    }
    void selectRowByText(const std::string& text) override {
        if (simGuiListBox* l = list()) l->selectItem(text);
    }
    void removeRow(int row) override {
        simGuiListBox* l = list();
        if (!l || row < 0 || row >= l->getTextCount()) return;
        l->removeItem(row);
        // Clearing the selection keeps the old index from pointing at the row that moved up: after
        // row 1 of three is removed, index 1 would mean the former row 2.
        l->setSelectedIndex(-1);
    }

    bool getEditText(const std::string& name, std::string& text) override {
        simGuiElement* e = guiElement(name);
        if (e) text = e->getText();
        return e != nullptr;
    }
    // Builds the elements in the order of their descriptions, with the given collection current,
    // so that destroyCollection can later remove them under that name. A dialog has to come before
    // its contents, because it becomes the current form for the elements made after it. A
    // description of an unknown kind is passed over.
    void buildDialog(const std::string& collection, const std::vector<vxGuiElementDescription>& elements) override {
        if (!g_guiManager || !g_resources) return;
        g_resources->setCurrentCollection(collection);
        for (const vxGuiElementDescription& d : elements) {
            if (d.kind == "dialog") {
                auto* dialog = new simGuiDialogBox(d.name, d.x, d.y, d.width, d.height, d.text, d.alignment, nullptr);
                // The exit button is added only when the description names a function for it.
                if (!d.function.empty()) dialog->addDialogButton(simGuiDialogBox::exitButton, d.function);
                dialog->setModal(true);
                g_guiManager->currentDialogForm = dialog;
            } else if (d.kind == "label") {
                new simGuiLabel(d.name, d.x, d.y, d.width, d.height, d.font, d.text, d.alignment);
            } else if (d.kind == "editBox") {
                (new simGuiEditBox(d.name, d.x, d.y, d.width, d.height, d.function))->setText(d.text);
            } else if (d.kind == "button") {
                new simGuiButton(d.name, d.x, d.y, d.width, d.height, d.text, d.function);
            }
        }
        // Both settings are shared by the whole GUI, so they are put back here; otherwise elements
        // made later by other code would still meet this dialog and collection.
        g_guiManager->currentDialogForm = nullptr;
        g_resources->setCurrentCollection("general");
    }
    void showErrorBox(const std::string& collection, const std::string& text) override {
        simGuiMessageBox::showErrorBox(text, false, collection);
    }
    void showMessageBox(const std::string& collection, const std::string& title, const std::string& text,
                        const std::vector<std::pair<std::string, std::string>>& buttons) override {
        // The message box takes exactly three text and function pairs. With two buttons given, the
        // third pair stays two empty strings; a fourth button would be dropped.
        std::pair<std::string, std::string> b[3];
        for (size_t i = 0; i < buttons.size() && i < 3; ++i) b[i] = buttons[i];
        simGuiMessageBox::showMessageBox(nullptr, title, text, nullptr, b[0].first, b[0].second, b[1].first,
                                         b[1].second, b[2].first, b[2].second, collection);
    }
    void destroyCollection(const std::string& collection) override {
        if (g_resources) g_resources->destroyCollection(collection);
    }

    std::string getVelocityUnit() override { return zarnApplication::getMeasurementUnit("m/s"); }
    // The application's result is narrowed to float, so a value converted and then converted back
    // may differ in its last digits.
    float convertMeasurement(float value, const std::string& unit) override {
        return static_cast<float>(zarnApplication::convertMeasurement(value, unit));
    }
    float convertMeasurementInverse(float value, const std::string& unit) override {
        return static_cast<float>(zarnApplication::convertMeasurementInverse(value, unit));
    }
};

// The user's weather record and the chosen set-up's name, in the options.
class optionsWeather : public vxWeatherSetupScreen::settings {
public:
    vxWeatherConditions getWeather() override {
        // Without options the screen gets default-constructed conditions, and below the set-up
        // name "Custom", so reading works while writes are dropped.
        return g_zarnOptions ? g_zarnOptions->getUserWeather() : vxWeatherConditions();
    }
    void setWeather(const vxWeatherConditions& conditions) override {
        if (g_zarnOptions) g_zarnOptions->setUserWeather(conditions);
    }
    std::string getCurrentSetup() override {
        return g_zarnOptions ? g_zarnOptions->weather_currentSetup : std::string("Custom");
    }
    void setCurrentSetup(const std::string& name) override {
        if (g_zarnOptions) g_zarnOptions->weather_currentSetup = name;
    }
};

guiElements gui;
optionsWeather options;
// Declared after gui and options because it holds their addresses: objects of one source file are
// destroyed in reverse order, so the screen goes first.
std::unique_ptr<vxWeatherSetupScreen> screen;

}  // namespace

namespace zarnWeatherScreen {

// A second call builds a new screen before the old one is destroyed, then registers the new
// pointer. The registration has to follow the assignment, since it takes the address from screen.
void registerFunctions() {
    // One screen per application: its weather is the running application's.
    screen = std::make_unique<vxWeatherSetupScreen>(&gui, &options, g_zarnApplication);
    registerWeatherSetupScriptFunctions(screen.get());
}

}  // namespace zarnWeatherScreen
