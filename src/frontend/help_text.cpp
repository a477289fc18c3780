// The help box's text. It lists the same keys as the README's key table, so a
// user who only has the window still finds every one of them.
#include "help_text.h"

#ifndef TALLIX_VERSION
#define TALLIX_VERSION "unknown"
#endif

const char help_text[] =
    "Tallix " TALLIX_VERSION "\n"
    "\n"
    "Your keys are the machine's keys, by their place on the keyboard:\n"
    "the README's table \"The keyboard, symbol by symbol\" shows which\n"
    "key and Shift give each of the machine's symbols (\" is Shift+2,\n"
    "* is Shift+', / is Shift+K). Started with --keys natural, the\n"
    "characters your keyboard types are typed on the machine's keys for\n"
    "them instead, and letters come out as capitals (see the README).\n"
    "\n"
    "F1:  this help\n"
    "F4:  sound on and off;  Shift+F4 louder,  Ctrl+F4 softer\n"
    "F7:  full screen;  Shift+F7 larger window,  Ctrl+F7 smaller\n"
    "F11:  pause and resume\n"
    "Ctrl+F12:  reset (also stops a paste being typed)\n"
    "Escape:  BREAK (also stops a paste being typed)\n"
    "Backspace:  rub out\n"
    "Arrow keys and Tab:  joystick directions and fire\n"
    "Game controller:  stick or D-pad and the south button are the joystick\n"
    "Ctrl with comma, full stop, semicolon, space:\n"
    "    cursor left, right, up, down (Tallix BASIC)\n"
    "Shift with a letter:  inverse letter (Tallix BASIC, positional keys)\n"
    "Left mouse button:  the light pen's button\n"
    "Right mouse button:  paste the clipboard (typed key by key)\n"
    "Drop a .VZ file onto the window to load it (started with --turbo,\n"
    "    tapes load and pastes are typed as fast as the computer allows).\n"
    "What the machine prints is added to PRINTER.TXT in the current folder.\n"
    "\n"
    "More in the README of Tallix.\n";
