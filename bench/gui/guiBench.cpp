// The GUI manager's per-event and per-name costs on a busy screen (20 dialogs of 15 controls):
// one mouse-move event walked through every element (with the modal rule and hover tests),
// against a plain loop that calls each control's handler; and a name lookup (newest first,
// skipping marked elements) against a plain search of a list of names. Prints nanoseconds per
// operation and the ratios.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"

namespace {
// Seconds on the steady clock, of use only as the difference of two calls.
double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

int main() {
    // Both loops of events reach the mouse through g_input, so the input and the mouse must exist
    // before the first event.
    new simInput();
    new simMouse();
    auto* manager = new simGuiElementManager();
    // Each dialog is followed by its 15 controls, in order of creation: 320 elements, with names
    // running parallel to plain.
    std::vector<simGuiElement*> plain;
    std::vector<std::string> names;
    for (int d = 0; d < 20; ++d) {
        std::string dialogName = "dialog" + std::to_string(d);
        auto* dialog = new simGuiDialogBox(dialogName, 20 * d, 10 * d, 300, 200, "Dialog", "floating", nullptr);
        plain.push_back(dialog);
        names.push_back(dialogName);
        // The controls' constructors are not handed their dialog; it is set here before they are
        // made, and cleared once the last dialog is filled.
        manager->currentDialogForm = dialog;
        for (int c = 0; c < 15; ++c) {
            std::string name = dialogName + "_control" + std::to_string(c);
            // Odd controls are buttons and even ones labels, 7 and 8 to a dialog. Dialog 3,
            // control 5 is a button at x 70, y 90.
            simGuiElement* e = (c % 2) ? static_cast<simGuiElement*>(new simGuiButton(name, 20 * d + 10, 10 * d + 12 * c,
                                                                                     80, 24, "Button", ""))
                                       : new simGuiLabel(name, 20 * d + 100, 10 * d + 12 * c, 80, 20, "", "Label", "left");
            plain.push_back(e);
            names.push_back(name);
        }
    }
    manager->currentDialogForm = nullptr;

    const int events = 20000;
    simInputEvent move;
    move.type = simInputEvent::mouseMove;
    double start = secondsNow();
    for (int i = 0; i < events; ++i) {
        // The mouse's own position and the event's are kept equal, so a handler reading either
        // sees the same place. The path repeats after 600 events; i = 450 gives (250, 150).
        g_input->mouse->x = move.x = 100 + i % 300;
        g_input->mouse->y = move.y = 100 + i % 200;
        manager->handleInputEvent(move);
    }
    double ours = secondsNow() - start;
    start = secondsNow();
    // The same path of positions as above, so that both sides handle equal input.
    for (int i = 0; i < events; ++i) {
        g_input->mouse->x = move.x = 100 + i % 300;
        g_input->mouse->y = move.y = 100 + i % 200;
        // Newest first and without stopping early: every event reaches all 320 handlers, 6.4
        // million calls in all.
        for (auto it = plain.rbegin(); it != plain.rend(); ++it) (*it)->handleInputEvent(move);
    }
    double baseline = secondsNow() - start;
    std::printf("input walk, %zu elements: manager %.0f ns/event, plain loop %.0f ns/event, ratio %.3f\n", plain.size(),
                ours / events * 1e9, baseline / events * 1e9, ours / baseline);

    const int rounds = 200;
    // Volatile keeps the compiler from removing the lookups as unused work.
    volatile size_t found = 0;
    // The timing variables are used again from here, so the input figures have to be printed
    // before this point.
    start = secondsNow();
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < names.size(); i += 3) found += manager->getElement(names[i]) != nullptr;
    ours = secondsNow() - start;
    start = secondsNow();
    // Searches from the newest name back, so names[i] costs 320 - i comparisons: 320 for the first
    // dialog, 2 for names[318].
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < names.size(); i += 3)
            for (auto it = names.rbegin(); it != names.rend(); ++it)
                if (*it == names[i]) {
                    ++found;
                    break;
                }
    baseline = secondsNow() - start;
    // Rounded up to match the step of three: 320 names give 107 lookups a round, 21400 in all.
    double lookups = static_cast<double>(rounds) * ((names.size() + 2) / 3);
    std::printf("name lookup, %zu elements: getElement %.0f ns, plain name list %.0f ns, ratio %.3f (found %zu)\n",
                names.size(), ours / lookups * 1e9, baseline / lookups * 1e9, ours / baseline,
                static_cast<size_t>(found));
    delete manager;
    return 0;
}
