// The window's files: a file dropped onto the window (a program, a tape
// recording, a snapshot or a disk image, told apart by the session), the
// program named on the command line once the ROM has booted, the file a
// CLOAD "NAME" asks for, snapshots restored with the keys the host holds,
// the disks taken out and written back, and the title that follows a load
// and the drives.
#pragma once
#include <string>

struct Window;

// A file dropped onto the window; a disk image goes into `drive` (0 or 1).
void drop_file(Window& w, const char* path, int drive = 0);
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
// Takes the disk out of `drive` (F10, Shift+F10).
void eject_disk(Window& w, int drive);
// Once a frame: a disk the machine has written goes back to its file once
// its drive is quiet, and the title follows the drives while a motor runs.
void follow_disks(Window& w);
// The title as the session words it now.
void refresh_title(Window& w);
