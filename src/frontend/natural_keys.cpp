// Natural typing. A host key press arrives twice: as a key event (its place
// and modifiers) and, for keys that produce a character, as text. Text is
// typed as the machine's key for the character; the key event alone decides
// RETURN, Backspace and the Ctrl combinations, which produce no text. Each
// becomes one entry of a queue that is typed key after key in the machine's
// own time, so fast typing with overlapping keys reaches the machine as
// separate key presses, in order.
#include "natural_keys.h"

#include <SDL_keyboard.h>

#include <cstdio>
#include <utility>

#include "key_map.h"
#include "vkey.h"
#include "wchar2char.h"

namespace {

// The machine's SHIFT and CTRL keys in its matrix.
constexpr int shift_row = 2;
constexpr uint8_t shift_bit = 0x04;
constexpr int ctrl_row = 1;
constexpr uint8_t ctrl_bit = 0x04;

bool is_modifier(SDL_Scancode s)
{
    return (s >= SDL_SCANCODE_LCTRL && s <= SDL_SCANCODE_RGUI) || s == SDL_SCANCODE_MODE;
}

// Escape (BREAK), the arrow keys and Tab (the first joystick) and the second
// joystick's keys keep their place in the host's rows of the matrix. The key
// beside RETURN types its character instead.
bool left_to_key_map(SDL_Scancode s)
{
    int row, col;
    return key_map(s, row, col) && row >= 8 && s != SDL_SCANCODE_BACKSPACE && s != SDL_SCANCODE_DELETE &&
           s != SDL_SCANCODE_INSERT && s != SDL_SCANCODE_NONUSHASH && s != SDL_SCANCODE_BACKSLASH;
}

// Puts the machine key of an unshifted character of the table into `rows`.
void put_key(uint8_t* rows, char c)
{
    const vkeymap& k = vkey[static_cast<uint8_t>(c)];
    rows[k.row] |= static_cast<uint8_t>(1u << k.col);
}

// The next code point of UTF-8 text, advancing `p`; a malformed byte counts
// as one character of its own (U+FFFD).
uint32_t next_code_point(const unsigned char*& p)
{
    const unsigned char b = *p++;
    if (b < 0x80) return b;
    int more;
    uint32_t cp;
    if (b >= 0xC2 && b <= 0xDF) more = 1, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) more = 2, cp = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4) more = 3, cp = b & 0x07;
    else return 0xFFFD;
    const unsigned char* q = p;
    for (int i = 0; i < more; ++i, ++q) {
        if ((*q & 0xC0) != 0x80) return 0xFFFD;
        cp = cp << 6 | (*q & 0x3F);
    }
    p = q;
    return cp;
}

} // namespace

NaturalKeys::NaturalKeys(std::function<void(const std::string&)> report) : report_(std::move(report)) {}

bool NaturalKeys::takes(SDL_Scancode s)
{
    int row, col;
    if (s == SDL_SCANCODE_KP_ENTER) return true;
    if (!key_map(s, row, col)) return false;
    return !left_to_key_map(s);
}

void NaturalKeys::key_down(const SDL_Keysym& k, bool repeat)
{
    const SDL_Scancode s = k.scancode;
    if (s < 0 || s >= SDL_NUM_SCANCODES || is_modifier(s)) return;
    if (left_to_key_map(s)) {
        // A joystick key of the keypad also produces a digit: not typed.
        swallow_text_ = true;
        last_down_ = SDL_SCANCODE_UNKNOWN;
        return;
    }
    // The host repeats a held key by itself, text and all; the machine is
    // left to repeat it in its own way.
    swallow_text_ = true;
    last_down_ = SDL_SCANCODE_UNKNOWN;
    if (repeat) return;
    down_.set(s);

    Action a;
    a.source = s;
    a.host_holds = true;
    const bool shift = k.mod & KMOD_SHIFT;
    // AltGr is Ctrl+Alt on some systems: a character key, not a Ctrl one.
    const bool ctrl = (k.mod & KMOD_CTRL) && !(k.mod & (KMOD_ALT | KMOD_MODE));
    if (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) {
        put_key(a.rows, '\n');
        a.line_end = true;
    } else if (s == SDL_SCANCODE_BACKSPACE || s == SDL_SCANCODE_DELETE) {
        // Rub out is CTRL+M on the machine.
        a.rows[ctrl_row] |= ctrl_bit;
        put_key(a.rows, 'M');
    } else if (s == SDL_SCANCODE_INSERT) {
        // Insert is CTRL+L.
        a.rows[ctrl_row] |= ctrl_bit;
        put_key(a.rows, 'L');
    } else if (ctrl) {
        // Ctrl with a key gives the machine's keywords and cursor keys:
        // letters as the host layout labels them, other keys by place.
        int row, col;
        if (k.sym >= SDLK_a && k.sym <= SDLK_z) {
            put_key(a.rows, static_cast<char>('A' + (k.sym - SDLK_a)));
        } else if (key_map(s, row, col) && row < 8) {
            a.rows[row] |= static_cast<uint8_t>(1u << col);
        } else {
            return; // Ctrl with a command key or a key the machine lacks
        }
        a.rows[ctrl_row] |= ctrl_bit;
        if (shift) a.rows[shift_row] |= shift_bit;
    } else {
        // A character key: its text follows.
        swallow_text_ = false;
        last_down_ = s;
        return;
    }
    queue(a);
}

void NaturalKeys::key_up(SDL_Scancode s)
{
    if (s < 0 || s >= SDL_NUM_SCANCODES) return;
    down_.reset(s);
    if (current_.source == s) current_.host_holds = false;
    for (size_t i = 0; i < count_; ++i) {
        Action& a = queue_[(head_ + i) % natural_queue_size];
        if (a.source == s) a.host_holds = false;
    }
}

void NaturalKeys::all_keys_up()
{
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        if (down_.test(static_cast<size_t>(s))) key_up(static_cast<SDL_Scancode>(s));
}

void NaturalKeys::text(const char* utf8)
{
    if (swallow_text_ || !utf8) return;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    // Only the first character belongs to the key that went down last; text
    // an input method composes may bring more.
    SDL_Scancode source = last_down_;
    last_down_ = SDL_SCANCODE_UNKNOWN;
    while (*p) {
        const uint32_t c = next_code_point(p);
        Action a;
        if (!action_for_char(c, a)) {
            drop_char(c);
        } else {
            a.source = source;
            a.host_holds = source != SDL_SCANCODE_UNKNOWN && down_.test(source);
            queue(a);
        }
        source = SDL_SCANCODE_UNKNOWN;
    }
}

bool NaturalKeys::action_for_char(uint32_t c, Action& a) const
{
    // The machine's letters are capitals; its lower-case letters are the
    // inverse ones, which nobody means when typing a letter.
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c < ' ' || c >= 0x80) return false;
    const vkeymap& k = vkey[c];
    if (k.row < 0) return false;
    a.rows[k.row] |= static_cast<uint8_t>(1u << k.col);
    if (k.shift) a.rows[shift_row] |= shift_bit;
    return true;
}

void NaturalKeys::drop_char(uint32_t c)
{
    if (!reported_.insert(c).second) return;
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    report_("the machine has no key for \"" + utf8_of(c) + "\" (" + code + "): not typed");
}

void NaturalKeys::queue(const Action& a)
{
    if (count_ == natural_queue_size) {
        if (!reported_full_) report_("typing too far ahead of the machine: keys dropped");
        reported_full_ = true;
        return;
    }
    queue_[(head_ + count_) % natural_queue_size] = a;
    ++count_;
    ++accepted_;
}

void NaturalKeys::step(uint8_t* matrix, bool engine_busy)
{
    if (state_ == State::holding) {
        ++slices_;
        // A held host key keeps its machine key down, for the machine's
        // auto-repeat, until the next key is typed (as on a real keyboard,
        // where a new key ends the repeat of the one before).
        if (slices_ < natural_min_hold_slices || (current_.host_holds && count_ == 0)) return;
        for (int r = 0; r < 8; ++r) matrix[r] &= static_cast<uint8_t>(~current_.rows[r]);
        state_ = State::gap;
        slices_ = current_.line_end ? natural_line_gap_slices : natural_gap_slices;
        return;
    }
    if (state_ == State::gap) {
        if (--slices_ > 0) return;
        state_ = State::idle;
    }
    if (count_ == 0 || engine_busy) return;
    current_ = queue_[head_];
    head_ = (head_ + 1) % natural_queue_size;
    --count_;
    for (int r = 0; r < 8; ++r) matrix[r] |= current_.rows[r];
    state_ = State::holding;
    slices_ = 0;
}

void NaturalKeys::cancel(uint8_t* matrix)
{
    if (state_ == State::holding)
        for (int r = 0; r < 8; ++r) matrix[r] &= static_cast<uint8_t>(~current_.rows[r]);
    state_ = State::idle;
    slices_ = 0;
    head_ = 0;
    count_ = 0;
    current_ = Action{};
}

void natural_text_input_on()
{
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
}
