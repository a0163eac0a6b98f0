// The floor of the window's key benchmark: what SDL and the X server cost by themselves. A window
// of the given size in the middle of the desktop, drawn through its surface as the window's CPU
// presenter draws, blue at first and repainted whole in the other of two colours at each key.
//
//     window_key_floor WIDTH HEIGHT
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[1]) <= 0 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: window_key_floor WIDTH HEIGHT\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window_key_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Rect usable{0, 0, width, height};
    SDL_GetDisplayUsableBounds(0, &usable);
    SDL_Window* window = SDL_CreateWindow("window_key_floor", usable.x + (usable.w - width) / 2,
                                          usable.y + (usable.h - height) / 2, width, height, 0);
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) {
        std::fprintf(stderr, "window_key_floor: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    const Uint32 colours[] = {SDL_MapRGB(surface->format, 0, 0, 0xAA),
                              SDL_MapRGB(surface->format, 0xAA, 0xAA, 0xAA)};
    int shown = 0;
    SDL_FillRect(surface, nullptr, colours[shown]);
    SDL_UpdateWindowSurface(window);
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0 && event.type != SDL_QUIT) {
        if (event.type == SDL_KEYDOWN) {
            shown ^= 1;
            SDL_FillRect(surface, nullptr, colours[shown]);
            SDL_UpdateWindowSurface(window);
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            SDL_UpdateWindowSurface(window);
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
