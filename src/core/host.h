// The only ways out of the machine core to the host: the mouse for the light
// pen, the printer, and the files the save trap writes. (The speaker's sound
// is made in the core; the host takes its samples between slices.) The SDL
// program, the headless runner and the tests each supply an implementation;
// the core makes no OS call of its own.
#pragma once
#include <cstddef>
#include <cstdint>

// Where the mouse pointer is, for the light pen.
struct HostPointer {
    bool focused;  // false when no window of ours has the mouse focus
    int x, y;      // pointer position over the picture (negative or past its size: outside)
    int width;     // the picture's size on the host's screen
    int height;
};

class VzHost {
public:
    // The mouse pointer and the picture, read on every light-pen port read while
    // the pen's button is held.
    virtual HostPointer pointer() = 0;

    // The machine printed one byte (its own character code, called from
    // inside a processor slice). The host keeps it in a buffer of its own and
    // writes it out between frames: it runs on the emulation path and must not
    // block, allocate or touch files. Hosts without a printer ignore it.
    virtual void printer_byte(uint8_t) {}

    // Whether a file of this name (in the current directory) can be opened
    // for reading. Used to find the next free numbered save name.
    virtual bool file_exists(const char* name) = 0;

    // Reads up to `capacity` bytes from the start of a file in the current
    // directory; returns how many it read (0 when it cannot be read). The
    // save trap reads the header of a file it might replace.
    virtual size_t read_file(const char*, uint8_t*, size_t) { return 0; }

    // Writes a whole file so that a failed write never destroys a file it
    // would replace. Reports its own failure to the user, and tells of the
    // saved file. Returns true when the file is in place.
    virtual bool write_file(const char* name, const uint8_t* data, size_t size) = 0;

    // A message for the user (on standard error, or wherever the host shows
    // such things). One line, no trailing newline.
    virtual void message(const char* text) = 0;

protected:
    ~VzHost() = default;
};

// The host the core talks to. Never null: until a host is installed a silent
// one answers (no sound, no pointer, no files).
VzHost& emu_host();
// Installs a host (null puts the silent one back). The host must outlive its use.
void emu_set_host(VzHost* host);
