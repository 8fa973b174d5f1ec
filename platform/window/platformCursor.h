#pragma once

// The desktop cursor. Without a running video system nothing moves and the position reads (0, 0).
namespace platformCursor {
void setScreenPosition(int x, int y);
void getScreenPosition(int& x, int& y);
}
