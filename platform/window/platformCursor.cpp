/*
 * Moves, reads and shows the mouse pointer through SDL, touching SDL's mouse only while its video
 * system is initialised.
 */
#include "platform/window/platformCursor.h"

#include <SDL.h>

namespace platformCursor {
void setScreenPosition(int x, int y) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseGlobal(x, y);
}
void getScreenPosition(int& x, int& y) {
    x = y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetGlobalMouseState(&x, &y);
}
int show(bool visible) {
    static int counter = 0;
    // Calls nest: two hides give -2 and need two shows before the pointer returns at 0.
    counter += visible ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(counter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return counter;
}
}  // namespace platformCursor
