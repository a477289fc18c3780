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

// Numbered names for programs saved without a name: 001.VZ to 999.VZ; and
// as many for a name made safe that another program's file already has.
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

namespace {

// Whether the file at `name` holds a program of exactly this header name (the
// 17 name bytes of a .VZ header, as the machine had them).
bool same_program_name(VzHost& host, const char* name, const uint8_t* header)
{
    uint8_t head[vz_header_size];
    if (host.read_file(name, head, sizeof head) != sizeof head) return false;
    return std::memcmp(head + 4, header + 4, vz_name_max) == 0;
}

} // namespace

bool emu_save_trap()
{
    VzHost& host = emu_host();
    std::memset(vzbuf, 0, sizeof vzbuf);
    const uint8_t type = vzcontext.cpu.regs.byte[0]; // register C
    const int32_t len = vz_save(vzcontext, type, vzfn, vzbuf);
    if (len <= 0) return false;

    fn[0] = 0;
    if (vzfn[0] != 0 && std::strchr(vzfn, '_') == nullptr) {
        // A name the host takes as it is: saving it again replaces the file.
        std::snprintf(fn, sizeof fn, "%s.VZ", vzfn);
    } else if (vzfn[0] != 0) {
        // Characters made safe for a file name ("de" and "*?" both give
        // __.VZ): the file is this program's to replace only when it holds a
        // program of exactly this name; another one takes the next free name.
        for (int i = 1; i <= numbered_names && fn[0] == 0; ++i) {
            char candidate[sizeof vzfn + 16];
            if (i == 1) std::snprintf(candidate, sizeof candidate, "%s.VZ", vzfn);
            else std::snprintf(candidate, sizeof candidate, "%s-%d.VZ", vzfn, i);
            if (!host.file_exists(candidate) || same_program_name(host, candidate, vzbuf))
                std::snprintf(fn, sizeof fn, "%s", candidate);
        }
        if (fn[0] == 0) {
            char text[160];
            std::snprintf(text, sizeof text, "save skipped: %s.VZ to %s-%d.VZ all hold other programs", vzfn, vzfn,
                          numbered_names);
            host.message(text);
            return false;
        }
    } else {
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
