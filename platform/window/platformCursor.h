#pragma once

// The desktop cursor. Without a running video system nothing moves and the position reads (0, 0).
namespace platformCursor {
void setScreenPosition(int x, int y);
void getScreenPosition(int& x, int& y);
// Shows or hides the cursor with a display counter, as the desktop's call does: showing adds
// one, hiding takes one away, and the cursor is shown while the counter is 0 or more. Returns
// the new counter.
int show(bool visible);
}
