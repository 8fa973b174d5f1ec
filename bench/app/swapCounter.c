// The frame benchmark's frame counter for programs it cannot ask (loaded with LD_PRELOAD into
// the measured program): it counts the program's glXSwapBuffers calls, however the program
// reaches them (linked, through dlsym on the GL library as SDL does, or through
// glXGetProcAddress), and keeps in the file named by CORVANE_SWAP_COUNT the monotonic time of the
// first swap in milliseconds and the number of swaps so far, rewritten at every swap (two
// doubles at offset 0, read by the benchmark while the program runs). Without the variable it
// only passes the calls on.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef void (*swapFunction)(void*, unsigned long);
typedef void* (*procFunction)(const unsigned char*);
typedef void* (*dlsymFunction)(void*, const char*);

static swapFunction realSwap;
static procFunction realGetProc, realGetProcArb;
static int counterFile = -2;  // -2: not opened yet, -1: no file
static double counter[2];     // first swap (ms), swaps

static dlsymFunction realDlsym(void) {
    static dlsymFunction f;
    if (!f) f = (dlsymFunction)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    if (!f) f = (dlsymFunction)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    return f;
}

static void countSwap(void) {
    if (counterFile == -2) {
        const char* path = getenv("CORVANE_SWAP_COUNT");
        counterFile = path ? open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600) : -1;
    }
    if (counterFile < 0) return;
    if (counter[1] == 0) {
        struct timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        counter[0] = (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
    }
    counter[1] += 1;
    if (pwrite(counterFile, counter, sizeof counter, 0) != (ssize_t)sizeof counter) counterFile = -1;
}

static void swapHook(void* display, unsigned long drawable) {
    if (realSwap) realSwap(display, drawable);
    countSwap();
}

static void* wrap(const char* name, void* found) {
    if (!found || !name) return found;
    if (!strcmp(name, "glXSwapBuffers")) {
        if (found != (void*)swapHook) realSwap = (swapFunction)found;
        return (void*)swapHook;
    }
    return found;
}

void glXSwapBuffers(void* display, unsigned long drawable) {
    if (!realSwap) {
        dlsymFunction d = realDlsym();
        if (d) realSwap = (swapFunction)d(RTLD_NEXT, "glXSwapBuffers");
    }
    swapHook(display, drawable);
}

void* glXGetProcAddress(const unsigned char* name) {
    if (!realGetProc) {
        dlsymFunction d = realDlsym();
        if (d) realGetProc = (procFunction)d(RTLD_NEXT, "glXGetProcAddress");
    }
    return wrap((const char*)name, realGetProc ? realGetProc(name) : NULL);
}

void* glXGetProcAddressARB(const unsigned char* name) {
    if (!realGetProcArb) {
        dlsymFunction d = realDlsym();
        if (d) realGetProcArb = (procFunction)d(RTLD_NEXT, "glXGetProcAddressARB");
    }
    return wrap((const char*)name, realGetProcArb ? realGetProcArb(name) : NULL);
}

void* dlsym(void* handle, const char* name) {
    dlsymFunction d = realDlsym();
    if (!d) return NULL;
    if (!strcmp(name, "glXGetProcAddress")) return d(handle, name) ? (void*)glXGetProcAddress : NULL;
    if (!strcmp(name, "glXGetProcAddressARB")) return d(handle, name) ? (void*)glXGetProcAddressARB : NULL;
    return wrap(name, d(handle, name));
}
