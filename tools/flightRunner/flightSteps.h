#pragma once
#include <string>
#include <vector>

// What a pilot does with the program's dialogs during a flight run, one step a line, carried
// out in order between frames. Each step's name is followed by its words:
//
//     wait <s>                     nothing for that many seconds of the run
//     await <condition>            hold until it is true (at most a minute): "users <n>" (the
//                                  session has n pilots, this program's own among them),
//                                  "spectating <0|1>" (this program's pilot), "banned <n>" (the
//                                  host's ban list), "disconnected" (in no session),
//                                  "element <name>" (a GUI element exists), "heard <text>" (the
//                                  message log holds it), "log <text>" (the diagnostic log does)
//     call <function>              the script function, as a button or menu entry calls it
//     say <text>                   types the chat line
//     text <element> <text>        types the text (the rest of the line) into the element
//     value <element> <number>     sets the element's value (a check box, a combo's index)
//     choose <combo> <item>        chooses the combo box's item of that text
//     session <text>               selects the found session whose row begins with the text
//     row <list> <text>            selects the list's row whose data, text or first line of text
//                                  is the text
//     dump <label>                 writes the dialogs' rows to the log, under the label
//     shot <name> [<element>]      a screenshot of the frame drawn now, <shot prefix><name>.bmp;
//                                  the element's rectangle is logged ("Flight shot <name>:
//                                  x y width height")
//     menu [<entry>]               opens the menu bar's entry (a language key, as
//                                  "gui_menu_view") as a click on it does; without one, closes
//                                  the menus
//     quit                         the run ends
//
// Blank lines and lines that begin with "#" are skipped. A step that cannot be carried out is
// logged ("Flight step failed: ...") and the steps end there.
class flightSteps {
public:
    explicit flightSteps(const std::string& script, const std::string& shotPrefix = std::string());
    // Carries out the steps that are due at the run's time ms; the blocking ones (a search, a
    // join) take their time inside.
    void advance(double ms);
    bool quitRequested() const { return quit; }
    bool failed() const { return failure; }
    size_t remaining() const { return lines.size() - next; }

    // The rows of the open dialogs as dump writes them (tested on its own).
    static std::string dialogRows();

private:
    bool _run(const std::string& verb, const std::string& rest);
    bool _condition(const std::string& rest) const;

    std::vector<std::string> lines;
    size_t next = 0;
    double holdUntil = -1;    // a wait's end
    double awaitSince = -1;   // when an await began
    double lastLogRead = -1e9;  // an await on the log reads it at most every 200 ms
    bool quit = false;
    bool failure = false;
    std::string prefix;
};
