// Snapshot files: the machine written out chunk by chunk, and read back with
// every field checked before anything in the machine changes (see
// snapshot.h for the format).
#include "snapshot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "cas.h"
#include "frame.h"
#include "speaker.h"
#include "tape_decode.h"
#include "vz.h"
#include "vz_machine.h"

namespace {

constexpr size_t header_size = 16;
constexpr size_t crc_size = 4;
constexpr size_t chunk_header_size = 8;
// Eleven register words (seven main, four alternate) take 22 bytes; PC takes 2, and I, R, the two
// interrupt flags, the interrupt mode and HALT one byte each: 22 + 2 + 6 = 30. A field added to
// the chunk has to change this number, the writer and read_cpu together.
constexpr size_t cpu_chunk_size = 30;
constexpr size_t io_chunk_size = 2 + 2 * vz_key_rows;
// Ticks 8, slice cycles 4, the skip-open flag 1, uncounted cycles 8.
constexpr size_t clock_chunk_size = 21;
// The fields before the text: 1 + 4 + 4 + 1 + 4 + 1 + 4 + 4 bytes, the last two being the text's
// position and length. A five-character text makes a chunk of 28 bytes.
constexpr size_t typing_fixed_size = 23;
// Widened to 64 bits before the multiplication, so the product cannot wrap in 32-bit arithmetic.
constexpr uint64_t longest_recording = uint64_t{recording_max_rate} * recording_max_seconds;
// The synthesised stream: leader, sync, type, the name field, the addresses,
// the data with its checksum, the closing zero.
constexpr size_t stream_fixed_size = cas_leader_bytes + cas_sync_bytes + 1 + 4 + 1;

// Bits of the TAPE chunk's flag byte. The writer sets the recorded and header bits only together
// with tape_present, and read_tape refuses a byte with any bit above these four.
constexpr uint8_t tape_heard_end = 0x01;
constexpr uint8_t tape_recorded = 0x02;
constexpr uint8_t tape_header_known = 0x04;
constexpr uint8_t tape_present = 0x08;

using Tag = char[5];
// Four characters and the terminator; only the four go into the file and into comparisons. Shorter
// names are padded with spaces, which tag_name strips again for messages.
constexpr Tag tag_rom = "ROM ", tag_cpu = "CPU ", tag_ram = "RAM ", tag_vram = "VRAM", tag_io = "IO  ",
              tag_clock = "CLK ", tag_typing = "TYPE", tag_tape = "TAPE", tag_pen = "PEN ", tag_expansions = "EXP ";
// An entry of the EXP list: the device's four-byte tag and the 32-byte SHA-256 of its ROM.
constexpr size_t expansion_entry_size = 4 + 32;

// --- writing -------------------------------------------------------------

class Writer {
public:
    // Open to callers so that a device's save function can append to it directly and
    // snapshot_write can patch the file length and compute the CRC over it.
    std::vector<uint8_t> out;

    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v) { put(v, 2); }
    void u32(uint32_t v) { put(v, 4); }
    void u64(uint64_t v) { put(v, 8); }
    void bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void text(const std::string& s) // a length byte and up to 255 bytes
    {
        // Longer strings are cut to 255 bytes, the most the length byte can tell.
        const size_t n = s.size() < 255 ? s.size() : 255;
        u8(static_cast<uint8_t>(n));
        bytes(s.data(), n);
    }
    // A chunk: its tag now, its length once end_chunk knows it.
    void begin_chunk(const char* tag)
    {
        bytes(tag, 4);
        length_at_ = out.size();
        // A placeholder that end_chunk overwrites. Only one position is remembered, so chunks
        // cannot be nested and each begin_chunk needs its end_chunk before the next.
        u32(0);
    }
    void end_chunk()
    {
        // Counts what was appended after the length field. For a chunk begun at offset 100, the
        // tag fills 100-103 and the length 104-107; with one payload byte the size is 109, and 109
        // - 104 - 4 gives 1.
        const uint64_t n = out.size() - length_at_ - 4;
        for (int i = 0; i < 4; ++i) out[length_at_ + i] = static_cast<uint8_t>(n >> (8 * i));
    }

private:
    void put(uint64_t v, int n)
    {
        // Lowest byte first, whatever the host's byte order; Reader::get is the counterpart.
        for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    size_t length_at_ = 0;
};

// --- reading -------------------------------------------------------------

// Reads the fields of one chunk in order; reading past its end marks the
// chunk too short.
class Reader {
public:
    // Borrows the bytes without copying them, so the file's buffer has to outlive the reader.
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}

    // Stays true once any read has run past the end. A chunk's reader can therefore read several
    // fields in a row and ask once, before it trusts any of them.
    bool short_read() const { return short_; }
    size_t left() const { return n_ - at_; }
    uint8_t u8() { return static_cast<uint8_t>(get(1)); }
    uint16_t u16() { return static_cast<uint16_t>(get(2)); }
    uint32_t u32() { return static_cast<uint32_t>(get(4)); }
    uint64_t u64() { return get(8); }
    bool bytes(void* dest, size_t n)
    {
        if (!take(n)) return false;
        std::memcpy(dest, p_ + at_ - n, n);
        return true;
    }
    std::string text()
    {
        const size_t n = u8();
        // If the length byte itself was missing, n is 0, but take still fails because the short
        // mark is set, and the result is an empty string.
        if (!take(n)) return {};
        return std::string(reinterpret_cast<const char*>(p_ + at_ - n), n);
    }

private:
    bool take(size_t n)
    {
        // Compares with what is left rather than adding n to at_, so a huge n cannot wrap around.
        // at_ stays at or below n_, which keeps the subtraction valid. After the first failure
        // even a request for 0 bytes fails.
        if (short_ || n > n_ - at_) {
            short_ = true;
            return false;
        }
        at_ += n;
        return true;
    }
    uint64_t get(int n)
    {
        // A missing field reads as 0, which can be a legal value; only short_read tells the two
        // apart.
        if (!take(static_cast<size_t>(n))) return 0;
        uint64_t v = 0;
        // take has already moved at_ past the field, hence the step back by n. The bytes 34 12
        // give 0x1234.
        for (int i = 0; i < n; ++i) v |= uint64_t{p_[at_ - n + i]} << (8 * i);
        return v;
    }
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
    bool short_ = false;
};

// Works at any alignment; the caller must have made sure that four bytes are there. Each byte is
// widened to unsigned first, so the shift by 24 cannot reach a sign bit.
uint32_t le32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

// A tag as it can be shown: printable characters as they are, others as '?'.
std::string tag_name(const uint8_t* t)
{
    std::string s;
    for (int i = 0; i < 4; ++i) s += t[i] >= 0x20 && t[i] < 0x7F ? static_cast<char>(t[i]) : '?';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string with_commas(uint64_t n)
{
    std::string s = std::to_string(n);
    // Works from the right, so the positions still to come are not shifted: 1234567 becomes
    // 1234,567 and then 1,234,567. With three digits or fewer the loop does not run.
    for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ",");
    return s;
}

std::string wrong_size(const char* chunk, size_t got, size_t want)
{
    // For sizes that differ; equal ones would be called too long.
    return std::string("the ") + chunk + " chunk is " + with_commas(got) + " bytes, " +
           (got < want ? "too short" : "too long") + " (it should be " + with_commas(want) + ")";
}

// Stores the flag and returns whether the byte was a proper 0 or 1. Callers keep the result and go
// on reading, so that the later fields stay in step.
bool flag(uint8_t v, bool& out)
{
    out = v != 0;
    return v <= 1;
}

bool read_rom(Reader& r, Snapshot& s, std::string& error)
{
    // 0 is a built-in ROM, 1 one loaded from a file. A short chunk would also read as 0, so the
    // length is checked before the kind is used.
    const uint8_t kind = r.u8();
    r.bytes(s.rom.sha256.data(), s.rom.sha256.size());
    s.rom.name = r.text();
    // The comma operator sets the message and then returns false; the readers below report their
    // failures the same way.
    if (r.short_read()) return error = "the ROM chunk is too short", false;
    if (r.left() != 0) return error = "the ROM chunk is too long", false;
    if (kind > 1) return error = "the ROM chunk names an unknown kind of ROM (" + std::to_string(kind) + ")", false;
    s.rom.built_in = kind == 0;
    return true;
}

bool read_cpu(Reader& r, Snapshot& s, std::string& error)
{
    // With the exact size known beforehand, none of the reads below can run short. Their order has
    // to match the CPU chunk in snapshot_write.
    if (r.left() != cpu_chunk_size) return error = wrong_size("CPU", r.left(), cpu_chunk_size), false;
    Z80State& c = s.cpu;
    for (uint16_t& w : c.regs.word) w = r.u16();
    for (uint16_t& w : c.alt_regs) w = r.u16();
    c.pc = r.u16();
    c.reg_i = r.u8();
    c.reg_r = r.u8();
    c.iff1 = r.u8();
    c.iff2 = r.u8();
    c.im = r.u8();
    const uint8_t halted = r.u8();
    if (c.iff1 > 1 || c.iff2 > 1 || c.im > 2 || halted > 1)
        return error = "the CPU chunk holds impossible values (interrupt flags, mode or HALT)", false;
    // HALT is the only part of the core's status that is kept; any other status becomes 0.
    c.status = halted ? Z80_STATUS_HALTED : 0;
    return true;
}

bool read_io(Reader& r, Snapshot& s, std::string& error)
{
    // The size is the only test here: the latch, the bank register and the matrix rows are taken
    // over as the bytes they are.
    if (r.left() != io_chunk_size) return error = wrong_size("IO", r.left(), io_chunk_size), false;
    s.output_latch = r.u8();
    s.video_bank = r.u8();
    r.bytes(s.key_matrix, sizeof s.key_matrix);
    r.bytes(s.vkey_matrix, sizeof s.vkey_matrix);
    return true;
}

bool read_clock(Reader& r, Snapshot& s, std::string& error)
{
    if (r.left() != clock_chunk_size) return error = wrong_size("CLK", r.left(), clock_chunk_size), false;
    s.clock.ticks = r.u64();
    s.clock.slice_cycles = r.u32();
    const bool open_ok = flag(r.u8(), s.clock.skip_open);
    s.clock.skip_uncounted = r.u64();
    // The uncounted cycles must be below the skip limit, while a slice may be exactly two frames
    // long.
    if (!open_ok || s.clock.skip_uncounted >= vz_skip_limit_cycles || s.clock.slice_cycles > 2 * vz_frame_cycles)
        return error = "the CLK chunk holds impossible values", false;
    return true;
}

bool read_typing(Reader& r, Snapshot& s, std::string& error)
{
    TypingState& t = s.typing;
    t.keydown = r.u8();
    // The signed fields travel as unsigned words. A value of 0x80000000 or more turns negative
    // here, and the range check at the end refuses it.
    t.held = static_cast<int32_t>(r.u32());
    t.scans = static_cast<int32_t>(r.u32());
    const bool waiting_ok = flag(r.u8(), t.load_waiting);
    t.load_waited = r.u32();
    const bool reset_ok = flag(r.u8(), t.load_reset);
    const uint32_t pos = r.u32();
    const uint32_t len = r.u32();
    if (r.short_read()) return error = wrong_size("TYPE", typing_fixed_size - 1, typing_fixed_size), false;
    // The text must fill the rest of the chunk exactly. As len then equals bytes that are really
    // present, a made-up length cannot cause a large allocation below.
    if (r.left() != len) return error = wrong_size("TYPE", typing_fixed_size + r.left(), typing_fixed_size + len), false;
    // Equal is refused too: the engine's buffer needs one more byte for the terminator.
    if (len >= vz_vkey_text_size) return error = "the TYPE chunk's text is longer than the typing engine holds", false;
    s.vkey_text.resize(len);
    r.bytes(s.vkey_text.data(), len);
    s.vkey_text_pos = static_cast<int32_t>(pos);
    // The position must name a character of the text: with five characters 0 to 4 pass and 5 does
    // not. An empty text allows only 0.
    const bool fits = len == 0 ? pos == 0 : pos < len;
    if (t.keydown > 1 || t.held < 0 || t.held > vkey_line_hold_slices || t.scans < 0 || t.scans > t.held ||
        !waiting_ok || !reset_ok || t.load_waited > load_prompt_limit_slices || !fits)
        return error = "the TYPE chunk holds impossible values", false;
    return true;
}

bool read_tape(Reader& r, Snapshot& s, std::string& error)
{
    s.tape_start_tick = r.u64();
    s.tape_progress = r.u8();
    const uint8_t flags = r.u8();
    s.tape_file = r.text();
    s.tape_heard_end = flags & tape_heard_end;
    s.tape_recorded = flags & tape_recorded;
    s.tape_header_known = flags & tape_header_known;
    s.tape_present = flags & tape_present;
    const auto too_short = [&] { return error = "the TAPE chunk is too short", false; };
    const auto impossible = [&] { return error = "the TAPE chunk holds impossible values", false; };
    if (r.short_read()) return too_short();
    // Both tests come before the optional part, since the flags decide which fields follow.
    if (s.tape_progress > 100 || (flags & ~0x0F) != 0) return impossible();
    if (s.tape_present) {
        s.tape_name_len = r.u8();
        s.tape_data_len = static_cast<int32_t>(r.u32());
        if (r.short_read()) return too_short();
        // The synthesised stream is in the chunk only when the header is known. A recording
        // without a known header goes straight on to its rate and sample count.
        if (s.tape_header_known) {
            if (s.tape_name_len < 1 || s.tape_name_len > static_cast<int32_t>(vz_name_max) || s.tape_data_len < 2 ||
                s.tape_data_len > 0x10001)
                return impossible();
            // The same sum as in snapshot_write; the file does not store the stream's length, so
            // the two must agree.
            const size_t stream = stream_fixed_size + static_cast<size_t>(s.tape_name_len) + static_cast<size_t>(s.tape_data_len);
            // snapshot_apply copies the stream without a length check of its own, so this limit
            // has to hold here.
            if (stream > cas_stream_max) return impossible();
            s.tape_stream.resize(stream);
            if (!r.bytes(s.tape_stream.data(), stream)) return too_short();
        } else if (!s.tape_recorded) {
            return impossible(); // a synthesised tape always has its header
        }
        if (s.tape_recorded) {
            TapeLevels& rec = s.recording;
            rec.rate = r.u32();
            rec.samples = r.u64();
            s.tape_heard_from = r.u64();
            if (r.short_read()) return too_short();
            // The sample count is limited before it is used for a size, which keeps the rounding
            // below from wrapping. heard_from may equal the count, meaning the end of the
            // recording.
            if (rec.rate == 0 || rec.rate > recording_max_rate || rec.samples == 0 || rec.samples > longest_recording ||
                s.tape_heard_from > rec.samples)
                return impossible();
            // One bit per sample, rounded up to whole bytes: 8 samples take 1 byte, 9 take 2. The
            // bytes are known to be present before the vector grows to hold them.
            const size_t bytes = static_cast<size_t>((rec.samples + 7) / 8);
            if (r.left() < bytes) return too_short();
            rec.bits.resize(bytes);
            r.bytes(rec.bits.data(), bytes);
        }
    }
    if (r.left() != 0) return error = "the TAPE chunk is too long", false;
    return true;
}

// A memory chunk is exactly the machine's memory of its kind.
bool read_memory(Reader& r, const char* chunk, uint8_t* dest, size_t size, const char* kind, std::string& error)
{
    // After this test the copy below cannot run short, so its result needs no look.
    if (r.left() != size)
        return error = std::string("the ") + chunk + " chunk holds " + with_commas(r.left()) + " bytes; the machine has " +
                       with_commas(size) + " bytes of " + kind,
               false;
    r.bytes(dest, size);
    return true;
}

bool read_ram(Reader& r, Snapshot& s, std::string& error)
{
    return read_memory(r, "RAM", s.ram, sizeof s.ram, "RAM", error);
}

bool read_video_ram(Reader& r, Snapshot& s, std::string& error)
{
    return read_memory(r, "VRAM", s.video_ram, sizeof s.video_ram, "video memory", error);
}

bool read_pen(Reader& r, Snapshot& s, std::string& error)
{
    if (r.left() != 1) return error = wrong_size("PEN", r.left(), 1), false;
    // The chunk is written only while the button is held, so 1 is its one legal value. Button up
    // is told by the chunk's absence, for which snapshot_read clears the field first.
    if (r.u8() != 1) return error = "the PEN chunk holds an impossible value", false;
    s.light_pen_button = true;
    return true;
}

bool read_expansions(Reader& r, Snapshot& s, std::string& error)
{
    const size_t count = r.u8();
    if (r.short_read()) return error = "the EXP chunk is empty", false;
    // The count byte is already consumed, so it is added back for the message. Two expansions make
    // a chunk of 1 + 2 * 36 = 73 bytes.
    if (r.left() != count * expansion_entry_size)
        return error = wrong_size("EXP", r.left() + 1, 1 + count * expansion_entry_size), false;
    if (count > vz_expansion_slots) return error = "the EXP chunk lists more expansions than the machine has slots", false;
    s.expansions.resize(count);
    for (Snapshot::Expansion& e : s.expansions) {
        r.bytes(e.tag, sizeof e.tag);
        r.bytes(e.rom.data(), e.rom.size());
    }
    // State chunks are found by tag, so two entries with the same tag could not be told apart.
    for (size_t i = 0; i < count; ++i)
        for (size_t j = 0; j < i; ++j)
            if (std::memcmp(s.expansions[i].tag, s.expansions[j].tag, 4) == 0)
                return error = "the EXP chunk lists the " + tag_name(reinterpret_cast<const uint8_t*>(s.expansions[i].tag)) +
                               " expansion twice",
                       false;
    return true;
}

// The chunks of this version, each once, and how each is read.
struct ChunkReader {
    // A reference to the tag constant, which keeps its array type.
    const Tag& tag;
    bool (*read)(Reader&, Snapshot&, std::string&);
    // False for the chunks that snapshot_write leaves out when there is nothing to say; their
    // absence is then no error.
    bool needed;
};
// The position in this table is also the index into the seen flags of snapshot_read. A tag listed
// here is claimed by its reader, so an expansion's tag must differ from all of them.
const ChunkReader chunk_readers[] = {
    {tag_rom, read_rom, true},        {tag_cpu, read_cpu, true},     {tag_ram, read_ram, true},
    {tag_vram, read_video_ram, true}, {tag_io, read_io, true},       {tag_clock, read_clock, true},
    {tag_typing, read_typing, true},  {tag_tape, read_tape, true},   {tag_pen, read_pen, false},
    {tag_expansions, read_expansions, false},
};

// Each expansion the EXP chunk lists takes its chunk from those not known.
bool find_expansion_chunks(Snapshot& s, std::string& error)
{
    // Runs once the whole file has been walked, as the EXP chunk and the device chunks may come in
    // any order. What stays in s.unknown afterwards belongs to no listed expansion and does not
    // make the read fail.
    for (Snapshot::Expansion& e : s.expansions) {
        const std::string name = tag_name(reinterpret_cast<const uint8_t*>(e.tag));
        const auto same = [&](const Snapshot::Chunk& c) { return std::memcmp(c.tag, e.tag, 4) == 0; };
        const auto it = std::find_if(s.unknown.begin(), s.unknown.end(), same);
        if (it == s.unknown.end())
            return error = "it has no " + name + " chunk for the expansion its EXP chunk lists", false;
        if (std::count_if(s.unknown.begin(), s.unknown.end(), same) > 1)
            return error = "the " + name + " chunk appears twice", false;
        // Moved rather than copied, since the emptied chunk is erased next.
        e.state = std::move(it->bytes);
        s.unknown.erase(it);
    }
    return true;
}

// What the chunks say together: a tape in play needs its tape, and cannot
// have started after the clock.
bool check_whole(const Snapshot& s, std::string& error)
{
    if ((s.tape_start_tick != 0 || s.typing.load_waiting) && !s.tape_present)
        return error = "a tape is in play but the snapshot does not hold it", false;
    if (s.tape_start_tick > s.clock.ticks) return error = "the tape started after the machine's clock", false;
    return true;
}

// The digest of an expansion's ROM as it lies in the cartridge area; zeros
// for a device without one.
Sha256Digest expansion_rom_digest(const VzMachine& m, const VzExpansionKind& k)
{
    const VzRomRange rom = vz_expansion_rom_range(k);
    if (rom.empty()) return Sha256Digest{};
    // Taken from the machine's memory, where power-on put the ROM. The snapshot carries this
    // digest and not the ROM itself, so the machine that restores it must already have the same
    // one fitted.
    return sha256(m.board.memory + rom.from, rom.to - rom.from);
}

} // namespace

SnapshotRom snapshot_rom(const uint8_t* image, bool built_in, const std::string& name)
{
    // Hashes exactly vz_rom_size bytes, so the image must hold at least that many. The digest
    // identifies the ROM; the name and the built-in mark serve the messages of
    // snapshot_choose_rom.
    return SnapshotRom{built_in, name, sha256(image, vz_rom_size)};
}

std::vector<uint8_t> snapshot_write(const VzMachine& vm, const SnapshotRom& rom, const std::string& tape_file)
{
    const VzContext& m = vm.board;
    const VzTape& tape = vm.tape;
    Writer w;
    // The machine's chunks take about 43 KB; a tape in play adds its own.
    size_t media = 0;
    for (const VzExpansion& e : vm.expansions) {
        media += vz_expansion_state_size;
        for (const std::vector<uint8_t>& medium : e.media) media += medium.size();
    }
    // Only an estimate to spare reallocations; the vector still grows if a device saves more.
    w.out.reserve(snapshot_ram_size + sizeof m.video_ram + static_cast<size_t>(m.vkey_text_len) + 1024 + media +
                  (emu_tape_in_play(vm) ? sizeof tape.stream + tape.recording.bits.size() : 0));
    // The 16-byte header: mark at 0, version at 8, a zero word at 10 that snapshot_read does not
    // look at, and the file length at 12.
    w.bytes(snapshot_mark, sizeof snapshot_mark);
    w.u16(snapshot_format_version);
    w.u16(0);
    w.u32(0); // the length, once known

    // Within each chunk the order of the fields is the format and must match its reader above. The
    // order of the chunks themselves is free, as the reader goes by tag.
    w.begin_chunk(tag_rom);
    w.u8(rom.built_in ? 0 : 1);
    w.bytes(rom.sha256.data(), rom.sha256.size());
    w.text(rom.name);
    w.end_chunk();

    w.begin_chunk(tag_cpu);
    for (uint16_t v : m.cpu.regs.word) w.u16(v);
    for (uint16_t v : m.cpu.alt_regs) w.u16(v);
    w.u16(m.cpu.pc);
    w.u8(m.cpu.reg_i);
    w.u8(m.cpu.reg_r);
    w.u8(m.cpu.iff1);
    w.u8(m.cpu.iff2);
    w.u8(m.cpu.im);
    w.u8((m.cpu.status & Z80_STATUS_HALTED) ? 1 : 0);
    w.end_chunk();

    w.begin_chunk(tag_ram);
    // The ROM area is left out; the ROM chunk's digest stands for it, and snapshot_apply gets the
    // image from its caller.
    w.bytes(m.memory + snapshot_ram_start, snapshot_ram_size);
    w.end_chunk();

    w.begin_chunk(tag_vram);
    w.bytes(m.video_ram, sizeof m.video_ram);
    w.end_chunk();

    w.begin_chunk(tag_io);
    w.u8(m.output_latch);
    w.u8(m.video_bank);
    w.bytes(m.key_matrix, sizeof m.key_matrix);
    w.bytes(m.vkey_matrix, sizeof m.vkey_matrix);
    w.end_chunk();

    w.begin_chunk(tag_clock);
    w.u64(vm.clock.ticks);
    w.u32(vm.clock.slice_cycles);
    w.u8(vm.clock.skip_open ? 1 : 0);
    w.u64(vm.clock.skip_uncounted);
    w.end_chunk();

    const TypingState& t = vm.typing;
    w.begin_chunk(tag_typing);
    w.u8(static_cast<uint8_t>(t.keydown));
    w.u32(static_cast<uint32_t>(t.held));
    w.u32(static_cast<uint32_t>(t.scans));
    w.u8(t.load_waiting ? 1 : 0);
    w.u32(t.load_waited);
    w.u8(t.load_reset ? 1 : 0);
    w.u32(static_cast<uint32_t>(m.vkey_text_pos));
    w.u32(static_cast<uint32_t>(m.vkey_text_len));
    // Without the terminator, which snapshot_apply restores by clearing the buffer first.
    w.bytes(m.vkey_text, static_cast<size_t>(m.vkey_text_len));
    w.end_chunk();

    // Asked once and used for both the flags and the fields after them, so that the two cannot
    // disagree.
    const bool present = emu_tape_in_play(vm);
    w.begin_chunk(tag_tape);
    w.u64(tape.start_tick);
    w.u8(static_cast<uint8_t>(tape.progress));
    // What kind of tape it is matters only while it is in play.
    uint8_t flags = tape.heard_end ? tape_heard_end : 0;
    if (present)
        flags |= tape_present | (tape.recorded ? tape_recorded : 0) | (tape.header_known ? tape_header_known : 0);
    w.u8(flags);
    w.text(tape_file);
    if (present) {
        w.u8(static_cast<uint8_t>(tape.name_len));
        w.u32(static_cast<uint32_t>(tape.data_len));
        if (tape.header_known)
            w.bytes(tape.stream,
                    stream_fixed_size + static_cast<size_t>(tape.name_len) + static_cast<size_t>(tape.data_len));
        if (tape.recorded) {
            const TapeLevels& rec = tape.recording;
            w.u32(rec.rate);
            w.u64(rec.samples);
            w.u64(tape.heard_from);
            // Whole bytes for the samples made so far; the vector must hold at least that many.
            w.bytes(rec.bits.data(), static_cast<size_t>((rec.samples + 7) / 8));
        }
    }
    w.end_chunk();

    if (vm.light_pen_button) {
        w.begin_chunk(tag_pen);
        w.u8(1);
        w.end_chunk();
    }

    // The expansions, when any are fitted: what they are, then each one's state.
    size_t fitted = 0;
    for (const VzExpansion& e : vm.expansions) fitted += e.kind != nullptr;
    if (fitted != 0) {
        // Written in slot order, which matters: snapshot_apply walks its own slots and this list
        // side by side.
        w.begin_chunk(tag_expansions);
        w.u8(static_cast<uint8_t>(fitted));
        for (const VzExpansion& e : vm.expansions) {
            if (!e.kind) continue;
            w.bytes(e.kind->tag, 4);
            const Sha256Digest digest = expansion_rom_digest(vm, *e.kind);
            w.bytes(digest.data(), digest.size());
        }
        w.end_chunk();
        for (const VzExpansion& e : vm.expansions) {
            if (!e.kind) continue;
            // The chunk is written even for a device with no save function, empty then, because
            // find_expansion_chunks insists on one for each listed tag.
            w.begin_chunk(e.kind->tag);
            // The device appends straight to the output, and end_chunk counts whatever it added.
            if (e.kind->save) e.kind->save(e, w.out);
            w.end_chunk();
        }
    }

    // The total includes the four CRC bytes still to come. It is patched in before the CRC is
    // computed, so the CRC covers the length as well.
    const uint32_t total = static_cast<uint32_t>(w.out.size() + crc_size);
    for (int i = 0; i < 4; ++i) w.out[12 + i] = static_cast<uint8_t>(total >> (8 * i));
    w.u32(crc32(w.out.data(), w.out.size()));
    // out is a member of w and not a local variable itself, so without the move it would be
    // copied.
    return std::move(w.out);
}

bool snapshot_read(const uint8_t* data, size_t size, Snapshot& s, std::string& error)
{
    // A file shorter than the mark can still be told apart: five bytes that match the mark's start
    // are a snapshot cut short, anything else is not a snapshot. An empty file counts as the
    // latter.
    if (size < sizeof snapshot_mark) {
        if (size > 0 && std::memcmp(data, snapshot_mark, size) == 0)
            return error = "cut short: " + std::to_string(size) + " bytes, less than a snapshot's header", false;
        return error = "not a Tallix snapshot (it does not start with a snapshot's mark)", false;
    }
    if (std::memcmp(data, snapshot_mark, sizeof snapshot_mark) != 0)
        return error = "not a Tallix snapshot (it does not start with a snapshot's mark)", false;
    // From here on the header and the CRC, 20 bytes together, are known to be there, so the fixed
    // offsets below stay inside the data.
    if (size < header_size + crc_size)
        return error = "cut short: " + std::to_string(size) + " bytes, less than a snapshot's header", false;
    // The version is judged before length and CRC, so a file from a newer format is reported as
    // such and not as damaged.
    const unsigned version = data[8] | data[9] << 8;
    if (version > snapshot_format_version)
        return error = "made by a newer Tallix (snapshot format " + std::to_string(version) +
                       "; this one reads format " + std::to_string(snapshot_format_version) + ")",
               false;
    if (version == 0) return error = "not a Tallix snapshot (format version 0)", false;
    const uint32_t length = le32(data + 12);
    if (size < length)
        return error = "cut short: " + with_commas(size) + " of its " + with_commas(length) + " bytes", false;
    if (size > length)
        return error = with_commas(size - length) + " bytes longer than it says it is (" + with_commas(length) + ")",
               false;
    // Size and stated length are equal by now, so the last four bytes are the CRC of all that
    // precede them.
    const uint32_t stored = le32(data + size - crc_size);
    const uint32_t computed = crc32(data, size - crc_size);
    if (stored != computed) {
        char text[96];
        std::snprintf(text, sizeof text, "damaged: its CRC-32 is %08x, it should be %08x", stored, computed);
        return error = text, false;
    }

    // The chunks, each known one once; unknown ones are kept aside.
    s.expansions.clear();
    s.unknown.clear();
    s.light_pen_button = false;
    bool seen[std::size(chunk_readers)] = {};
    size_t at = header_size;
    const size_t end = size - crc_size;
    while (at < end) {
        if (end - at < chunk_header_size)
            return error = "a chunk's header at byte " + with_commas(at) + " is cut off by the end", false;
        const uint8_t* tag = data + at;
        const uint32_t n = le32(data + at + 4);
        at += chunk_header_size;
        // Compared with what is left, as at + n could wrap where size_t has 32 bits.
        if (n > end - at)
            return error = "the " + tag_name(tag) + " chunk is " + with_commas(n) + " bytes, too long: only " +
                           with_commas(end - at) + " are left in the file",
                   false;
        Reader r(data + at, n);
        // Moves on by the stated length, however much the reader consumes. A chunk at byte 100
        // with n = 1 has its header at 100-107 and its byte at 108, and the next chunk starts at
        // 109.
        at += n;
        size_t which = 0;
        while (which < std::size(chunk_readers) && std::memcmp(tag, chunk_readers[which].tag, 4) != 0) ++which;
        if (which == std::size(chunk_readers)) {
            // Perhaps an expansion's; otherwise one a later version added.
            Snapshot::Chunk& c = s.unknown.emplace_back();
            std::memcpy(c.tag, tag, 4);
            // at already points past the chunk, so its bytes lie between at - n and at.
            c.bytes.assign(data + at - n, data + at);
            continue;
        }
        // A second copy would overwrite fields already read and checked.
        if (seen[which]) return error = "the " + tag_name(tag) + " chunk appears twice", false;
        seen[which] = true;
        if (!chunk_readers[which].read(r, s, error)) return false;
    }
    for (size_t i = 0; i < std::size(chunk_readers); ++i)
        if (!seen[i] && chunk_readers[i].needed)
            return error = "it has no " + tag_name(reinterpret_cast<const uint8_t*>(chunk_readers[i].tag)) + " chunk",
                   false;
    // Both need all chunks: the first pairs entries with chunks, the second compares the TYPE,
    // TAPE and CLK fields, and the file may hold these in any order.
    return find_expansion_chunks(s, error) && check_whole(s, error);
}

int snapshot_choose_rom(const Snapshot& s, const SnapshotRom* have, size_t count, std::string& error)
{
    // The digest alone decides, so a renamed ROM file still matches. Returns the first match's
    // index in have, or -1 with the message set.
    for (size_t i = 0; i < count; ++i)
        if (have[i].sha256 == s.rom.sha256) return static_cast<int>(i);
    if (s.rom.built_in) {
        // The same name with another digest means that the ROM's contents changed between builds,
        // which deserves its own message.
        for (size_t i = 0; i < count; ++i)
            if (have[i].built_in && have[i].name == s.rom.name) {
                error = "taken with another build of " + s.rom.name + ", whose ROM differs from this program's";
                return -1;
            }
        error = "taken with " + s.rom.name + ", which this program does not have";
        return -1;
    }
    // A user's ROM, by its file's name and the start of its digest.
    char digest[16];
    // Six bytes make twelve hex digits and a terminator, 13 of the 16 characters.
    std::snprintf(digest, sizeof digest, "%02x%02x%02x%02x%02x%02x", s.rom.sha256[0], s.rom.sha256[1], s.rom.sha256[2],
                  s.rom.sha256[3], s.rom.sha256[4], s.rom.sha256[5]);
    error = "taken with the ROM file " + (s.rom.name.empty() ? std::string("(no name)") : s.rom.name) +
            " (SHA-256 " + digest + "...): start Tallix with that ROM (--rom FILE)";
    return -1;
}

bool snapshot_apply(VzMachine& vm, const Snapshot& s, const uint8_t* rom_image, const CommandPrompt& prompt,
                    std::string& error)
{
    // The expansions first, each restored into a copy of its slot: nothing
    // changes unless all of them can be.
    VzExpansion restored[vz_expansion_slots];
    // The next entry of the snapshot's list to be matched. It advances only on a match, so the
    // entries must come in the order of the slots.
    size_t listed = 0;
    for (size_t slot = 0; slot < vz_expansion_slots; ++slot) {
        restored[slot] = vm.expansions[slot];
        if (!vm.expansions[slot].kind) continue;
        const VzExpansionKind& k = *vm.expansions[slot].kind;
        // If the slots hold an optional A and then B, and the snapshot lists only B, slot 0
        // differs and starts fresh, slot 1 takes entry 0, and listed ends at 1, the list's size.
        if (listed == s.expansions.size() || std::memcmp(s.expansions[listed].tag, k.tag, 4) != 0) {
            if (!k.optional_in_snapshots)
                return error = std::string("taken without the ") + k.name + " this machine has fitted", false;
            // The machine the snapshot was taken on had no such device: it
            // stands as power-on leaves it, with nothing in it.
            VzExpansion& fresh = restored[slot];
            std::memset(fresh.state, 0, sizeof fresh.state);
            for (std::vector<uint8_t>& medium : fresh.media) medium = {};
            if (k.reset) k.reset(fresh);
            continue;
        }
        const Snapshot::Expansion& e = s.expansions[listed++];
        if (e.rom != expansion_rom_digest(vm, k))
            return error = std::string("taken with another ROM in the ") + k.name + " than this machine's", false;
        std::string why;
        // restore works on the copy, so a failure here, even after earlier slots succeeded, leaves
        // the machine as it was.
        if (k.restore && !k.restore(restored[slot], e.state.data(), e.state.size(), why))
            return error = "the " + tag_name(reinterpret_cast<const uint8_t*>(k.tag)) + " chunk: " + why, false;
    }
    // An entry left over matched no slot: its device is not fitted here, or stands in another
    // order.
    if (listed != s.expansions.size())
        return error = "taken with an expansion this machine does not have fitted (" +
                       tag_name(reinterpret_cast<const uint8_t*>(s.expansions[listed].tag)) + ")",
               false;
    // The point of no return: nothing from here on reports failure, so any new check belongs
    // above.
    for (size_t slot = 0; slot < vz_expansion_slots; ++slot) vm.expansions[slot] = std::move(restored[slot]);

    VzContext& m = vm.board;
    // The image is not compared with the snapshot's digest here; the caller passes the one
    // snapshot_choose_rom picked. The cartridge area and the font are not restored and stay as
    // this machine has them.
    std::memcpy(m.memory, rom_image, vz_rom_size);
    std::memcpy(m.memory + snapshot_ram_start, s.ram, snapshot_ram_size);
    std::memcpy(m.video_ram, s.video_ram, sizeof m.video_ram);
    m.output_latch = s.output_latch;
    m.video_bank = s.video_bank;
    std::memcpy(m.key_matrix, s.key_matrix, sizeof m.key_matrix);
    std::memcpy(m.vkey_matrix, s.vkey_matrix, sizeof m.vkey_matrix);
    vm.prompt = prompt;
    vm.light_pen_button = s.light_pen_button;

    // The registers; the core's register views stay as they are.
    m.cpu.status = s.cpu.status;
    // Copied field by field because z80emu keeps tables of pointers into its own Z80State.
    // Assigning the whole struct would leave this processor working on the registers inside s.
    std::memcpy(&m.cpu.regs, &s.cpu.regs, sizeof m.cpu.regs);
    std::memcpy(m.cpu.alt_regs, s.cpu.alt_regs, sizeof m.cpu.alt_regs);
    m.cpu.pc = s.cpu.pc;
    m.cpu.reg_r = s.cpu.reg_r;
    m.cpu.reg_i = s.cpu.reg_i;
    m.cpu.iff1 = s.cpu.iff1;
    m.cpu.iff2 = s.cpu.iff2;
    m.cpu.im = s.cpu.im;

    // Has to come before the speaker is restarted at the end, which takes its starting tick from
    // here.
    vm.clock = s.clock;

    // Clearing the whole buffer supplies the terminator; read_typing has made sure that the text
    // leaves room for it.
    std::memset(m.vkey_text, 0, sizeof m.vkey_text);
    std::memcpy(m.vkey_text, s.vkey_text.data(), s.vkey_text.size());
    m.vkey_text_len = static_cast<int32_t>(s.vkey_text.size());
    m.vkey_text_pos = s.vkey_text_pos;
    vm.typing = s.typing;

    VzTape& tape = vm.tape;
    tape.start_tick = s.tape_start_tick;
    tape.progress = s.tape_progress;
    tape.heard_end = s.tape_heard_end;
    if (s.tape_present) {
        std::memset(tape.stream, 0, sizeof tape.stream);
        // Copies nothing for a recording without a known header, whose stream then stays all
        // zeros.
        std::memcpy(tape.stream, s.tape_stream.data(), s.tape_stream.size());
        tape.name_len = s.tape_name_len;
        tape.data_len = s.tape_data_len;
        tape.recorded = s.tape_recorded;
        tape.header_known = s.tape_header_known;
        tape.recording = s.recording;
        tape.heard_from = s.tape_heard_from;
    } else {
        tape.recorded = false;
        tape.header_known = false;
        // Releases any recording the machine held before the restore.
        tape.recording = TapeLevels{};
        tape.heard_from = 0;
    }

    // The speaker stands where the latch puts it; sound made from here on
    // follows the restored clock.
    speaker_place(speaker_level_of(m.output_latch));
    if (speaker_running()) speaker_start(vm.clock.ticks);
    return true;
}
