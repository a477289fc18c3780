// The headless runner: the machine without a window, driven by command-line
// steps (see headless.cpp).
#pragma once
#include <cstdint>

// Runs the steps in argv[0..argc-1] (the arguments after --headless).
// Returns the process exit status: 0 when every step ran, 1 when a step could
// not finish or an output could not be written, 2 for a bad command line or a
// bad input file.
int headless_main(int argc, char** argv);

// The character a text-screen code shows, for screen dumps: characters as
// themselves ('^' and '_' for the arrows), inverse letters in lower case,
// other inverse characters as themselves, semigraphics blocks as '#'.
char screen_text_char(uint8_t code);
