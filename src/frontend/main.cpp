// tallix: the desktop program. For now it only proves the SDL2 link; the
// window, sound and frame loop arrive with the front end.
#include <SDL.h>

#include <cstdio>

int main(int, char**)
{
    SDL_version v;
    SDL_GetVersion(&v);
    std::printf("Tallix (SDL %d.%d.%d): the front end is not built yet.\n", v.major, v.minor, v.patch);
    return 0;
}
