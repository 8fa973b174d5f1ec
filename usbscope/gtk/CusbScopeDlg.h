#pragma once
#include <gtk/gtk.h>

#include <string>

#include "usbscope/CusbScopeApp.h"

// The channel display's window: eight vertical bars (0..255) labelled 1 to 8 in the group
// "Channel Output:", and the status line below. A timer step asks the core for the values.
class CusbScopeDlg {
public:
    explicit CusbScopeDlg(CusbScopeApp& app);
    ~CusbScopeDlg();

    GtkWidget* window() const { return dialog; }
    // Shows what the core's latest step gives.
    void show(const CusbScopeApp::display& values);
    // The widgets' values as they stand, one per line ("bar 1: 128", ..., "status: ..."),
    // for the test hook.
    std::string describe() const;

private:
    CusbScopeApp& app;
    GtkWidget* dialog = nullptr;
    GtkWidget* bars[8] = {};
    GtkWidget* status = nullptr;
};
