#include "platform/window/platformDriverResidency.h"

#include <dlfcn.h>
#include <limits.h>

#include <cstdlib>
#include <string>

void platformDriverResidency::keepGraphicsDriversLoaded(bool forStartedPrograms) {
#if defined(__SANITIZE_ADDRESS__)
    std::string preload;
    auto keep = [&preload](const std::string& path) {
        if (!dlopen(path.c_str(), RTLD_LAZY | RTLD_NODELETE)) return;
        preload += (preload.empty() ? "" : ":") + path;
    };
    for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0"}) {
        void* handle = dlopen(library, RTLD_LAZY | RTLD_NODELETE);
        char origin[PATH_MAX] = {};
        if (!handle || dlinfo(handle, RTLD_DI_ORIGIN, origin) != 0) continue;
        keep(std::string(origin) + "/" + library);
        if (preload.find("swrast_dri.so") == std::string::npos) keep(std::string(origin) + "/dri/swrast_dri.so");
    }
    if (!forStartedPrograms || preload.empty()) return;
    // A preloaded library comes before the sanitizer's runtime, which then has to be told that
    // this order is meant.
    setenv("LD_PRELOAD", preload.c_str(), 1);
    const char* options = getenv("ASAN_OPTIONS");
    const std::string childOptions = std::string(options ? options : "") + ":verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", childOptions.c_str(), 1);
#else
    (void)forStartedPrograms;
#endif
}
