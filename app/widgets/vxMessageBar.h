#pragma once
#include <string>
#include <utility>
#include <vector>

#include "app/widgets/vxWidget.h"

class simGuiEditBox;

// The application's message log as a scrolling list of coloured lines with an edit box under
// it for chat lines. The full bar is shown from the View menu; the chat-line mode (the "Enter
// chat text" hotkey) shows only the edit box and closes after one line.
class vxMessageBar : public vxWidget {
public:
    vxMessageBar();
    ~vxMessageBar() override;
    void close() override;
    void draw() override;
    void loadResources() override;
    void releaseResources() override;
    void update() override;
    void handleInputEvent(const simInputEvent& event) override;

    // A message was appended to the log: when the list no longer fits, jump to the newest line.
    void fitToMessages();
    // The log as the bar's rows: each entry's text (wrapped to the bar's width when longer) and
    // its type.
    std::vector<std::pair<std::string, int>> rows() const;
    // The hotkey: when hidden, shows the bar in chat-line mode and begins editing.
    void openForTyping();
    // The typed line (already read from the edit box): sent to the session or added to the log.
    void sendLine(const std::string& text);

    // The scroll state of the list for n log entries in a bar of height h: clamps the offset
    // and gives the thumb's window; false when everything fits (no scroll bar).
    static bool scrollWindow(int n, float h, float& scrollOffset, float& thumbStart, float& thumbEnd);
    // Colour (ARGB) and font slot name of a log entry type.
    static uint32_t lineColour(int type);
    static const char* lineFont(int type);

    static int onEditBoxMessage(struct lua_State* L);

    bool fullMode = true;
    simGuiEditBox* editBox = nullptr;
    int upArrowState = 0, downArrowState = 0, thumbState = 0;
    float thumbStart = 0, thumbEnd = 1, scrollOffset = 0;
    // Lines drawn in the last frame (for the tests): their texts and tops.
    std::vector<std::pair<std::string, float>> drawnLines;

private:
    void _hideEditBox();
    // Follows a change of the show flag made by the View menu's toggle.
    void _followShowFlag();
    bool lastShow = false;  // the show flag as the bar last saw it
    bool sending = false;   // a line is being sent (closing the bar ends the edit, which calls back)
};

extern vxMessageBar* g_messageBar;
