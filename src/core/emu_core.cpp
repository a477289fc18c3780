// The machine's bus: what the VZ answers to every memory and port access of the
// processor. Addresses are decoded by their top five bits, as the machine's
// address decoder does: ROM and the cartridge area below 0x6800 are read-only
// (unless a fitted device keeps registers there), the keyboard window reads
// keys and takes latch writes, the video window maps one 2 KB bank of video
// memory, and RAM fills the rest. The context the processor hands back is
// the machine record.
#include "emu_core.h"

#include <cstring>

#include "cas.h"
#include "host.h"
#include "printer.h"
#include "speaker.h"
#include "vz_machine.h"

namespace {

constexpr uint16_t keyboard_window = 0x6800;
constexpr uint16_t video_window = 0x7000;
constexpr uint16_t ram_start = 0x7800;

// Light-pen sensitivity by (colour set * 4) + 2-bit pixel: 0 where the pen's
// photocell sees the colour on screen.
constexpr uint8_t light_pen_blind[8] = {1, 0, 1, 1, 0, 0, 1, 1};

inline VzMachine& machine(void* context) { return *static_cast<VzMachine*>(context); }

inline uint8_t& video_byte(VzContext& b, uint16_t address)
{
    return b.video_ram[vz_video_bank_size * (b.video_bank & 3) + (address & 0x7FF)];
}

// A change of the cassette output, told to the host's tape recorder. Out of
// line: only saves make them.
[[gnu::noinline]] void cassette_edge(VzMachine& m, int level)
{
    if (m.host) m.host->cassette_output(vz_run_cycles(m.clock), level);
}

// The latch has no read-back. The speaker hangs between bits 0 and 5: every
// write that changes their difference moves it, timed at the cycle the
// writing instruction starts (the write itself comes in the instruction's
// last three cycles, the same for every write of the same instruction). The
// cassette output, between bits 1 and 2, is timed the same way.
inline void write_latch(VzMachine& m, uint8_t v)
{
    const int level = speaker_level_of(v);
    if (level != speaker_level_of(m.board.output_latch)) speaker_edge(level, m.clock.ticks);
    const int tape = vz_cassette_level_of(v);
    if (tape != vz_cassette_level_of(m.board.output_latch)) cassette_edge(m, tape);
    m.board.output_latch = v;
}

// The keyboard window, and the cartridge area with a fitted device that
// keeps registers there: out of line, so that the processor's many reads of
// ROM and RAM stay short.
[[gnu::noinline]] uint8_t read_keyboard_or_cartridge(VzMachine& m, uint16_t address)
{
    if (address >= keyboard_window) return emu_keyboard_value(m, address);
    if (m.cartridge_owner == 0) return m.board.memory[address];
    VzExpansion& e = m.expansions[m.cartridge_owner - 1];
    return e.kind->read ? e.kind->read(m, e, address) : m.board.memory[address];
}

[[gnu::noinline]] void write_cartridge(VzMachine& m, uint16_t address, uint8_t v)
{
    VzExpansion& e = m.expansions[m.cartridge_owner - 1];
    if (e.kind->write) e.kind->write(m, e, address, v);
}

inline uint8_t read_byte(VzMachine& m, uint16_t address)
{
    if (address >= ram_start || address < vz_cartridge_start) return m.board.memory[address];
    if (address >= video_window) return video_byte(m.board, address);
    return read_keyboard_or_cartridge(m, address);
}

inline void write_byte(VzMachine& m, uint16_t address, uint8_t v)
{
    if (address >= ram_start) {
        m.board.memory[address] = v;
    } else if (address >= video_window) {
        video_byte(m.board, address) = v;
    } else if (address >= keyboard_window) {
        write_latch(m, v);
    } else if (address >= vz_cartridge_start && m.cartridge_owner != 0) {
        write_cartridge(m, address, v);
    }
    // Otherwise ROM and the cartridge area's image: writes have no effect.
}

// The beam position decides when the pen can see anything: the pen answers
// for 24 cycles while the beam passes the 2x3-pixel cell under it.
uint8_t light_pen(const VzMachine& vm)
{
    if (!vm.light_pen_button) return 0xFF;
    if (!vm.host) return 0xBF;
    const HostPointer p = vm.host->pointer();
    const VzContext& m = vm.board;
    const uint32_t cycle = vm.clock.slice_cycles; // the beam's place in the frame
    if (!p.focused || p.width <= 0 || p.height <= 0) return 0xBF;
    if (p.x < 0 || p.x >= p.width || p.y < 0 || p.y >= p.height) return 0xBF;
    const int px = static_cast<int>(int64_t{256} * p.x / p.width);
    const int py = static_cast<int>(int64_t{192} * p.y / p.height);
    const int row = py / 3;
    const int half = px / 2;
    const uint32_t start = static_cast<uint32_t>((1365 * row + 43225) / 2 + half + 94);
    if (cycle < start || cycle >= start + 24) return 0xBF;
    // The pen sees the 128x64 four-colour layout of the first 2 KB, whatever
    // bank the processor has selected.
    const uint8_t byte = m.video_ram[32 * row + px / 8];
    const int pixel = (byte >> (2 * (3 - (half & 3)))) & 3;
    const int index = pixel + ((m.output_latch & latch::colour_set) ? 4 : 0);
    return light_pen_blind[index] ? 0xBF : 0x3F;
}

// Joystick port: two sticks, each with a fire button and a second button,
// on active-low data lines (bit 0 up, 1 down, 2 left, 3 right, 4 the button).
// The port's address lines choose what drives them: A0 low the first stick
// and its fire button, A1 low the first stick's second button, A2 low the
// second stick and its fire, A3 low the second stick's second button. Bit 5
// is pulled up; bits 6 and 7 are not driven and read 0, so an idle port
// reads 63, as programs that compare INP(43) with 59 expect.
uint8_t stick_lines(uint8_t row)
{
    uint8_t lines = row & (stick::up | stick::down | stick::left | stick::right);
    if (row & stick::fire) lines |= 0x10;
    return lines;
}

uint8_t joystick(const VzContext& m, uint8_t port)
{
    uint8_t low = 0;
    const uint8_t one = m.key_matrix[stick1_row], two = m.key_matrix[stick2_row];
    if (!(port & 0x01)) low |= stick_lines(one);
    if (!(port & 0x02) && (one & stick::second)) low |= 0x10;
    if (!(port & 0x04)) low |= stick_lines(two);
    if (!(port & 0x08) && (two & stick::second)) low |= 0x10;
    return static_cast<uint8_t>(0x3F & ~low);
}

} // namespace

uint8_t emu_keyboard_value(VzMachine& vm, uint16_t address)
{
    const VzContext& m = vm.board;
    // Bits are collected active-high and inverted at the end: the matrix pulls
    // data lines low for keys down in any row whose address line is low.
    uint8_t acc = vm.clock.slice_cycles < vz_vsync_cycles ? 0x80 : 0x00;
    uint8_t typed = 0;
    for (int row = 0; row < 8; ++row) {
        if (!(address & (1u << row))) {
            acc |= m.key_matrix[row];
            typed |= m.vkey_matrix[row];
        }
    }
    // The typing engine holds its key until the machine has read it.
    if (typed) vm.typing.scanned = true;
    acc |= typed;

    // ESCAPE is CTRL (row 1, D2) with minus (row 5, D2); BACKSPACE (and the
    // host's Delete) is CTRL with M (row 4, D5), rubout.
    const uint8_t host = m.key_matrix[8];
    if (host & hostkey::escape) {
        if (!(address & 0x02) || !(address & 0x20)) acc |= 0x04;
    }
    if (host & hostkey::backspace) {
        if (!(address & 0x02)) acc |= 0x04;
        if (!(address & 0x10)) acc |= 0x20;
    }
    // INSERT is CTRL with L (row 7, D1).
    if (m.key_matrix[stick2_row] & hostkey::insert) {
        if (!(address & 0x02)) acc |= 0x04;
        if (!(address & 0x80)) acc |= 0x02;
    }

    // Cassette input on D6. cas_read may end the tape (start_tick 0).
    VzTape& tape = vm.tape;
    if (tape.start_tick != 0 && cas_read(tape, vm.clock.ticks - tape.start_tick)) acc |= 0x40;
    return static_cast<uint8_t>(~acc);
}

uint8_t emu_peek_byte(const VzMachine& m, uint16_t address)
{
    if (address >= video_window && address < ram_start)
        return m.board.video_ram[vz_video_bank_size * (m.board.video_bank & 3) + (address & 0x7FF)];
    return m.board.memory[address];
}

uint8_t emu_read_byte(void* context, uint16_t address) { return read_byte(machine(context), address); }

uint8_t emu_fetch_byte(void* context, uint16_t address) { return read_byte(machine(context), address); }

// Word accesses are two byte accesses, each decoded on its own: a word may
// straddle two regions, and 0xFFFF wraps to 0x0000.
uint16_t emu_read_word(void* context, uint16_t address)
{
    VzMachine& m = machine(context);
    const uint8_t lo = read_byte(m, address);
    const uint8_t hi = read_byte(m, static_cast<uint16_t>(address + 1));
    return static_cast<uint16_t>(lo | hi << 8);
}

uint16_t emu_fetch_word(void* context, uint16_t address) { return emu_read_word(context, address); }

void emu_write_byte(void* context, uint16_t address, uint8_t value)
{
    write_byte(machine(context), address, value);
}

void emu_write_word(void* context, uint16_t address, uint16_t value)
{
    VzMachine& m = machine(context);
    write_byte(m, address, static_cast<uint8_t>(value));
    write_byte(m, static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t emu_sysio_input(void* context, uint8_t port)
{
    VzMachine& m = machine(context);
    // A fitted device's ports.
    if (const uint8_t owner = m.port_owner[port]) {
        VzExpansion& e = m.expansions[owner - 1];
        return e.kind->in ? e.kind->in(m, e, port) : 0xFF;
    }
    // The printer's busy line is bit 0 of port 0x00; the other bits are not
    // driven and read 1, as on any port nothing answers.
    if (port == printer_status_port) return static_cast<uint8_t>(0xFF & ~printer_busy);
    switch (port & 0xF0) {
    case 0x20: return joystick(m.board, port);
    case 0x40: return light_pen(m);
    default: return 0xFF;
    }
}

void emu_sysio_output(void* context, uint8_t port, uint8_t value)
{
    VzMachine& m = machine(context);
    if (const uint8_t owner = m.port_owner[port]) {
        VzExpansion& e = m.expansions[owner - 1];
        if (e.kind->out) e.kind->out(m, e, port, value);
        return;
    }
    if (port == 0x20 || port == 0xDE) m.board.video_bank = value;
    // Each write of a byte to the printer's data port prints it once; a
    // program that strobes on another port after it prints nothing more.
    else if (port == printer_data_port && m.host) m.host->printer_byte(value);
}

void emu_decode_expansions(VzMachine& m)
{
    std::memset(m.port_owner, 0, sizeof m.port_owner);
    m.cartridge_owner = 0;
    for (size_t slot = 0; slot < vz_expansion_slots; ++slot) {
        const VzExpansionKind* k = m.expansions[slot].kind;
        if (!k) continue;
        const auto owner = static_cast<uint8_t>(slot + 1);
        if (k->in || k->out)
            for (unsigned p = k->first_port; p <= k->last_port; ++p)
                if (m.port_owner[p] == 0) m.port_owner[p] = owner;
        if ((k->read || k->write) && m.cartridge_owner == 0) m.cartridge_owner = owner;
    }
}

int emu_frame_interrupt(VzMachine& m) { return Z80Interrupt(&m.board.cpu, 0, &m); }
