// The headless runner: the machine without a window, driven by command-line
// steps (see headless.cpp).
#pragma once

// Runs the steps in argv[0..argc-1] (the arguments after --headless).
// Returns the process exit status (outcome.h): exit_ok when every step ran,
// exit_failed when a step could not finish or an output could not be written,
// exit_refused for a bad command line or a bad input file.
int headless_main(int argc, char** argv);
