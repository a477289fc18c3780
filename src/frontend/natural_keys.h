// Natural typing (--keys natural): the characters the host keyboard produces,
// with its own layout, Shift and AltGr, are typed into the machine on the
// machine's keys for them, looked up in the character-to-key table as a paste
// is; so " gives the machine's " wherever the host keyboard has it. RETURN,
// Backspace, Ctrl combinations and the joystick and command keys keep their
// meaning. Keys are typed one after another from a queue, each held at least
// long enough for the ROM's keyboard scan, and held on while the host key is
// held so that the machine's own auto-repeat repeats it.
#pragma once
#include <SDL_keyboard.h>
#include <SDL_scancode.h>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

// Slices (machine frames) a key is held at least: the ROM takes a key seen
// in two keyboard scans in a row, one scan a frame; one more for margin.
constexpr int natural_min_hold_slices = 3;
// Slices with no key between two keys, so that the same key twice is seen as
// two presses; and after RETURN, the time the ROM takes over the entered line
// before it reads keys again (as the typing engine waits after a newline).
constexpr int natural_gap_slices = 1;
constexpr int natural_line_gap_slices = 10;
// Keys typed ahead of the machine that can wait their turn.
constexpr size_t natural_queue_size = 256;

class NaturalKeys {
public:
    // `report` gets one line for the user (the first character of each kind
    // that the machine has no key for).
    explicit NaturalKeys(std::function<void(const std::string&)> report);

    // Whether this mode handles the host key itself. The keys it leaves to
    // the key map are Escape (BREAK), the arrow keys and Tab (joystick) and
    // keys without a place on the machine (the command keys among them).
    static bool takes(SDL_Scancode s);

    // A host key went down; `repeat` marks the host's own auto-repeat, which
    // is ignored (the machine repeats a held key itself). RETURN, Backspace
    // and Ctrl with a key are queued here; other keys wait for their text.
    void key_down(const SDL_Keysym& k, bool repeat);
    void key_up(SDL_Scancode s);
    // Text the host keyboard produced for the last key (UTF-8).
    void text(const char* utf8);
    // Every host key counts as up (the window lost the keyboard).
    void all_keys_up();

    // One step after every slice, pressing and releasing keys in `matrix`
    // (the machine's key_matrix rows 0-7). While `engine_busy` (a paste is
    // being typed) no new key goes down.
    void step(uint8_t* matrix, bool engine_busy);
    // Drops the keys typed ahead and lets go of the one held (Escape, reset).
    void cancel(uint8_t* matrix);

    size_t waiting() const { return count_ + (state_ == State::holding ? 1 : 0); }
    uint32_t accepted() const { return accepted_; }
    size_t host_keys_down() const { return down_.count(); }

private:
    struct Action {
        uint8_t rows[8] = {};
        SDL_Scancode source = SDL_SCANCODE_UNKNOWN; // the host key that typed it
        bool host_holds = false;                     // ... and is still down
        bool line_end = false;                       // RETURN
    };
    enum class State { idle, holding, gap };

    void queue(const Action& a);
    bool action_for_char(uint32_t c, Action& a) const;
    void drop_char(uint32_t c);

    std::function<void(const std::string&)> report_;
    std::array<Action, natural_queue_size> queue_{};
    size_t head_ = 0;
    size_t count_ = 0;
    Action current_;
    State state_ = State::idle;
    int slices_ = 0; // held so far, or gap left
    std::bitset<SDL_NUM_SCANCODES> down_;
    SDL_Scancode last_down_ = SDL_SCANCODE_UNKNOWN; // the key whose text comes next
    bool swallow_text_ = false; // the last key was handled itself: its text is not typed
    uint32_t accepted_ = 0;
    std::set<uint32_t> reported_;
    bool reported_full_ = false;
};

// Switches the host's text input on, so key presses also arrive as the
// characters they produce (through the input method, when there is one).
void natural_text_input_on();
