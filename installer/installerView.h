#pragma once
#include <string>

// What the installer's dialog logic needs of a window: two progress bars and two texts, a
// question box, a message box, bringing the window forward and drawing it at once (the
// installation runs in one step of the window's loop). The GTK window implements it; tests and
// runs without a display use a view that records or prints.
class installerView {
public:
    // The controls, numbered as the dialog numbers them.
    enum control { currentBar = 1000, allBar = 1001, currentText = 1003, allText = 1004 };

    virtual ~installerView() = default;
    virtual void setBar(int control, int position) = 0;  // 0..100
    virtual void setText(int control, const std::string& text) = 0;
    // True for "yes".
    virtual bool askYesNo(const std::string& text, const std::string& caption) = 0;
    virtual void showMessage(const std::string& text, const std::string& caption) = 0;
    virtual void restore() = 0;
    virtual void redrawNow() = 0;
};
