// corvaneUpdateInstaller: installs the downloaded update packages once the simulator has ended,
// then starts the simulator again. Without a display it runs in the terminal, and its question
// gets the default answer ("yes").
//
// CORVANE_INSTALLER_ANSWER=yes|no shows no boxes: their texts are printed, the question gets
// that answer, and the widgets' values are printed at the end (for tests).
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "installer/CcorvaneUpdateInstallerApp.h"
#include "installer/CcorvaneUpdateInstallerDlg.h"
#include "installer/gtk/installerWindow.h"
#include "platform/files/platformFiles.h"
#include "platform/time/platformClock.h"

namespace {

struct running {
    CcorvaneUpdateInstallerDlg* dialog = nullptr;
    bool ended = false;
};

gboolean onTimer(gpointer data) {
    running* r = static_cast<running*>(data);
    if (r->ended) return G_SOURCE_REMOVE;
    if (!r->dialog->OnUpdate(platformClock::milliseconds())) {
        r->ended = true;
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

gboolean onClose(GtkWidget*, GdkEvent*, gpointer data) {
    running* r = static_cast<running*>(data);
    // Once the installation has begun it runs to its end; before that, closing ends the wait.
    if (r->dialog->installStarted) return TRUE;
    if (!r->ended) {
        r->ended = true;
        gtk_main_quit();
    }
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CcorvaneUpdateInstallerApp app;
    std::string error;
    if (!app.parseCommandLine(arguments, platformFiles::executablePath(), error)) {
        std::fprintf(stderr, "corvaneUpdateInstaller: %s\n"
                             "usage: corvaneUpdateInstaller [-SETTINGSPATH <folder>] [-PID <process id>]\n",
                     error.c_str());
        return 2;
    }
    simulatorWatch watch(app.simulatorPath(), app.simulatorProcess);
    const char* hook = std::getenv("CORVANE_INSTALLER_ANSWER");
    std::string answer = hook && *hook ? hook : "";

    bool windowed = gtk_init_check(&argc, &argv);
    std::string startError;
    bool started = false;
    if (windowed) {
        installerWindow window(answer);
        CcorvaneUpdateInstallerDlg dialog(app.programFolder, app.userFolder, watch, window);
        running r;
        r.dialog = &dialog;
        g_signal_connect(window.window(), "delete-event", G_CALLBACK(onClose), &r);
        dialog.OnInitDialog(platformClock::milliseconds());
        g_timeout_add(20, onTimer, &r);
        gtk_main();
        if (!answer.empty()) std::fputs(window.describe().c_str(), stdout);
        // Whatever ended the dialog, the simulator is started again.
        started = app.startSimulator(startError);
        if (!started) window.showMessage("The simulator could not be started:\n" + startError, "Corvane Update Installer");
    } else {
        installerConsoleView view;
        CcorvaneUpdateInstallerDlg dialog(app.programFolder, app.userFolder, watch, view);
        dialog.OnInitDialog(platformClock::milliseconds());
        while (dialog.OnUpdate(platformClock::milliseconds())) platformClock::sleep(20);
        started = app.startSimulator(startError);
        if (!started) view.showMessage("The simulator could not be started:\n" + startError, "Corvane Update Installer");
    }
    std::fflush(stdout);
    return started ? 0 : 1;
}
