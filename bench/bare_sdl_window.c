/* The least an SDL program must do to show a frame: open a window of the given size, clear it
 * with SDL's software renderer, fill one rectangle (so that the frame shows two colours), present,
 * and wait for events until closed. The window benchmark starts it beside Brackwen as the floor
 * of start-up time and memory on the same display.
 *
 *   bare_sdl_window WIDTH HEIGHT */
#include <SDL.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    int w = argc > 2 ? atoi(argv[1]) : 1080;
    int h = argc > 2 ? atoi(argv[2]) : 2400;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    if (!window) return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return 1;
    SDL_SetRenderDrawColor(renderer, 40, 40, 40, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 200, 90, 40, 255);
    SDL_Rect box = {w / 10, h / 10, w * 8 / 10, h * 8 / 10};
    SDL_RenderFillRect(renderer, &box);
    SDL_RenderPresent(renderer);
    SDL_Event e;
    while (SDL_WaitEvent(&e))
        if (e.type == SDL_QUIT) break;
    SDL_Quit();
    return 0;
}
