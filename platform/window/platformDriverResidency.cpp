#include "platform/window/platformDriverResidency.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// Only an instrumented build keeps or preloads the drivers.
#if defined(__SANITIZE_ADDRESS__)
namespace {

const char* const vendorLibraries[] = {"libEGL_mesa.so.0", "libGLX_mesa.so.0"};

// The folder a library of this process was loaded from; empty when it is not loaded.
std::string loadedFrom(const char* library) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    char origin[PATH_MAX] = {};
    std::string folder;
    if (handle && dlinfo(handle, RTLD_DI_ORIGIN, origin) == 0) folder = origin;
    if (handle) dlclose(handle);
    return folder;
}

}  // namespace
#endif

void platformDriverResidency::keepGraphicsDriversLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    static bool kept = false;
    if (kept) return;
    kept = true;
    for (const char* library : vendorLibraries) {
        void* handle = dlopen(library, RTLD_LAZY | RTLD_NODELETE);
        char origin[PATH_MAX] = {};
        if (!handle || dlinfo(handle, RTLD_DI_ORIGIN, origin) != 0) continue;
        dlopen((std::string(origin) + "/dri/swrast_dri.so").c_str(), RTLD_LAZY | RTLD_NODELETE);
    }
#endif
}

void platformDriverResidency::preloadGraphicsDriversInStartedPrograms() {
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's libraries lie beside the GL dispatch library, or else beside the C library.
    std::string folder = loadedFrom("libGLdispatch.so.0");
    if (folder.empty()) folder = loadedFrom("libc.so.6");
    if (folder.empty()) return;
    std::string preload;
    for (const std::string& path : {folder + "/" + vendorLibraries[0], folder + "/" + vendorLibraries[1],
                                    folder + "/dri/swrast_dri.so"})
        if (access(path.c_str(), R_OK) == 0) preload += (preload.empty() ? "" : ":") + path;
    if (preload.empty()) return;
    // A preloaded library comes before the sanitizer's runtime, which then has to be told that
    // this order is meant.
    setenv("LD_PRELOAD", preload.c_str(), 1);
    const char* options = getenv("ASAN_OPTIONS");
    const std::string childOptions = std::string(options ? options : "") + ":verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", childOptions.c_str(), 1);
#endif
}
