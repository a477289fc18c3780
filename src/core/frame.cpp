// Frame execution. One call runs the processor instruction by instruction until
// the frame's cycle budget is spent, then raises the frame interrupt that the
// machine's video chip gives at the end of every field, then lets the typing
// engine take its step.
//
// Two places in the ROM's cassette-save routine are watched. At the save trap
// the program in memory is handed to the host at once, as a .VZ image.
// Between the two skip addresses the routine sends the addresses, data and
// checksum to tape; that stretch counts no time, so a save takes a moment
// instead of its real tape duration while the ROM still produces its signal
// (timed for a tape recorder by every cycle run, vz_run_cycles).
//
// At the end of every slice a tape that has played past its last unit is
// stopped, whether or not anything read it.
#include "frame.h"

#include "cas.h"
#include "emu_core.h"
#include "host.h"
#include "typing.h"
#include "vz.h"
#include "vz_machine.h"

namespace {

// The program in memory as a .VZ image, handed to the host. Out of line: its
// buffer takes room on the stack only while a save is made.
[[gnu::noinline]] void save_trap(const VzMachine& m, VzHost& host)
{
    uint8_t file[vz_header_size + 65536];
    const uint8_t type = m.board.cpu.regs.byte[0]; // register C
    const int32_t len = vz_save(m.board, type, file);
    if (len > 0) host.program_saved(file, static_cast<size_t>(len));
}

template <bool traced>
void run_slice(VzMachine& m, VzHost& host, uint64_t budget)
{
    Z80State& cpu = m.board.cpu;
    VzClock& clock = m.clock;
    while (clock.slice_cycles < budget) {
        const uint16_t pc = cpu.pc;
        if (pc == vz_save_trap_pc) save_trap(m, host);
        if constexpr (traced) host.trace(m, pc);
        const int n = z80emulate(&cpu, 0, &m);

        bool counted;
        if (pc == vz_skip_open_pc) {
            clock.skip_open = true;
            clock.skip_uncounted = 0;
            counted = false;
        } else if (pc == vz_skip_close_pc) {
            clock.skip_open = false;
            counted = true;
        } else {
            counted = !clock.skip_open;
        }
        if (counted) {
            clock.ticks += static_cast<uint64_t>(n);
            clock.slice_cycles += static_cast<uint32_t>(n);
        } else {
            // BREAK inside the window leaves the routine without passing its
            // end, and a slice that counts no time would never finish. The
            // tape routines keep interrupts off, as their timing is counted
            // in cycles, so interrupts turned back on mean the routine has been
            // left (BASIC after a BREAK, or a ROM with no save routine here).
            // A window still open after the longest save's time is abandoned.
            clock.skip_uncounted += static_cast<uint64_t>(n);
            clock.skipped += static_cast<uint64_t>(n);
            if (cpu.iff1 != 0 || clock.skip_uncounted >= vz_skip_limit_cycles) clock.skip_open = false;
        }
    }
}

} // namespace

void vz_run_frame(VzMachine& m, VzHost& host)
{
    m.host = &host;
    m.clock.slice_cycles = 0;
    if (host.tracing())
        run_slice<true>(m, host, vz_frame_cycles);
    else
        run_slice<false>(m, host, vz_frame_cycles);
    // A read of the keyboard window past the tape's end stops it, but a
    // program that never reads the window would leave it playing for ever
    // (and the frame loop fast-forwarding); the slice's end settles it.
    if (m.tape.start_tick != 0) cas_check_end(m.tape, m.clock.ticks - m.tape.start_tick);
    emu_frame_interrupt(m);
    m.host = nullptr;
    emu_vkey_step(m);
}
