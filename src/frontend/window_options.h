// The window program's command line: its usage text, --version, and the
// options and file it is started with.
#pragma once
#include <string>

#include "machine.h"

class Session;

struct WindowOptions {
    bool fast_basic = false;   // --basic-speed fast (a ROM of the user's own stays, whatever the order)
    bool user_rom = false;     // --rom: the session holds the user's ROM
    std::string program_path;  // a file to start with; empty when none
    bool turbo = false;        // --turbo
    bool natural_keys = false; // --keys natural
    bool keys_given = false;   // --keys was given: it goes before the settings file's key mode
    bool no_settings = false;  // --no-settings: the settings file neither read nor written
    bool stretch = false;      // --stretch
    MemoryFill fill;           // --ram-fill
    bool resume = false;       // --resume: start from the machine kept last
    bool keep_resume = true;   // --no-resume turns off keeping the machine (and the offer to resume it)
    std::string disk_paths[2]; // --disk and --disk2: the disks in drives 1 and 2 at the start
    bool dos_rom = false;      // --dos-rom: the session holds the user's DOS ROM, and fits the drive
    bool no_disk = false;      // --no-disk: no disk drive this run, whatever the settings file says
};

// Reads the command line (argv[0] is the program's name) into `o`; a ROM
// file given with --rom (or a DOS ROM with --dos-rom) is read onto the
// session's shelf at once. Returns -1
// when the program should go on, otherwise the status to exit with (after
// --help or --version, or a refusal told in one line).
int parse_window_options(int argc, char** argv, Session& session, WindowOptions& o);
