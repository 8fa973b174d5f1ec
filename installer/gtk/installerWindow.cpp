/*
 * Shows the installer's progress in a GTK window and gives a printing substitute for runs without
 * a display. The constructor builds the widgets once; setBar and setText then pick one of two bars
 * or labels by control number. In installerWindow a non-empty answer makes both box methods print
 * and return at once, so that nothing waits for a user. Window events during the installation are
 * handled only where redrawNow or a box runs the GTK loop.
 */
#include "installer/gtk/installerWindow.h"

#include <cmath>
#include <cstdio>

namespace {

GtkWidget* leftLabel(const char* text) {
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    return label;
}

// GTK draws only on a true-colour visual: on a screen whose default visual is colour-mapped (a
// display of 8 bits) its windows stay black. Such a screen may still offer a true-colour visual;
// the installer's windows take the deepest one there is.
void useTrueColour(GtkWidget* window) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    // A default visual that is already true-colour is kept, even if a deeper one exists.
    if (gdk_visual_get_visual_type(gdk_screen_get_system_visual(screen)) == GDK_VISUAL_TRUE_COLOR) return;
    GdkVisual* best = nullptr;
    GList* visuals = gdk_screen_list_visuals(screen);
    for (GList* v = visuals; v; v = v->next) {
        GdkVisual* visual = static_cast<GdkVisual*>(v->data);
        // Only a strictly greater depth replaces the choice, so among equals the first one listed
        // stays.
        if (gdk_visual_get_visual_type(visual) == GDK_VISUAL_TRUE_COLOR &&
            (!best || gdk_visual_get_depth(visual) > gdk_visual_get_depth(best)))
            best = visual;
    }
    // Frees the list alone; the visuals in it belong to GDK.
    g_list_free(visuals);
    if (best) gtk_widget_set_visual(window, best);
}

void printLine(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

installerWindow::installerWindow(const std::string& answerForTests) : answer(answerForTests) {
    dialog = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Has to come before the window is realized, as a visual set later has no effect on the
    // existing window. The message boxes below do the same before they are run.
    useTrueColour(dialog);
    gtk_window_set_title(GTK_WINDOW(dialog), "Corvane Update Installer");
    gtk_window_set_icon_name(GTK_WINDOW(dialog), "system-software-update");
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(dialog), 580, -1);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "progressbar trough, progressbar progress { min-height: 14px; }", -1, nullptr);
    // The style applies to the whole screen for this program, so it reaches every progress bar the
    // program shows there.
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(dialog), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen holds its own reference to the provider, so the one from its creation is given
    // up.
    g_object_unref(css);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    gtk_box_pack_start(GTK_BOX(box), leftLabel("Please wait - updates are being installed..."), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), leftLabel("This may take several minutes depending on update size."), FALSE, FALSE, 0);
    currentLabel = leftLabel("Current update");
    gtk_widget_set_margin_top(currentLabel, 16);
    currentBar = gtk_progress_bar_new();
    allLabel = leftLabel("All updates");
    gtk_widget_set_margin_top(allLabel, 8);
    allBar = gtk_progress_bar_new();
    gtk_box_pack_start(GTK_BOX(box), currentLabel, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), currentBar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), allLabel, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), allBar, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(dialog), box);
    gtk_widget_show_all(dialog);
}

installerWindow::~installerWindow() {
    // Destroying the top-level window destroys the labels and bars inside it. The close handler in
    // main.cpp returns TRUE, so GTK has not already destroyed the window on a close request.
    if (dialog) gtk_widget_destroy(dialog);
}

void installerWindow::setBar(int control, int position) {
    // The installerView:: prefix is needed: the plain name currentBar means the widget member
    // here, which hides the control number. Any other number selects the lower bar.
    GtkWidget* bar = control == installerView::currentBar ? currentBar : allBar;
    // Clamped to 0..100 before scaling, so 62 becomes 0.62 and 150 becomes 1.0.
    if (position < 0) position = 0;
    if (position > 100) position = 100;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), position / 100.0);
}

void installerWindow::setText(int control, const std::string& text) {
    gtk_label_set_text(GTK_LABEL(control == installerView::currentText ? currentLabel : allLabel), text.c_str());
}

bool installerWindow::askYesNo(const std::string& text, const std::string& caption) {
    if (!answer.empty()) {
        printLine("question: " + caption + ": " + text + " -> " + answer + "\n");
        // Any preset answer other than exactly "yes" counts as "no".
        return answer == "yes";
    }
    // The text goes through "%s" because GTK treats this argument as a printf format, and a
    // percent sign in the text would be misread.
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(dialog), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                            GTK_BUTTONS_YES_NO, "%s", text.c_str());
    useTrueColour(box);
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    // As the system's yes/no box: "Yes" is the default button, so Enter answers "yes".
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_YES);
    // Runs a loop of its own until the box is answered, so other window events are still handled
    // meanwhile.
    gint result = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    // Closing the box without pressing a button gives a different response and so counts as "no".
    return result == GTK_RESPONSE_YES;
}

// Also works after gtk_main has returned, as main.cpp needs when the simulator cannot be started,
// because gtk_dialog_run brings its own loop.
void installerWindow::showMessage(const std::string& text, const std::string& caption) {
    if (!answer.empty()) {
        printLine("message: " + caption + ": " + text + "\n");
        return;
    }
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(dialog), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                            GTK_BUTTONS_OK, "%s", text.c_str());
    useTrueColour(box);
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

void installerWindow::restore() {
    gtk_window_deiconify(GTK_WINDOW(dialog));
    gtk_window_present(GTK_WINDOW(dialog));
}

// Handles everything that is pending, not just drawing, so a close request can arrive in the
// middle of the installation. FALSE keeps the call from blocking when the queue is empty.
void installerWindow::redrawNow() {
    // The installation runs inside one timer step: let the window draw what has changed.
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

std::string installerWindow::describe() const {
    char text[64];
    std::string out;
    // Rounded because the bar stores a fraction: position 29 is kept as 0.29, and 0.29 * 100.0
    // falls just below 29, which a plain cast would turn into 28.
    std::snprintf(text, sizeof(text), "bar 1000: %d\n",
                  static_cast<int>(std::lround(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(currentBar)) * 100.0)));
    out += text;
    std::snprintf(text, sizeof(text), "bar 1001: %d\n",
                  static_cast<int>(std::lround(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(allBar)) * 100.0)));
    out += text;
    out += std::string("text 1003: ") + gtk_label_get_text(GTK_LABEL(currentLabel)) + "\n";
    out += std::string("text 1004: ") + gtk_label_get_text(GTK_LABEL(allLabel)) + "\n";
    return out;
}

// Does not wait for input, so a run in the terminal without a manifest goes straight on to the
// packages found in the folder.
bool installerConsoleView::askYesNo(const std::string& text, const std::string& caption) {
    printLine("question: " + caption + ": " + text + " -> yes\n");
    return true;
}

void installerConsoleView::showMessage(const std::string& text, const std::string& caption) {
    printLine("message: " + caption + ": " + text + "\n");
}
