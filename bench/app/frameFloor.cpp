// The frame benchmark's plain baseline: a bare SDL window of 1024 x 768 with an OpenGL 3.3 core
// context on the same driver, cleared, presented and finished every frame. It prints the same probe lines
// as the program's frame probe: the first frame's monotonic time, then the wall, main-thread CPU
// and process CPU milliseconds of argv[1] frames after ten settling frames.
#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {
double readMs(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    if (frames < 1) frames = 1;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
    if (!window) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 1;
    SDL_GL_SetSwapInterval(0);
    double wall = 0, thread = 0, process = 0;
    for (int i = 0; i < frames + 10; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        glClearColor(0.3f, 0.5f, 0.8f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        glFinish();  // the clear is really done, as a frame the program shows is
        if (i == 0)
            std::printf("frame probe: first frame at %.3f ms, main thread CPU %.3f ms, process CPU %.3f ms\n",
                        readMs(CLOCK_MONOTONIC), readMs(CLOCK_THREAD_CPUTIME_ID), readMs(CLOCK_PROCESS_CPUTIME_ID));
        if (i == 9) {
            wall = readMs(CLOCK_MONOTONIC);
            thread = readMs(CLOCK_THREAD_CPUTIME_ID);
            process = readMs(CLOCK_PROCESS_CPUTIME_ID);
        }
    }
    std::printf("frame probe: %d frames in %.3f ms, main thread CPU %.3f ms, process CPU %.3f ms\n", frames,
                readMs(CLOCK_MONOTONIC) - wall, readMs(CLOCK_THREAD_CPUTIME_ID) - thread,
                readMs(CLOCK_PROCESS_CPUTIME_ID) - process);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
