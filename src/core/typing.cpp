// The typing engine and the drop logic. The engine's timing is counted in
// processor slices (frames): the ROM scans the keyboard once per frame
// interrupt and needs a key held for several scans before it accepts it, and
// a little longer after RETURN while it works on the entered line.
#include "typing.h"

#include <cstring>
#include <utility>

#include "cas.h"
#include "frame.h"
#include "machine.h"
#include "vkey.h"
#include "vz.h"

int32_t vkey_keydown;
int32_t vkey_delay;
int32_t vkey_enter_delay;

namespace {

CommandPrompt prompt;
// A load waiting for the machine to be ready for its CLOAD, and the slices
// it has waited so far.
bool load_waiting;
uint32_t load_waited;
bool load_reset;

void type_cload_and_start_tape();

constexpr int shift_row = 2;
constexpr uint8_t shift_bit = 0x04;

// Moves past the current character; past the last one the text is done.
void advance(VzContext& m)
{
    if (m.vkey_text_pos + 1 < m.vkey_text_len) {
        ++m.vkey_text_pos;
    } else {
        m.vkey_text_len = 0;
        m.vkey_text_pos = 0;
    }
}

} // namespace

void emu_vkey_step()
{
    VzContext& m = vzcontext;
    if (load_waiting) {
        ++load_waited;
        const uint32_t limit = prompt.known ? load_prompt_limit_slices : load_boot_slices;
        if (emu_at_command_prompt() || load_waited >= limit) {
            load_waiting = false;
            type_cload_and_start_tape();
        }
        return;
    }
    if (vkey_enter_delay != 0) {
        --vkey_enter_delay;
        return;
    }
    if (vkey_delay != 0) {
        --vkey_delay;
        if (vkey_delay == 0 && vkey_keydown) vkey_keydown = emu_vkey_keyup();
        return;
    }
    if (!vkey_keydown && m.vkey_text_len > 0) {
        const bool after_newline =
            m.vkey_text_pos > 0 && m.vkey_text[m.vkey_text_pos - 1] == '\n';
        if (after_newline) {
            vkey_enter_delay = vkey_line_wait_slices;
            vkey_delay = vkey_line_hold_slices;
        } else {
            vkey_enter_delay = 0;
            vkey_delay = vkey_hold_slices;
        }
        vkey_keydown = emu_vkey_keydown();
    }
}

int emu_vkey_keydown()
{
    VzContext& m = vzcontext;
    if (m.vkey_text_len == 0) return 0;
    const uint8_t c = static_cast<uint8_t>(m.vkey_text[m.vkey_text_pos]);
    const vkeymap& k = vkey[c];
    if (k.row < 0) {
        // No key: the character takes its time with nothing pressed.
        advance(m);
        return 0;
    }
    if (k.shift) m.vkey_matrix[shift_row] |= shift_bit;
    m.vkey_matrix[k.row] |= static_cast<uint8_t>(1u << k.col);
    return 1;
}

int emu_vkey_keyup()
{
    VzContext& m = vzcontext;
    std::memset(m.vkey_matrix, 0, sizeof m.vkey_matrix);
    if (m.vkey_text_len == 0) return 0;
    advance(m);
    return 0;
}

bool emu_vkey_type(const char* text, size_t size)
{
    VzContext& m = vzcontext;
    // A load waiting to type its CLOAD would replace the text.
    if (size == 0 || size >= sizeof m.vkey_text || m.vkey_text_len != 0 || load_waiting) return false;
    std::memcpy(m.vkey_text, text, size);
    m.vkey_text[size] = 0;
    m.vkey_text_pos = 0;
    m.vkey_text_len = static_cast<int32_t>(size);
    return true;
}

bool emu_vkey_busy() { return vzcontext.vkey_text_len != 0 || vkey_keydown != 0 || load_waiting; }

void emu_vkey_cancel()
{
    VzContext& m = vzcontext;
    load_waiting = false;
    std::memset(m.vkey_matrix, 0, sizeof m.vkey_matrix);
    vkey_keydown = 0;
    vkey_delay = 0;
    vkey_enter_delay = 0;
    m.vkey_text_len = 0;
    m.vkey_text_pos = 0;
}

TypingState emu_typing_state()
{
    return TypingState{vkey_keydown, vkey_delay, vkey_enter_delay, load_waiting, load_waited, load_reset};
}

void emu_set_typing_state(const TypingState& s)
{
    vkey_keydown = s.keydown;
    vkey_delay = s.delay;
    vkey_enter_delay = s.enter_delay;
    load_waiting = s.load_waiting;
    load_waited = s.load_waited;
    load_reset = s.load_reset;
}

void emu_set_command_prompt(const CommandPrompt& p) { prompt = p; }

bool emu_at_command_prompt() { return emu_at_command_prompt(vzcontext, prompt); }

bool emu_load_reset_machine() { return load_reset; }

bool emu_load_waiting() { return load_waiting; }

bool emu_tape_in_play() { return cas_ticks != 0 || load_waiting; }

namespace {

void type_cload_and_start_tape()
{
    // Stop the typing in progress: a key of the old text still held would
    // otherwise be released later and step past the C of the new text.
    emu_vkey_cancel();
    VzContext& m = vzcontext;
    static constexpr char load_command[] = "CLOAD\n";
    std::memcpy(m.vkey_text, load_command, sizeof load_command);
    m.vkey_text_len = static_cast<int32_t>(sizeof load_command - 1);
    m.vkey_text_pos = 0;

    // cas_ticks 0 means "no tape", so a tape started before the first cycle
    // has run starts one cycle later.
    if (ticks == 0) ticks = 1;
    cas_ticks = ticks;
}

// Types CLOAD and starts the tape now, or once the machine is ready for it.
void start_load(LoadStart start)
{
    load_reset = false;
    if (start == LoadStart::now || (start == LoadStart::reset_if_busy && emu_at_command_prompt())) {
        type_cload_and_start_tape();
        return;
    }
    emu_vkey_cancel();
    cas_ticks = 0;
    if (start == LoadStart::reset_if_busy) {
        // A save interrupted by the reset must not leave the cycle-skip
        // window open.
        skip_cycles = 0;
        sys_reset();
        load_reset = true;
    }
    load_waiting = true;
    load_waited = 0;
}

} // namespace

DropResult emu_drop(const uint8_t* bytes, size_t size, LoadStart start)
{
    if (size == 0) return DropResult::empty;
    if (size > sizeof vzbuf) return DropResult::too_large;
    if (bytes != vzbuf) std::memmove(vzbuf, bytes, size);
    if (!vz_parse(vzbuf, size, vz_name, vz_type, vz_start, vz_len, vz_dat))
        return DropResult::not_a_program;
    // The tape is built before anything else changes, so a program that does
    // not fit leaves the typing and a tape in progress as they were.
    if (!cas_set_data(vz_name, vz_type, vz_start, vz_len, vz_dat)) return DropResult::tape_too_long;
    start_load(start);
    return DropResult::loaded;
}

void emu_drop_recording(TapeLevels&& levels, const TapeScan& scan, LoadStart start)
{
    cas_set_recording(std::move(levels), scan);
    start_load(start);
}

const char* emu_drop_message(DropResult r)
{
    switch (r) {
    case DropResult::loaded: return "loading: CLOAD typed, tape playing";
    case DropResult::empty: return "not loaded: the file is empty or could not be read";
    case DropResult::too_large: return "not loaded: the file is larger than any program of this machine";
    case DropResult::not_a_program: return "not loaded: not a .VZ program file (bad header or size)";
    case DropResult::tape_too_long: return "not loaded: the program is too long for a cassette";
    }
    return "not loaded";
}
