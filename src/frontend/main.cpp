// tallix: the desktop program. `--headless` runs the machine without a window
// (headless.cpp); the SDL window, sound and frame loop arrive with the front end.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "headless.h"

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--headless") == 0) return headless_main(argc - 2, argv + 2);

    SDL_version v;
    SDL_GetVersion(&v);
    std::printf("Tallix (SDL %d.%d.%d): the window is not built yet; try --headless --help.\n", v.major,
                v.minor, v.patch);
    return 0;
}
