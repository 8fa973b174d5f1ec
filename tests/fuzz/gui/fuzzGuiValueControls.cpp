/*
 * Turns fuzzer bytes into a run of operations on six GUI controls that live for one input. One
 * byte cursor feeds everything: it first sizes and labels the controls and fills the menu bar,
 * then each pass of the main loop takes an operation byte and whatever operands that operation
 * reads. The input, mouse and element manager are created once per process and shared by later
 * inputs; mouse and key events go in through them, not through calls on the controls. Tree items
 * taken out during the loop are parked in a list and freed after the last draw.
 */
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/gui/simGuiProgressBar.h"
#include "engine/gui/simGuiSlider.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/gui/simGuiWheel.h"
#include "platform/window/platformMessageBox.h"

// The menu bar, tree view, table, slider, wheel and progress bar under any sequence of mouse
// and key events, attribute words, values, texts and structural changes (items added, removed,
// cleared) chosen by the input, each followed by a draw: no control reads freed memory, divides
// by zero into a crash or loops without end. No input runs as script code.
namespace {

struct reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    // One byte spans -64 to 701 in steps of 3 (0 gives -64, 100 gives 236), so negative positions
    // occur too.
    int coordinate() { return static_cast<int>(next()) * 3 - 64; }
    std::string text() {
        size_t n = next() % 40;
        std::string out;
        for (size_t i = 0; i < n && at < size; ++i) out += static_cast<char>(next());
        return out;
    }
    float number() {
        static const float specials[] = {0, 1, -1, 100, 1e30f, -1e30f, 0.5f, 1e-30f, NAN, INFINITY};
        uint8_t b = next();
        // Bytes 0 to 9 pick a special value and use one byte. A larger byte only selects the other
        // branch, where a second byte gives the number, from -217.6 to about 215.9: bytes 200 and
        // 10 give 17.
        return b < 10 ? specials[b] : static_cast<float>(static_cast<int8_t>(next())) * 1.7f;
    }
};

// The pick is a byte modulo the length of this list, so adding a word changes what saved inputs
// do: with 15 words byte 15 wraps to "rangeLow", with 16 it picks the new last word.
const char* const words[] = {"rangeLow", "rangeHigh", "rangeMin", "rangeMax", "unitsText", "showCurrentValue",
                             "showDivisions", "divisions", "divisionLabel", "scrubbable", "positionMarkers",
                             "visible", "enabled", "flashing", "#CLEAR"};

void postEvent(reader& r) {
    simMouse* mouse = g_input->mouse;
    switch (r.next() % 6) {
        case 0: {
            simInputEvent e;
            e.type = simInputEvent::mouseMove;
            e.x = r.coordinate();
            e.y = r.coordinate();
            // The deltas and the previous position need the old mouse position, so they are taken
            // before x and y are overwritten. With the mouse at x 100 and a new x of 236, dx is
            // 136 and previousX becomes 100.
            e.dx = e.x - mouse->x;
            e.dy = e.y - mouse->y;
            mouse->previousX = mouse->x;
            mouse->previousY = mouse->y;
            mouse->x = e.x;
            mouse->y = e.y;
            g_input->postEvent(e);
            break;
        }
        case 1: mouse->setButton(0, r.next() & 1); break;
        case 2: mouse->onWheel(r.next() & 1); break;
        case 3: {
            static const int codes[] = {13, 27, 37, 38, 39, 40, 9, 65};
            simInputEvent e;
            e.type = simInputEvent::key;
            e.code = codes[r.next() % 8];
            e.keyState = r.next() % 4;
            g_input->postEvent(e);
            break;
        }
        case 4: {
            simInputEvent e;
            e.type = simInputEvent::altKey;
            e.keyState = r.next() % 3;
            g_input->postEvent(e);
            break;
        }
        default: mouse->update(); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        platformMessageBox::installSink([](const platformMessageBox::request&) { return 1; });
        new simInput();
        new simMouse();
        new simGuiElementManager();
        return true;
    }();
    (void)ready;
    reader r{data, size};

    auto* bar = new simGuiMenuBar("mainMenuBar", nullptr, "");
    for (int i = 0; i < 4; ++i) {
        simGuiMenuBarItem* top = bar->addItem(new simGuiMenuBarItem("m" + std::to_string(i), r.text(), nullptr, false, "",
                                                                    r.next() % 2));
        for (int j = r.next() % 5; j > 0; --j) {
            simGuiMenuBarItem* entry = top->addItem(new simGuiMenuBarItem("e", r.text(), nullptr, r.next() & 1, "", 0));
            entry->enabled = r.next() & 1;
            if (r.next() & 1) entry->addItem(new simGuiMenuBarItem("n", r.text(), nullptr, false, "", 0));
        }
    }
    auto* tree = new simGuiTreeViewBox("tree", 10, 30, 150, r.next(), "", "");
    auto* table = new simGuiTable("table", 170, 30, 150, r.next(), "");
    auto* slider = new simGuiSlider("slider", 10, 200, r.next(), 12, "");
    auto* wheel = new simGuiWheel("wheel", 200, 200, r.text(), "");
    auto* progress = new simGuiProgressBar("progress", 10, 240, r.next(), r.next());
    std::vector<simGuiTreeViewBoxItem*> removed;

    // Each pass uses at least the operation byte, so the loop ends. Operands missing at the end of
    // the input read as 0: a final byte of 0 posts a mouse move to (-64, -64).
    while (r.at < r.size) {
        switch (r.next() % 10) {
            case 0:
            case 1:
            case 2: postEvent(r); break;
            case 3: {
                simGuiElement* targets[] = {slider, wheel, progress, tree, table};
                simGuiElement* target = targets[r.next() % 5];
                target->setAttribute(words[r.next() % (sizeof words / sizeof *words)], r.text());
                break;
            }
            case 4: {
                simGuiElement* targets[] = {slider, wheel, progress, table};
                targets[r.next() % 4]->setValue(r.number());
                break;
            }
            case 5: {
                // Items added to, moved within and removed from the tree.
                simGuiTreeViewBoxItem* parent = tree->findItem(r.text());
                if (!parent) parent = tree->root;
                if (r.next() & 1) parent->addChild(new simGuiTreeViewBoxItem(r.text(), nullptr, r.next() & 1, tree));
                else if (parent != tree->root) {
                    // The root is excluded because it is also the fallback when no item matches
                    // the text. A removed item is kept in the list instead of being deleted here,
                    // and each pointer must enter it only once, because the cleanup deletes every
                    // entry.
                    tree->removeItem(parent, r.next() & 1);
                    removed.push_back(parent);
                }
                tree->singleExpansion = r.next() & 1;
                tree->labelEditing = r.next() & 1;
                break;
            }
            case 6: tree->setText(r.text()); break;
            case 7: {
                if (r.next() % 4 == 0) {
                    table->clear();
                    break;
                }
                simGuiTableColumn* column = table->getColumnAt(r.next() % 3);
                if (!column) column = table->addColumn(new simGuiTableColumn(r.text(), r.next(), table));
                column->addElement(new simGuiTableElement(nullptr, r.next() % 40, column));
                break;
            }
            case 8: {
                tree->selectItem(r.text(), r.next() & 1, false);
                // The lookup gives null when no item has this text, and that null is passed on to
                // scrollTo.
                tree->scrollTo(tree->findItem(r.text()));
                if (simGuiMenuBarItem* item = bar->findItem(r.text(), true, false)) {
                    if (r.next() & 1) item->clearItems();
                    else item->open();
                }
                break;
            }
            default: {
                // These fields are assigned directly, without a setter call, so NaN, infinities
                // and negative scroll offsets are in place when the draws below run.
                tree->offset = r.number();
                table->scrollOffset = static_cast<int8_t>(r.next());
                progress->inPoint = r.number();
                progress->outPoint = r.number();
                break;
            }
        }
        bar->draw();
        tree->draw();
        table->draw();
        slider->draw();
        wheel->draw();
        progress->draw();
    }
    // Parked items are deleted while the tree still exists; the controls follow, so the next input
    // builds its own set.
    for (simGuiTreeViewBoxItem* item : removed) delete item;
    delete bar;
    delete tree;
    delete table;
    delete slider;
    delete wheel;
    delete progress;
    return 0;
}
