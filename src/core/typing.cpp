// The typing engine and the drop logic. The engine's timing is counted in
// processor slices (frames): the ROM scans the keyboard once per frame
// interrupt and needs a key held for two scans before it accepts it, keeps
// only the last key, and forgets a key let go while it worked on the line
// that RETURN entered. So each key is held until the machine has had it in
// enough scans, and the first key of a line until BASIC waits for keys again.
#include "typing.h"

#include <cstring>
#include <utility>

#include "cas.h"
#include "frame.h"
#include "vkey.h"
#include "vz.h"
#include "vz_machine.h"

namespace {

void type_cload_and_start_tape(VzMachine& m);

constexpr int shift_row = 2;
constexpr uint8_t shift_bit = 0x04;

// Moves past the current character; past the last one the text is done.
void advance(VzContext& b)
{
    if (b.vkey_text_pos + 1 < b.vkey_text_len) {
        ++b.vkey_text_pos;
    } else {
        b.vkey_text_len = 0;
        b.vkey_text_pos = 0;
    }
}

// Presses the key of the current character (SHIFT too when needed). Returns 1
// when a key went down, 0 when the character has no key and was skipped.
int key_down(VzContext& b)
{
    if (b.vkey_text_len == 0) return 0;
    const uint8_t c = static_cast<uint8_t>(b.vkey_text[b.vkey_text_pos]);
    const vkeymap& k = vkey[c];
    if (k.row < 0) {
        // No key: the character takes its time with nothing pressed.
        advance(b);
        return 0;
    }
    if (k.shift) b.vkey_matrix[shift_row] |= shift_bit;
    b.vkey_matrix[k.row] |= static_cast<uint8_t>(1u << k.col);
    return 1;
}

// Releases every engine key and moves to the next character. Returns 0.
int key_up(VzContext& b)
{
    std::memset(b.vkey_matrix, 0, sizeof b.vkey_matrix);
    if (b.vkey_text_len == 0) return 0;
    advance(b);
    return 0;
}

} // namespace

namespace {

// Whether the key held now may go up: held as long as a person holds one and
// read by the machine in enough slices, the first key of a line also until
// BASIC waits for a key again; or held as long as it may be in any case.
bool may_let_go(const VzMachine& m)
{
    const VzContext& b = m.board;
    const TypingState& t = m.typing;
    const bool line_start = b.vkey_text_pos > 0 && b.vkey_text[b.vkey_text_pos - 1] == '\n';
    if (t.held >= (line_start ? vkey_line_hold_slices : vkey_hold_limit_slices)) return true;
    if (t.held < vkey_hold_slices || t.scans < vkey_hold_scans) return false;
    return !line_start || emu_waiting_for_key(b, m.prompt);
}

} // namespace

void emu_vkey_step(VzMachine& m)
{
    VzContext& b = m.board;
    TypingState& t = m.typing;
    if (t.load_waiting) {
        ++t.load_waited;
        const uint32_t limit = m.prompt.known ? load_prompt_limit_slices : load_boot_slices;
        if (emu_at_command_prompt(m) || t.load_waited >= limit) {
            t.load_waiting = false;
            type_cload_and_start_tape(m);
        }
        return;
    }
    if (t.keydown) {
        ++t.held;
        if (t.scanned) ++t.scans;
        t.scanned = false;
        if (may_let_go(m)) t.keydown = key_up(b);
        return;
    }
    if (b.vkey_text_len > 0) {
        // A slice with no key down lies between two keys, so that the same
        // key twice is two presses.
        t.held = 0;
        t.scans = 0;
        t.scanned = false;
        t.keydown = key_down(b);
    }
}

bool emu_vkey_type(VzMachine& m, const char* text, size_t size)
{
    VzContext& b = m.board;
    // A load waiting to type its CLOAD would replace the text.
    if (size == 0 || size >= sizeof b.vkey_text || b.vkey_text_len != 0 || m.typing.load_waiting) return false;
    std::memcpy(b.vkey_text, text, size);
    b.vkey_text[size] = 0;
    b.vkey_text_pos = 0;
    b.vkey_text_len = static_cast<int32_t>(size);
    return true;
}

bool emu_vkey_busy(const VzMachine& m)
{
    return m.board.vkey_text_len != 0 || m.typing.keydown != 0 || m.typing.load_waiting;
}

void emu_vkey_cancel(VzMachine& m)
{
    VzContext& b = m.board;
    TypingState& t = m.typing;
    t.load_waiting = false;
    std::memset(b.vkey_matrix, 0, sizeof b.vkey_matrix);
    t.keydown = 0;
    t.held = 0;
    t.scans = 0;
    t.scanned = false;
    b.vkey_text_len = 0;
    b.vkey_text_pos = 0;
}

bool emu_at_command_prompt(const VzMachine& m) { return emu_at_command_prompt(m.board, m.prompt); }

bool emu_load_reset_machine(const VzMachine& m) { return m.typing.load_reset; }

bool emu_load_waiting(const VzMachine& m) { return m.typing.load_waiting; }

bool emu_tape_in_play(const VzMachine& m) { return m.tape.start_tick != 0 || m.typing.load_waiting; }

namespace {

void type_cload_and_start_tape(VzMachine& m)
{
    // Stop the typing in progress: a key of the old text still held would
    // otherwise be released later and step past the C of the new text.
    emu_vkey_cancel(m);
    VzContext& b = m.board;
    static constexpr char load_command[] = "CLOAD\n";
    std::memcpy(b.vkey_text, load_command, sizeof load_command);
    b.vkey_text_len = static_cast<int32_t>(sizeof load_command - 1);
    b.vkey_text_pos = 0;

    // A start_tick of 0 means "no tape", so a tape started before the first
    // cycle has run starts one cycle later.
    if (m.clock.ticks == 0) m.clock.ticks = 1;
    m.tape.start_tick = m.clock.ticks;
}

// Types CLOAD and starts the tape now, or once the machine is ready for it.
void start_load(VzMachine& m, LoadStart start)
{
    m.typing.load_reset = false;
    if (start == LoadStart::now || (start == LoadStart::reset_if_busy && emu_at_command_prompt(m))) {
        type_cload_and_start_tape(m);
        return;
    }
    emu_vkey_cancel(m);
    m.tape.start_tick = 0;
    if (start == LoadStart::reset_if_busy) {
        vz_reset(m);
        m.typing.load_reset = true;
    }
    m.typing.load_waiting = true;
    m.typing.load_waited = 0;
}

} // namespace

namespace {

// What a drop makes of the bytes, and the program they hold when it loads them.
DropResult parse_drop(const uint8_t* bytes, size_t size, VzProgram& p)
{
    if (size == 0) return DropResult::empty;
    if (size > vz_file_max) return DropResult::too_large;
    if (!vz_parse_program(bytes, size, p)) return DropResult::not_a_program;
    if (cas_stream_size(p.name, p.len) > cas_stream_max) return DropResult::tape_too_long;
    return DropResult::loaded;
}

} // namespace

DropResult emu_drop_check(const uint8_t* bytes, size_t size)
{
    VzProgram p;
    return parse_drop(bytes, size, p);
}

DropResult emu_drop(VzMachine& m, const uint8_t* bytes, size_t size, LoadStart start)
{
    VzProgram p;
    if (const DropResult r = parse_drop(bytes, size, p); r != DropResult::loaded) return r;
    // The tape is built before anything else changes, so a program that does
    // not fit leaves the typing and a tape in progress as they were.
    if (!cas_set_data(m.tape, p.name, p.type, p.start, p.len, p.data)) return DropResult::tape_too_long;
    start_load(m, start);
    return DropResult::loaded;
}

DropResult emu_play_tape(VzMachine& m, const uint8_t* bytes, size_t size, const char* tape_name)
{
    VzProgram p;
    if (const DropResult r = parse_drop(bytes, size, p); r != DropResult::loaded) return r;
    char name[cas_name_max + 1] = {};
    const char* own = tape_name ? tape_name : p.name;
    for (size_t i = 0; i < cas_name_max && own[i]; ++i) name[i] = own[i];
    if (!cas_set_data(m.tape, name, p.type, p.start, p.len, p.data)) return DropResult::tape_too_long;
    // A start_tick of 0 means "no tape" (as for a drop).
    if (m.clock.ticks == 0) m.clock.ticks = 1;
    m.tape.start_tick = m.clock.ticks;
    return DropResult::loaded;
}

bool emu_tape_wanted(const VzMachine& m, char* name)
{
    name[0] = 0;
    if (emu_tape_in_play(m) || !emu_at_tape_hunt(m.board, m.prompt.tape)) return false;
    // The loader compares the name up to its terminator with the tape's.
    size_t length = m.board.memory[vzaddr::tape_name_len];
    if (length > cas_name_max) length = cas_name_max;
    size_t i = 0;
    for (; i < length && m.board.memory[vzaddr::tape_name + i] != 0; ++i)
        name[i] = static_cast<char>(m.board.memory[vzaddr::tape_name + i]);
    name[i] = 0;
    return true;
}

void emu_drop_recording(VzMachine& m, TapeLevels&& levels, const TapeScan& scan, LoadStart start)
{
    cas_set_recording(m.tape, std::move(levels), scan);
    start_load(m, start);
}

