// The floppy disk controller and its two drives (see disk_controller.h):
// the read toggle counted from the pulses that pass under the head between
// two accesses, the write pulses packed into the ring, the stepper, and the
// host's calls that put disks in and take them out.
#include "disk_controller.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "disk_format.h"
#include "dsk_image.h"
#include "emu_core.h"
#include "vz_machine.h"

namespace {

// A pulse this soon after the last clock written is that cell's data pulse;
// one later opens the next cell. Halfway between the data pulse (46 cycles)
// and the next clock (114), and between the 20 us and 24 us the write
// circuit's timing allows.
constexpr uint64_t data_pulse_window = 78;

struct ControllerState {
    uint64_t counted_to; // the read toggle is as it stands at this cycle
    // The first pulse after `counted_to` of what passes under the heads now
    // (never, while none can come): an access before it finds the toggle as
    // it stands. 0 when it must be found again, after anything that changes
    // what passes under the heads; kept out of the snapshot.
    uint64_t next_pulse;
    uint64_t last_clock; // a write's open cell: the cycle of its clock
    // Where the next pulse lies while one drive's pulses come: its cell's
    // ring byte and bit, and whether it is the cell's data pulse; the drive,
    // -1 when none or both give pulses. Kept with `next_pulse`.
    uint32_t pulse_ring; // the ring's offset in the drive's medium
    uint16_t pulse_byte;
    uint8_t pulse_mask;
    uint8_t pulse_is_data;
    int8_t pulse_drive;
    uint16_t write_at;   // a write: the ring byte its next byte goes to
    uint8_t latch;       // what the processor last wrote to 0x10
    uint8_t shift;       // the shift register read at 0x11
    uint8_t toggle;      // the read toggle (0x12 bit 7)
    uint8_t writing;     // the drives (bit 0 drive 1, bit 1 drive 2) a write is recording on
    uint8_t cell_one;    // a write's open cell has its data pulse
    uint8_t bits;        // cells of a write packed into `byte`
    uint8_t byte;
    uint8_t head[disk_drives]; // half-track positions 0-79
};

ControllerState& state(VzExpansion& e) { return vz_expansion_state<ControllerState>(e); }
const ControllerState& state(const VzExpansion& e) { return vz_expansion_state<ControllerState>(e); }

constexpr uint8_t select_bit(int drive) { return drive == 0 ? disk_latch::drive1 : disk_latch::drive2; }

inline bool present(const VzExpansion& e, int drive) { return e.media[drive].size() == disk_media_bytes; }

inline uint8_t* ring_under_head(VzExpansion& e, const ControllerState& s, int drive)
{
    return disk_ring(e.media[drive], s.head[drive] / 2);
}

// --- reading --------------------------------------------------------------

inline unsigned cell_bit(const uint8_t* ring, uint64_t cell)
{
    const size_t k = static_cast<size_t>(cell % disk_ring_cells);
    return (ring[k >> 3] >> (7 - (k & 7))) & 1u;
}

unsigned byte_parity(uint8_t b) { return static_cast<unsigned>(__builtin_parity(b)); }

unsigned ring_parity(const uint8_t* ring)
{
    unsigned p = 0;
    for (size_t i = 0; i < disk_ring_bytes; ++i) p ^= ring[i];
    return byte_parity(static_cast<uint8_t>(p));
}

// The parity of the flux pulses a ring gives under the head in the cycles
// (from, to]: cell c's clock comes at cycle 114 c, its data pulse 46 cycles
// later when the cell holds a 1. A whole turn gives an even number of
// clocks and one data pulse for each 1 on the ring.
unsigned pulse_parity(const uint8_t* ring, uint64_t from, uint64_t to)
{
    unsigned p = 0;
    if (to - from >= disk_revolution_cycles) {
        const uint64_t turns = (to - from) / disk_revolution_cycles;
        if (turns & 1) p ^= ring_parity(ring);
        from += turns * disk_revolution_cycles;
    }
    const uint64_t first = from / disk_cell_cycles, last = to / disk_cell_cycles;
    const uint64_t first_data = first * disk_cell_cycles + disk_data_pulse_cycles;
    if (first == last) return p ^ (from < first_data && first_data <= to ? cell_bit(ring, first) : 0u);
    // The first cell's clock came at or before `from`; its data pulse after
    // `from` counts. The cells between give a clock and their bit each, the
    // last its clock and perhaps its data pulse.
    if (from < first_data) p ^= cell_bit(ring, first);
    uint64_t a = first + 1;
    const uint64_t b = last;
    p ^= static_cast<unsigned>((b - a) & 1);
    while (a < b && (a & 7)) p ^= cell_bit(ring, a++);
    for (; b - a >= 8; a += 8) p ^= byte_parity(ring[static_cast<size_t>(a % disk_ring_cells) >> 3]);
    while (a < b) p ^= cell_bit(ring, a++);
    p ^= 1;
    if (last * disk_cell_cycles + disk_data_pulse_cycles <= to) p ^= cell_bit(ring, last);
    return p;
}

// True while the read toggle follows the selected drives: no write is
// requested (the drive's read amplifier is off while it records).
inline bool reading(const ControllerState& s) { return (s.latch & disk_latch::write_off) != 0; }

// The first pulse of a ring after cycle `t`.
uint64_t pulse_after(const uint8_t* ring, uint64_t t)
{
    const uint64_t cell = t / disk_cell_cycles, data = cell * disk_cell_cycles + disk_data_pulse_cycles;
    if (data > t && cell_bit(ring, cell)) return data;
    return (cell + 1) * disk_cell_cycles;
}

// Counts pulses from the next one a pulse at a time, while one drive's
// pulses come and only a few have passed: a clock, then a data pulse 46
// cycles later when the cell holds a 1, then the next cell's clock.
constexpr uint64_t stepped_at_most = 64 * disk_cell_cycles;

// Brings the read toggle up to cycle `t` with the pulses of every selected
// drive that holds a disk, and finds the next pulse to come: from where the
// last count left off, or afresh.
[[gnu::noinline]] void count_pulses_afresh(VzExpansion& e, ControllerState& s, uint64_t t)
{
    uint64_t next = UINT64_MAX;
    int drives = 0;
    s.pulse_drive = -1;
    if (reading(s))
        for (int d = 0; d < disk_drives; ++d)
            if ((s.latch & select_bit(d)) && present(e, d)) {
                const uint8_t* ring = ring_under_head(e, s, d);
                if (t > s.counted_to) s.toggle ^= static_cast<uint8_t>(pulse_parity(ring, s.counted_to, t));
                next = std::min(next, pulse_after(ring, t));
                s.pulse_drive = static_cast<int8_t>(d);
                s.pulse_ring = static_cast<uint32_t>(ring - e.media[d].data());
                ++drives;
            }
    if (t > s.counted_to) s.counted_to = t;
    s.next_pulse = next;
    if (drives != 1) {
        s.pulse_drive = -1;
        return;
    }
    const bool data = next % disk_cell_cycles != 0;
    const uint64_t cell = (next - (data ? disk_data_pulse_cycles : 0)) / disk_cell_cycles % disk_ring_cells;
    s.pulse_byte = static_cast<uint16_t>(cell >> 3);
    s.pulse_mask = static_cast<uint8_t>(0x80 >> (cell & 7));
    s.pulse_is_data = data;
}

void count_pulses_slowly(VzExpansion& e, ControllerState& s, uint64_t t)
{
    // Stepping needs the drive's disk where the last count found it (a host
    // that put a medium in without disk_insert gets a count afresh).
    if (s.next_pulse == 0 || s.pulse_drive < 0 || t - s.next_pulse >= stepped_at_most ||
        !present(e, s.pulse_drive)) {
        count_pulses_afresh(e, s, t);
        return;
    }
    const uint8_t* ring = e.media[s.pulse_drive].data() + s.pulse_ring;
    uint64_t p = s.next_pulse;
    unsigned byte = s.pulse_byte, mask = s.pulse_mask, flips = 0, data = s.pulse_is_data;
    do {
        // In arithmetic, without branches on the bits, which follow no
        // pattern: from a clock to its data pulse (46 cycles) when the cell
        // holds a 1, from a data pulse to the next clock (68), from a clock
        // alone to the next (114).
        ++flips;
        const unsigned one = (data ^ 1u) & static_cast<unsigned>((ring[byte] & mask) != 0);
        p += disk_cell_cycles - (disk_cell_cycles - disk_data_pulse_cycles) * one - disk_data_pulse_cycles * data;
        data = one;
        mask >>= one ^ 1u; // on to the next cell after its clock alone or its data pulse
        const unsigned wrapped = mask == 0;
        mask |= wrapped << 7;
        byte += wrapped;
        byte -= byte == disk_ring_bytes ? disk_ring_bytes : 0;
    } while (p <= t);
    s.toggle ^= static_cast<uint8_t>(flips & 1);
    s.counted_to = t;
    s.next_pulse = p;
    s.pulse_byte = static_cast<uint16_t>(byte);
    s.pulse_mask = static_cast<uint8_t>(mask);
    s.pulse_is_data = static_cast<uint8_t>(data);
}

// The same, at once when no pulse has come since the last count. Most
// accesses are polls between two pulses.
inline void count_pulses(VzExpansion& e, ControllerState& s, uint64_t t)
{
    if (t >= s.next_pulse) count_pulses_slowly(e, s, t);
}

// --- writing --------------------------------------------------------------

void store(VzExpansion& e, ControllerState& s, uint8_t value, uint8_t keep)
{
    for (int d = 0; d < disk_drives; ++d) {
        if (!(s.writing & (1u << d)) || !present(e, d)) continue;
        uint8_t& b = ring_under_head(e, s, d)[s.write_at];
        b = static_cast<uint8_t>(value | (b & keep));
        e.media[d][0] |= disk_flag_changed;
    }
    s.write_at = static_cast<uint16_t>((s.write_at + 1) % disk_ring_bytes);
}

void push_cell(VzExpansion& e, ControllerState& s, unsigned bit)
{
    s.byte = static_cast<uint8_t>(s.byte << 1 | bit);
    if (++s.bits == 8) {
        store(e, s, s.byte, 0x00);
        s.bits = 0;
        s.byte = 0;
    }
}

// Ends a write: its open cell is recorded, and a last byte begun replaces
// only the ring bits it reached.
void end_write(VzExpansion& e, ControllerState& s)
{
    if (!s.writing) return;
    push_cell(e, s, s.cell_one);
    if (s.bits) store(e, s, static_cast<uint8_t>(s.byte << (8 - s.bits)), static_cast<uint8_t>(0xFF >> s.bits));
    s.writing = 0;
    s.bits = 0;
    s.byte = 0;
    s.cell_one = 0;
}

void write_pulse(VzExpansion& e, ControllerState& s, uint64_t t)
{
    if (!s.writing) {
        // A covered notch blocks the write current; so does an empty drive.
        uint8_t drives = 0;
        for (int d = 0; d < disk_drives; ++d)
            if ((s.latch & select_bit(d)) && present(e, d) && !(e.media[d][0] & disk_flag_protected))
                drives |= static_cast<uint8_t>(1u << d);
        if (!drives) return;
        const uint64_t cell = t / disk_cell_cycles % disk_ring_cells;
        s.writing = drives;
        s.write_at = static_cast<uint16_t>((cell + 4) / 8 % disk_ring_bytes);
        s.last_clock = t;
        s.cell_one = 0;
        s.bits = 0;
        s.byte = 0;
        return;
    }
    if (t - s.last_clock < data_pulse_window) {
        s.cell_one = 1;
        return;
    }
    push_cell(e, s, s.cell_one);
    s.cell_one = 0;
    s.last_clock = t;
}

// --- the stepper ------------------------------------------------------------

void step(ControllerState& s)
{
    const unsigned phases = s.latch & disk_latch::phases;
    for (int d = 0; d < disk_drives; ++d) {
        if (!(s.latch & select_bit(d))) continue;
        uint8_t& h = s.head[d];
        const bool in = phases >> ((h + 1) & 3) & 1, out = phases >> ((h + 3) & 3) & 1;
        if (in && !out && h + 1 < disk_head_positions) ++h;
        else if (out && !in && h > 0) --h;
    }
}

// --- the bus ----------------------------------------------------------------

// The most cycles an access of a port can come after its instruction's
// first: four index prefixes and OUTI.
constexpr uint64_t latest_access = 4 * 4 + 15;

// The cycle at which the instruction now executing drives or samples the
// bus: the frame loop counts cycles at instruction boundaries, and the
// processor is still at its instruction's first byte. The I/O cycle comes
// after the opcode fetches (and the operand or memory cycles of the block
// instructions); data is sampled, and the latch takes it, late in it.
uint64_t access_cycle(const VzMachine& m)
{
    uint16_t pc = m.board.cpu.pc;
    uint64_t at = m.clock.ticks;
    uint8_t op = emu_peek_byte(m, pc);
    for (int i = 0; i < 4 && (op == 0xDD || op == 0xFD); ++i) {
        at += 4;
        op = emu_peek_byte(m, ++pc);
    }
    if (op != 0xED) return at + 10; // IN A,(n) and OUT (n),A: 4 + 3 + 3
    const uint8_t op2 = emu_peek_byte(m, static_cast<uint16_t>(pc + 1));
    if ((op2 & 0xE7) == 0xA2) return at + 12; // INI, IND, INIR, INDR: 4 + 5 + 3
    if ((op2 & 0xE7) == 0xA3) return at + 15; // OUTI, OUTD, OTIR, OTDR: 4 + 5 + 3 + 3
    return at + 11;                           // IN r,(C), OUT (C),r: 4 + 4 + 3
}

void controller_reset(VzExpansion& e)
{
    ControllerState& s = state(e);
    end_write(e, s);
    s.latch = 0;
    s.shift = 0;
    s.toggle = 0;
    s.next_pulse = 0;
}

// Brings the toggle up to the access now executing; while no pulse can have
// come by the latest such an access can be, its exact cycle is not needed.
[[gnu::noinline]] void count_to_access_slowly(VzMachine& m, VzExpansion& e, ControllerState& s)
{
    count_pulses(e, s, access_cycle(m));
}
inline void count_to_access(VzMachine& m, VzExpansion& e, ControllerState& s)
{
    if (m.clock.ticks + latest_access >= s.next_pulse) count_to_access_slowly(m, e, s);
}

uint8_t controller_in(VzMachine& m, VzExpansion& e, uint8_t port)
{
    ControllerState& s = state(e);
    switch (port & 3) {
    case 1:
        count_to_access(m, e, s);
        s.shift = static_cast<uint8_t>(s.shift << 1 | (s.toggle ^ 1u));
        s.toggle = 0;
        return s.shift;
    case 2: count_to_access(m, e, s); return static_cast<uint8_t>(0x7F | s.toggle << 7);
    case 3: {
        // The selected drive's sensor: light through the notch (or through
        // an empty drive) reads writable. With no drive selected nothing
        // drives the line.
        bool selected = false, covered = false;
        for (int d = 0; d < disk_drives; ++d) {
            if (!(s.latch & select_bit(d))) continue;
            selected = true;
            covered |= present(e, d) && (e.media[d][0] & disk_flag_protected);
        }
        return selected && !covered ? 0x7F : 0xFF;
    }
    default: return 0xFF; // the latch cannot be read back
    }
}

void controller_out(VzMachine& m, VzExpansion& e, uint8_t port, uint8_t value)
{
    if ((port & 3) != 0) return;
    ControllerState& s = state(e);
    const uint64_t t = access_cycle(m);
    const uint8_t changed = s.latch ^ value;
    constexpr uint8_t stream = disk_latch::drive1 | disk_latch::drive2 | disk_latch::write_off | disk_latch::phases;
    if (changed & stream) {
        count_pulses(e, s, t);
        s.next_pulse = 0; // what passes under the heads changes
    }
    if (s.writing && ((changed & (disk_latch::drive1 | disk_latch::drive2 | disk_latch::phases)) ||
                      (value & disk_latch::write_off)))
        end_write(e, s);
    s.latch = value;
    if (changed & (disk_latch::drive1 | disk_latch::drive2 | disk_latch::phases)) step(s);
    if ((changed & value & disk_latch::write_data) && !(value & disk_latch::write_off)) write_pulse(e, s, t);
}

// --- the snapshot chunk -----------------------------------------------------
// version (1); latch, shift register, toggle (1 each); the cycle the toggle
// is counted to (8); a write: the drives (1), its open cell's data pulse
// (1), bits packed (1), the byte (1), its ring byte (2), its open cell's
// clock (8); the heads (1 each); then for each drive the size of its disk (4,
// 0 for none) and the disk.

constexpr uint8_t chunk_version = 1;
constexpr size_t chunk_fixed = 1 + 3 + 8 + 4 + 2 + 8 + disk_drives;

void put_le(std::vector<uint8_t>& out, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint64_t get_le(const uint8_t* p, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

void controller_save(const VzExpansion& e, std::vector<uint8_t>& out)
{
    const ControllerState& s = state(e);
    out.push_back(chunk_version);
    out.push_back(s.latch);
    out.push_back(s.shift);
    out.push_back(s.toggle);
    put_le(out, s.counted_to, 8);
    out.push_back(s.writing);
    out.push_back(s.cell_one);
    out.push_back(s.bits);
    out.push_back(s.byte);
    put_le(out, s.write_at, 2);
    put_le(out, s.last_clock, 8);
    for (uint8_t h : s.head) out.push_back(h);
    for (const std::vector<uint8_t>& disk : e.media) {
        put_le(out, disk.size(), 4);
        out.insert(out.end(), disk.begin(), disk.end());
    }
}

bool controller_restore(VzExpansion& e, const uint8_t* data, size_t size, std::string& error)
{
    if (size < chunk_fixed) return error = "the disk controller's state is cut short", false;
    if (data[0] != chunk_version)
        return error = "the disk controller's state is of version " + std::to_string(data[0]) + ", not 1", false;
    ControllerState s{};
    const uint8_t* p = data + 1;
    s.latch = *p++;
    s.shift = *p++;
    s.toggle = *p++;
    s.counted_to = get_le(p, 8);
    p += 8;
    s.writing = *p++;
    s.cell_one = *p++;
    s.bits = *p++;
    s.byte = *p++;
    s.write_at = static_cast<uint16_t>(get_le(p, 2));
    p += 2;
    s.last_clock = get_le(p, 8);
    p += 8;
    for (uint8_t& h : s.head) h = *p++;
    if (s.toggle > 1 || s.cell_one > 1 || s.bits > 7 || s.write_at >= disk_ring_bytes || s.writing > 3)
        return error = "the disk controller's state holds values it cannot have", false;
    for (uint8_t h : s.head)
        if (h >= disk_head_positions) return error = "a drive's head stands past the last track", false;
    size_t at = chunk_fixed;
    std::vector<uint8_t> disks[disk_drives];
    for (int d = 0; d < disk_drives; ++d) {
        if (size - at < 4) return error = "the disk controller's state is cut short", false;
        const uint64_t n = get_le(data + at, 4);
        at += 4;
        if (n != 0 && n != disk_media_bytes)
            return error = "drive " + std::to_string(d + 1) + "'s disk is " + std::to_string(n) + " bytes, not " +
                           std::to_string(disk_media_bytes),
                   false;
        if (n > size - at) return error = "the disk controller's state is cut short", false;
        disks[d].assign(data + at, data + at + n);
        at += n;
        if (n && !disk_is_media(disks[d])) return error = "drive " + std::to_string(d + 1) + "'s disk is damaged", false;
        if ((s.writing & (1u << d)) && !n) return error = "a write records on an empty drive", false;
    }
    if (at != size) return error = "the disk controller's state has bytes after its disks", false;
    state(e) = s;
    for (int d = 0; d < disk_drives; ++d) e.media[d] = std::move(disks[d]);
    return true;
}

VzExpansion* fitted(VzMachine& m)
{
    for (VzExpansion& e : m.expansions)
        if (e.kind == &disk_controller) return &e;
    return nullptr;
}
const VzExpansion* fitted(const VzMachine& m) { return fitted(const_cast<VzMachine&>(m)); }

} // namespace

const VzExpansionKind disk_controller = {
    "disk controller",  {'D', 'I', 'S', 'K'}, 0x10,    0x1F,    disk_rom_at,      disk_rom_size,      controller_reset,
    controller_in,      controller_out,      nullptr, nullptr, controller_save, controller_restore, true,
};

bool disk_insert(VzMachine& m, int drive, std::vector<uint8_t> disk)
{
    VzExpansion* e = fitted(m);
    if (!e || drive < 0 || drive >= disk_drives || (!disk.empty() && !disk_is_media(disk))) return false;
    ControllerState& s = state(*e);
    // The toggle has counted the old disk's pulses up to now, and a write on
    // it ends here.
    count_pulses(*e, s, m.clock.ticks);
    if (s.writing & (1u << drive)) end_write(*e, s);
    e->media[drive] = std::move(disk);
    s.next_pulse = 0;
    return true;
}

bool disk_insert_image(VzMachine& m, int drive, const uint8_t* file, size_t size, bool write_protected,
                       std::string& error)
{
    if (!fitted(m)) return error = "no disk controller is fitted", false;
    if (drive < 0 || drive >= disk_drives) return error = "there is no drive " + std::to_string(drive + 1), false;
    std::vector<uint8_t> disk;
    if (!dsk_read(file, size, write_protected, disk, error)) return false;
    return disk_insert(m, drive, std::move(disk));
}

void disk_eject(VzMachine& m, int drive) { disk_insert(m, drive, {}); }

bool disk_changed(const VzMachine& m, int drive)
{
    const VzExpansion* e = fitted(m);
    return e && drive >= 0 && drive < disk_drives && present(*e, drive) && (e->media[drive][0] & disk_flag_changed);
}

std::vector<uint8_t> disk_take_image(VzMachine& m, int drive)
{
    VzExpansion* e = fitted(m);
    if (!e || drive < 0 || drive >= disk_drives || !present(*e, drive)) return {};
    std::vector<uint8_t> image = dsk_write(e->media[drive]);
    e->media[drive][0] &= static_cast<uint8_t>(~disk_flag_changed);
    return image;
}

DiskStatus disk_status(const VzMachine& m)
{
    DiskStatus status;
    const VzExpansion* e = fitted(m);
    if (!e) return status;
    status.fitted = true;
    const ControllerState& s = state(*e);
    for (int d = 0; d < disk_drives; ++d) {
        DiskDriveStatus& r = status.drive[d];
        r.present = present(*e, d);
        r.write_protected = r.present && (e->media[d][0] & disk_flag_protected);
        r.changed = r.present && (e->media[d][0] & disk_flag_changed);
        r.motor = (s.latch & select_bit(d)) != 0;
        r.writing = (s.writing & (1u << d)) != 0;
        r.head = s.head[d];
        r.track = s.head[d] / 2;
    }
    return status;
}
