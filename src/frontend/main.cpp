// tallix: the desktop program. `--headless` runs the machine without a window
// (headless.cpp), `--convert` turns programs into tape recordings and back
// and reads and builds disk images (convert.cpp); everything else is the
// window program (sdl_app.cpp).
#include <cstring>

#include "convert.h"
#include "headless.h"
#include "sdl_app.h"

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--headless") == 0) return headless_main(argc - 2, argv + 2);
    if (argc > 1 && std::strcmp(argv[1], "--convert") == 0) return convert_main(argc - 2, argv + 2);
    return sdl_main(argc, argv);
}
