// The window program: command line, SDL window, renderer and sound, and the
// frame loop that runs the machine at 50 frames a second (sdl_app.cpp, with
// the parts window.h gathers).
#pragma once

// Runs `tallix [--rom FILE] [FILE.VZ]` (also --help and --version); argv[0] is
// the program name. Returns the exit status (outcome.h): exit_ok after the
// window was closed, exit_failed when SDL or the window cannot be set up,
// exit_refused for a bad command line, ROM or file to start with.
int sdl_main(int argc, char** argv);
