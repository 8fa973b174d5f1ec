// usbScope: shows the eight channels of the transmitter's USB interface as bars.
//
// CORVANE_SCRIPTED_USB=<script> replays a scripted interface instead of the cable.
// CORVANE_USBSCOPE_TEST_MS=<n> prints the widgets' values after n ms and ends (for tests); each
// value is one line that starts with "widget| ", so that a reader's trace lines written to the
// same output cannot be taken for one.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "usbscope/CusbScopeApp.h"
#include "usbscope/gtk/CusbScopeDlg.h"

namespace {

struct running {
    CusbScopeApp* app = nullptr;
    CusbScopeDlg* dialog = nullptr;
};

gboolean onTimer(gpointer data) {
    running* r = static_cast<running*>(data);
    r->dialog->show(r->app->onTimer());
    return G_SOURCE_CONTINUE;
}

gboolean onTestEnd(gpointer data) {
    running* r = static_cast<running*>(data);
    std::string text = r->dialog->describe();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // One whole line per write, so that nothing else lands inside it.
        std::string line = "widget| " + text.substr(start, end - start) + "\n";
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
        start = end + 1;
    }
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

gboolean onClose(GtkWidget*, GdkEvent*, gpointer) {
    gtk_main_quit();
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "usbScope: no display to open the window on\n");
        return 1;
    }
    CusbScopeApp app;
    {
        CusbScopeDlg dialog(app);
        running r{&app, &dialog};
        g_signal_connect(dialog.window(), "delete-event", G_CALLBACK(onClose), nullptr);
        app.startScanning();
        app.setInitialised();
        g_timeout_add(10, onTimer, &r);
        if (const char* test = std::getenv("CORVANE_USBSCOPE_TEST_MS")) {
            int ms = std::atoi(test);
            g_timeout_add(ms > 0 ? static_cast<guint>(ms) : 1u, onTestEnd, &r);
        }
        gtk_main();
    }
    return 0;
}
