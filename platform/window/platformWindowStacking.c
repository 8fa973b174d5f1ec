/* The window order, which SDL does not offer: an SDL window put below every other window of the
   desktop. Kept in a C source of its own so that the X11 headers (and their macros) reach no
   other source of this folder. */
#include <SDL.h>
#include <SDL_syswm.h>

int platformWindowLowerToBottom(void* handle) {
    SDL_SysWMinfo info;
    if (!handle) return 0;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo((SDL_Window*)handle, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        XLowerWindow(info.info.x11.display, info.info.x11.window);
        XFlush(info.info.x11.display);
        return 1;
    }
#endif
    /* Wayland gives a client no say in the order of windows, and the offscreen and dummy
       drivers have none. */
    return 0;
}
