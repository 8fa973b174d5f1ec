/*
 * Builds the GTK window with eight vertical bars and a status label, and copies a display's values
 * into them. The constructor makes every widget once and keeps pointers to those that change; show
 * updates these, and describe reads them back as text, so its output reflects what the widgets
 * hold and not what the app last computed. GTK must be initialised before the constructor runs.
 */
#include "usbscope/gtk/CusbScopeDlg.h"

#include <cmath>
#include <cstdio>

CusbScopeDlg::CusbScopeDlg(CusbScopeApp& a) : app(a) {
    dialog = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(dialog), "CorvaneSim USB Display");
    gtk_window_set_icon_name(GTK_WINDOW(dialog), "input-gaming");
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);

    // Wide bars that read at a glance, as a channel meter should.
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    "progressbar.vertical trough, progressbar.vertical progress { min-width: 18px; }",
                                    -1, nullptr);
    // The provider is attached to the whole screen, so the rule applies to every vertical progress
    // bar this program shows there, not just to this window's.
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(dialog), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen holds its own reference, so this drops only the one from gtk_css_provider_new.
    g_object_unref(css);

    GtkWidget* outer = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(outer), 10);
    GtkWidget* group = gtk_frame_new("Channel Output:");
    GtkWidget* grid = gtk_grid_new();
    gtk_container_set_border_width(GTK_CONTAINER(grid), 10);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 24);
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    for (int i = 0; i < 8; ++i) {
        char text[8];
        std::snprintf(text, sizeof(text), " %d", i + 1);
        GtkWidget* label = gtk_label_new(text);
        GtkWidget* bar = gtk_progress_bar_new();
        gtk_orientable_set_orientation(GTK_ORIENTABLE(bar), GTK_ORIENTATION_VERTICAL);
        gtk_progress_bar_set_inverted(GTK_PROGRESS_BAR(bar), TRUE);  // fills from the bottom
        gtk_widget_set_size_request(bar, 22, 150);
        gtk_widget_set_halign(bar, GTK_ALIGN_CENTER);
        // Each channel has one grid column, with its number in row 0 and its bar in row 1.
        gtk_grid_attach(GTK_GRID(grid), label, i, 0, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), bar, i, 1, 1, 1);
        bars[i] = bar;
    }
    gtk_container_add(GTK_CONTAINER(group), grid);
    // Starts with the app's current status, so the label has text before the first call of show.
    status = gtk_label_new(app.getDisplay().status.c_str());
    gtk_label_set_xalign(GTK_LABEL(status), 0.0f);
    gtk_box_pack_start(GTK_BOX(outer), group, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(outer), status, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(dialog), outer);
    gtk_widget_show_all(dialog);
}

CusbScopeDlg::~CusbScopeDlg() {
    // Destroying the top-level window destroys the widgets packed in it too, so the bars and the
    // label need no release of their own.
    if (dialog) gtk_widget_destroy(dialog);
}

void CusbScopeDlg::show(const CusbScopeApp::display& values) {
    for (int i = 0; i < 8; ++i) {
        // Limits the value to 0..255 so that the fraction stays within 0..1: 300 is shown as 255,
        // a full bar, and -5 as 0.
        int v = values.bars[i] < 0 ? 0 : values.bars[i] > 255 ? 255 : values.bars[i];
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bars[i]), v / 255.0);
    }
    // The text is set only when it differs, which spares the label a needless new layout on
    // repeated calls.
    if (values.status != gtk_label_get_text(GTK_LABEL(status))) gtk_label_set_text(GTK_LABEL(status), values.status.c_str());
}

std::string CusbScopeDlg::describe() const {
    std::string out;
    char line[32];
    for (int i = 0; i < 8; ++i) {
        double f = gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bars[i]));
        // Rounds because the fraction is a floating-point quotient: 128 is stored as about
        // 0.50196, and a product just under 128 would be cut to 127 by the cast alone.
        std::snprintf(line, sizeof(line), "bar %d: %d\n", i + 1, static_cast<int>(std::lround(f * 255.0)));
        out += line;
    }
    out += std::string("status: ") + gtk_label_get_text(GTK_LABEL(status)) + "\n";
    return out;
}
