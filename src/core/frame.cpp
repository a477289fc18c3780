// Frame execution. One call runs the processor instruction by instruction until
// the frame's cycle budget is spent, then raises the frame interrupt that the
// machine's video chip gives at the end of every field.
//
// Two places in the ROM's cassette-save routine are watched. At the save trap
// the program in memory is written to a .VZ file on the host at once. Between
// the two skip addresses the routine sends the addresses, data and checksum to
// tape; that stretch counts no time, so a save takes a moment instead of its
// real tape duration while the ROM still produces its signal.
//
// At the end of every slice a tape that has played past its last unit is
// stopped, whether or not anything read it.
#include "frame.h"

#include <cstdio>
#include <cstring>

#include "cas.h"
#include "host.h"
#include "machine.h"
#include "vz.h"

// cycles_count and ticks are defined beside the bus (emu_core.cpp), which reads
// them for the sync bit and the cassette.
int32_t skip_cycles;
uint64_t skip_uncounted;
char fn[512];
void (*cpu_trace_hook)(uint16_t pc);

namespace {

// Numbered names for programs saved without a name: 001.VZ to 999.VZ.
constexpr int numbered_names = 999;

template <bool traced>
void run_slice(uint64_t budget)
{
    VzContext& m = vzcontext;
    while (cycles_count < budget) {
        const uint16_t pc = m.cpu.pc;
        if (pc == vz_save_trap_pc) emu_save_trap();
        if constexpr (traced) cpu_trace_hook(pc);
        const int n = z80emulate(&m.cpu, 0, &m);

        bool counted;
        if (pc == vz_skip_open_pc) {
            skip_cycles = 1;
            skip_uncounted = 0;
            counted = false;
        } else if (pc == vz_skip_close_pc) {
            skip_cycles = 0;
            counted = true;
        } else {
            counted = skip_cycles == 0;
        }
        if (counted) {
            ticks += static_cast<uint64_t>(n);
            cycles_count += static_cast<uint32_t>(n);
        } else {
            // BREAK inside the window leaves the routine without passing its
            // end, and a slice that counts no time would never finish. The
            // tape routines keep interrupts off, as their timing is counted
            // in cycles, so interrupts turned back on mean the routine has been
            // left (BASIC after a BREAK, or a ROM with no save routine here).
            // A window still open after the longest save's time is abandoned.
            skip_uncounted += static_cast<uint64_t>(n);
            if (m.cpu.iff1 != 0 || skip_uncounted >= vz_skip_limit_cycles) skip_cycles = 0;
        }
    }
}

} // namespace

int CpuExec(uint64_t budget)
{
    cycles_count = 0;
    if (cpu_trace_hook)
        run_slice<true>(budget);
    else
        run_slice<false>(budget);
    // A read of the keyboard window past the tape's end stops it, but a
    // program that never reads the window would leave it playing for ever
    // (and the frame loop fast-forwarding); the slice's end settles it.
    if (cas_ticks != 0) cas_check_end(ticks - cas_ticks);
    return Z80Interrupt(&vzcontext.cpu, 0, &vzcontext);
}

bool emu_save_trap()
{
    VzHost& host = emu_host();
    std::memset(vzbuf, 0, sizeof vzbuf);
    const uint8_t type = vzcontext.cpu.regs.byte[0]; // register C
    const int32_t len = vz_save(vzcontext, type, vzfn, vzbuf);
    if (len <= 0) return false;

    if (vzfn[0] != 0) {
        std::snprintf(fn, sizeof fn, "%s.VZ", vzfn);
    } else {
        fn[0] = 0;
        for (int i = 1; i <= numbered_names; ++i) {
            char candidate[16];
            std::snprintf(candidate, sizeof candidate, "%03d.VZ", i);
            if (!host.file_exists(candidate)) {
                std::memcpy(fn, candidate, sizeof candidate);
                break;
            }
        }
        if (fn[0] == 0) {
            // Every numbered name is taken; overwriting one would lose a
            // program the user saved earlier.
            host.message("save skipped: 001.VZ to 999.VZ all exist; name the program or "
                         "move some files away");
            return false;
        }
    }
    return host.write_file(fn, vzbuf, static_cast<size_t>(len));
}
