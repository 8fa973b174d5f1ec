#pragma once
#include <string>
#include <vector>

class vxWeatherSetup;

// One element of a dialog the weather set-up screen asks the GUI to build.
struct vxGuiElementDescription {
    std::string kind;  // "dialog", "label", "editBox", "button"
    std::string name;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
    std::string function;  // the script run by a button (or a dialog's exit button)
    std::string font;
    std::string alignment;
};

// What the weather set-up screen's handlers need of the GUI and of the measurement units: the
// screen's value wheels, its list of set-ups (whose rows carry a set-up or none), edit boxes,
// dialogs and message boxes. Every element is looked up by name; a missing one is answered
// with false or nothing.
class vxWeatherSetupGui {
public:
    virtual ~vxWeatherSetupGui() = default;

    virtual bool getWheelValue(const std::string& wheel, float& value) = 0;
    // Clamps to the wheel's range and runs no handler.
    virtual void setWheelValue(const std::string& wheel, float value) = 0;
    virtual void setWheelRange(const std::string& wheel, float low, float high) = 0;
    virtual void setWheelUnit(const std::string& wheel, const std::string& unit) = 0;

    virtual bool hasList() = 0;
    virtual void clearList() = 0;
    virtual void addRow(const std::string& text, vxWeatherSetup* setup) = 0;
    virtual int getRowCount() = 0;
    virtual int getSelectedRow() = 0;  // -1 when none
    virtual std::string getRowText(int row) = 0;
    virtual vxWeatherSetup* getRowSetup(int row) = 0;
    // Selects the first row with that text and runs the list's handler.
    virtual void selectRowByText(const std::string& text) = 0;
    virtual void removeRow(int row) = 0;

    virtual bool getEditText(const std::string& editBox, std::string& text) = 0;
    // Builds the elements in the collection and makes "general" current again.
    virtual void buildDialog(const std::string& collection, const std::vector<vxGuiElementDescription>& elements) = 0;
    virtual void showErrorBox(const std::string& collection, const std::string& text) = 0;
    virtual void showMessageBox(const std::string& collection, const std::string& title, const std::string& text,
                                const std::vector<std::pair<std::string, std::string>>& buttons) = 0;
    virtual void destroyCollection(const std::string& collection) = 0;

    // The user's unit of velocity (of the category containing "m/s") and conversions from
    // metres per second into it and back.
    virtual std::string getVelocityUnit() { return "m/s"; }
    virtual float convertMeasurement(float value, const std::string& unit) { return value; }
    virtual float convertMeasurementInverse(float value, const std::string& unit) { return value; }
};
