// The window program: command line, SDL window, renderer and sound, and the
// frame loop that runs the machine at 50 frames a second.
#pragma once

// Runs `tallix [--rom FILE] [FILE.VZ]` (also --help and --version); argv[0] is
// the program name. Returns the exit status: 0 after the window was closed,
// 1 when SDL or the window cannot be set up, 2 for a bad command line, ROM or
// program file.
int sdl_main(int argc, char** argv);
