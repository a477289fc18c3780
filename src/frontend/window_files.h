// The window's files: a file dropped onto the window (a program, a tape
// recording or a snapshot, told apart by the session), the program named on
// the command line once the ROM has booted, the file a CLOAD "NAME" asks
// for, snapshots restored with the keys the host holds, and the title that
// follows a load.
#pragma once
#include <string>

struct Window;

// A file dropped onto the window.
void drop_file(Window& w, const char* path);
// The program named on the command line, loaded once the machine has booted.
void load_pending(Window& w);
// Restores a snapshot: the machine goes on from there with the keys, sticks
// and light pen button the host holds now.
void restore(Window& w, const std::string& path);
// Once a frame: when the machine's tape loader hunts for a tape by name, the
// file of that name in the current folder plays as the tape (session.h).
void answer_tape_loader(Window& w);
// Once a frame: the title follows the load in progress (its progress every
// 50 frames), and when its tape has played, how it turned out is told.
void follow_load(Window& w);
// The title as the session words it now.
void refresh_title(Window& w);
