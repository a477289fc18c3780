// The help page's text. It lists the same keys as the README's key table, so a
// user who only has the window still finds every one of them. It is drawn in
// the machine's own characters, which have no lower case, so it is written in
// capitals; lines fit the page of 64 columns and 32 rows. A window too small
// to show that page legibly gets the short one, which says how to enlarge it.
#include "help_text.h"

#include <string_view>

#ifndef TALLIX_VERSION
#define TALLIX_VERSION "unknown"
#endif

const char help_text[] =
    "TALLIX " TALLIX_VERSION ":  HELP  (ANY KEY CLOSES THIS PAGE)\n"
    "YOUR KEYS ARE THE MACHINE'S KEYS BY THEIR PLACE: \" IS SHIFT+2,\n"
    "* IS SHIFT+', / IS SHIFT+K (THE README'S TABLE \"THE KEYBOARD,\n"
    "SYMBOL BY SYMBOL\" HAS THEM ALL). WITH NATURAL TYPING (F6, OR\n"
    "--KEYS NATURAL) THE CHARACTERS YOUR KEYBOARD TYPES ARE TYPED.\n"
    "\n"
    "F1         THIS HELP\n"
    "F2         SAVE A SNAPSHOT (NAME-1.VZS, NAME-2.VZS, ...)\n"
    "F3         RESTORE IT; SHIFT+F3 THE NEWEST .VZS IN THIS FOLDER\n"
    "F4         SOUND ON AND OFF; SHIFT+F4 LOUDER, CTRL+F4 SOFTER\n"
    "F5         OPEN A FILE: THIS FOLDER'S .VZ .WAV .VZS .DSK FILES\n"
    "F6         NATURAL TYPING OR KEYS BY PLACE (NOW {KEYS})\n"
    "F7         FULL SCREEN; SHIFT+F7 LARGER WINDOW, CTRL+F7 SMALLER\n"
    "F8         RECORD THE TAPE (CSAVE) TO NAME.WAV; F8 AGAIN STOPS\n"
    "F9         RESUME WHERE YOU LEFT OFF (KEPT ON QUIT AND RESET)\n"
    "F11        PAUSE AND RESUME\n"
    "CTRL+F12   RESET;  ESCAPE     BREAK  (BOTH STOP A PASTE)\n"
    "BACKSPACE, DELETE  RUB OUT (CTRL+M);  INSERT  INSERT (CTRL+L)\n"
    "CTRL WITH , . ; SPACE: CURSOR LEFT, RIGHT, UP, DOWN (OUR BASIC)\n"
    "SHIFT WITH A LETTER: INVERSE LETTER (OUR BASIC)\n"
    "\n"
    "JOYSTICK 1: ARROW KEYS, TAB FIRE, \\ (OR KEY LEFT OF RETURN) 2ND\n"
    "JOYSTICK 2: KEYPAD 8 2 4 6, KEYPAD 0 FIRE, KEYPAD . 2ND BUTTON\n"
    "CONTROLLERS: THE FIRST IS JOYSTICK 1, THE SECOND JOYSTICK 2:\n"
    "            STICK OR D-PAD, SOUTH BUTTON FIRE, EAST BUTTON 2ND\n"
    "LEFT MOUSE BUTTON:   THE LIGHT PEN'S BUTTON\n"
    "RIGHT MOUSE BUTTON:  PASTE THE CLIPBOARD, TYPED AT FULL SPEED\n"
    "DROP .VZ .WAV .FLAC .OGG .MP3 FILES TO LOAD, .VZS TO RESTORE;\n"
    "CLOAD \"NAME\" FINDS NAME.VZ IN THIS FOLDER WHEN NO TAPE PLAYS;\n"
    "WITH --TURBO TAPES LOAD AS FAST AS THE COMPUTER ALLOWS. WHAT THE\n"
    "MACHINE PRINTS GOES TO PRINTER.TXT. MORE IN THE README.\n";

const char help_short_text[] =
    "THE HELP PAGE NEEDS A LARGER\n"
    "WINDOW: SHIFT+F7 ENLARGES IT,\n"
    "F7 GIVES FULL SCREEN.\n"
    "\n"
    "NOW {KEYS}:\n"
    "F6 SWITCHES.\n"
    "\n"
    "ANY KEY CLOSES THIS.\n";

std::vector<std::string> help_lines(const char* text, bool natural_keys)
{
    static constexpr std::string_view mark = "{KEYS}";
    std::vector<std::string> lines;
    std::string line;
    for (const char* p = text; *p; ++p) {
        if (*p != '\n') {
            line += *p;
            continue;
        }
        if (const size_t at = line.find(mark); at != std::string::npos)
            line.replace(at, mark.size(), natural_keys ? "NATURAL TYPING" : "KEYS BY PLACE");
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}
