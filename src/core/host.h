// The only ways out of the machine core to the host: the mouse for the light
// pen, the printer, the programs the save trap hands over, the cassette
// output for a tape recorder, and the trace of every instruction when the
// host asks for one. (The speaker's sound is made in the core; the host
// takes its samples between frames.) The window program, the headless
// runner and the tests each supply an implementation, handed to
// vz_run_frame; the core makes no OS call of its own.
#pragma once
#include <cstddef>
#include <cstdint>

struct VzMachine;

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
    virtual HostPointer pointer() { return HostPointer{false, 0, 0, 0, 0}; }

    // The machine printed one byte (its own character code, called from
    // inside a processor slice). The host keeps it in a buffer of its own and
    // writes it out between frames: it runs on the emulation path and must not
    // block, allocate or touch files. Hosts without a printer ignore it.
    virtual void printer_byte(uint8_t) {}

    // The machine's BASIC saved its program to tape (the ROM reached its
    // save routine): `file` is the program as a .VZ image, `size` bytes, its
    // header named as the machine named it. What becomes of it (a file, its
    // name, a message) is the host's to decide. Called from inside a slice;
    // the bytes are the core's and gone when it returns.
    virtual void program_saved(const uint8_t* file, size_t size)
    {
        (void)file;
        (void)size;
    }

    // The cassette output moved to `level` (+1, -1, or 0 for no signal;
    // vz_cassette_level_of) at `cycle` of vz_run_cycles: the cycle the
    // writing instruction started. Called from inside a slice at every
    // change, thousands of times a second while the machine saves to tape
    // (all of a save's data within one frame, as the save routine's window
    // counts no time); the host keeps it in room made beforehand, without
    // blocking, allocating or touching files. Hosts with no tape recorder
    // ignore it.
    virtual void cassette_output(uint64_t cycle, int level)
    {
        (void)cycle;
        (void)level;
    }

    // True when every instruction of the next frame is to be shown to
    // trace(), with its address, before it runs (the runner's --trace).
    // Asked once a frame.
    virtual bool tracing() { return false; }
    virtual void trace(const VzMachine&, uint16_t pc) { (void)pc; }

protected:
    ~VzHost() = default;
};

// A host that shows nothing and keeps nothing: no pointer, nothing printed
// or saved. For benchmarks, fuzz targets and tools.
class VzSilentHost final : public VzHost {};
