#include "platform/window/platformVideo.h"

#include <SDL.h>
#include <stdlib.h>

#include "platform/window/platformDriverResidency.h"

namespace {
bool videoUp = false;
bool videoTried = false;
std::string videoError;
}  // namespace

namespace platformVideo {
void chooseDriverOptions() {
    // Mesa's GL drivers then run their work (vertex processing, triangle set-up, uploads) on a
    // thread of their own, beside the simulation, instead of on the caller's thread. Drivers
    // that do not know the setting ignore it; a value the user set is kept (and then the
    // environment is not written at all).
    if (!getenv("mesa_glthread")) setenv("mesa_glthread", "true", 0);
}
bool initialise() {
    if (videoUp) return true;
    videoTried = true;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    // Closing the window is the window's close message alone; a quit event then only comes
    // from the system (a termination signal).
    SDL_SetHint("SDL_QUIT_ON_LAST_WINDOW_CLOSE", "0");
    chooseDriverOptions();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        videoError = SDL_GetError();
        return false;
    }
    videoUp = true;
    // The display may have loaded the graphics drivers: they stay for an instrumented build's
    // leak check at exit.
    platformDriverResidency::keepGraphicsDriversLoaded();
    SDL_StartTextInput();
    return true;
}
void shutdown() {
    if (!videoUp) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp = false;
}
bool available() { return videoUp || (!videoTried && initialise()); }
std::string lastError() { return videoError; }
void recordError(const std::string& reason) { videoError = reason; }
}  // namespace platformVideo
