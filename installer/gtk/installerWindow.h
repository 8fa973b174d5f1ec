#pragma once
#include <gtk/gtk.h>

#include <string>

#include "installer/installerView.h"

// The installer's window: two lines of explanation, then the current-update text and bar and
// the all-updates text and bar. With answerForTests set ("yes" or "no"), boxes are not shown:
// their texts are printed and the question gets that answer.
class installerWindow : public installerView {
public:
    explicit installerWindow(const std::string& answerForTests);
    ~installerWindow() override;

    void setBar(int control, int position) override;
    void setText(int control, const std::string& text) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
    void showMessage(const std::string& text, const std::string& caption) override;
    void restore() override;
    void redrawNow() override;

    GtkWidget* window() const { return dialog; }
    // The widgets' values, one per line, for the test hook.
    std::string describe() const;

private:
    GtkWidget* dialog = nullptr;
    GtkWidget* currentLabel = nullptr;
    GtkWidget* currentBar = nullptr;
    GtkWidget* allLabel = nullptr;
    GtkWidget* allBar = nullptr;
    std::string answer;
};

// The same view without a display: texts go to the standard output and questions get their
// default answer ("yes").
class installerConsoleView : public installerView {
public:
    void setBar(int, int) override {}
    void setText(int, const std::string&) override {}
    bool askYesNo(const std::string& text, const std::string& caption) override;
    void showMessage(const std::string& text, const std::string& caption) override;
    void restore() override {}
    void redrawNow() override {}
};
