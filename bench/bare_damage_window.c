/* The least an SDL program must do to draw under a dragged pointer and show it: open a window of
 * the given size, fill it once, then at each motion with the left button down fill a small square
 * at the pointer in the window's own surface and hand only that square to the display
 * (SDL_UpdateWindowSurfaceRects). The window benchmark drags in it beside Brackwen: the floor of
 * CPU per frame, program and X server together, for a program that presents only what changed.
 *
 *   bare_damage_window WIDTH HEIGHT
 *
 * Like Brackwen with BRACKWEN_FRAME_STATS set, it writes "frame-stats first-present-ms MS run N
 * presented N presented-pixels P" to stderr on SIGUSR1 and at exit. */
#include <SDL.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

static volatile sig_atomic_t statsWanted = 0;
static void WantStats(int sig) {
    (void)sig;
    statsWanted = 1;
}

static unsigned long frames = 0, pixels = 0;
static double firstMs = 0;

static void WriteStats(void) {
    fprintf(stderr, "frame-stats first-present-ms %.1f run %lu presented %lu presented-pixels %lu\n",
            firstMs, frames, frames, pixels);
    fflush(stderr);
}

int main(int argc, char** argv) {
    int w = argc > 2 ? atoi(argv[1]) : 1080;
    int h = argc > 2 ? atoi(argv[2]) : 2400;
    Uint64 start = SDL_GetPerformanceCounter();
    signal(SIGUSR1, WantStats);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("bare damage", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    if (!window) return 1;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return 1;
    SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 40, 40, 40));
    SDL_Rect box = {w / 10, h / 10, w * 8 / 10, h * 8 / 10};
    SDL_FillRect(surface, &box, SDL_MapRGB(surface->format, 200, 90, 40));
    SDL_UpdateWindowSurface(window);
    firstMs = (double)(SDL_GetPerformanceCounter() - start) * 1000.0 /
              (double)SDL_GetPerformanceFrequency();
    int down = 0;
    Uint32 ink = SDL_MapRGB(surface->format, 250, 250, 250);
    for (;;) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 250)) {
            if (statsWanted) statsWanted = 0, WriteStats();
            continue;
        }
        if (statsWanted) statsWanted = 0, WriteStats();
        if (e.type == SDL_QUIT) break;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            surface = SDL_GetWindowSurface(window);
            SDL_UpdateWindowSurface(window);
        }
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) down = 1;
        if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) down = 0;
        if (e.type == SDL_MOUSEMOTION && down) {
            SDL_Rect r = {e.motion.x - 4, e.motion.y - 4, 9, 9};
            SDL_FillRect(surface, &r, ink);
            SDL_UpdateWindowSurfaceRects(window, &r, 1);
            ++frames;
            pixels += 81;
        }
    }
    WriteStats();
    SDL_Quit();
    return 0;
}
