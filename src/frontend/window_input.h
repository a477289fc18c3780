// The window's input to the machine: host keys on the machine's keyboard by
// place (key_map.h) or as the characters they type (natural typing: --keys
// natural, or F6 at any time), the joystick keys and game controllers as the
// machine's two joysticks, and Escape, which is BREAK and also stops a paste
// being typed.
#pragma once
#include <SDL.h>

#include <bitset>
#include <cstddef>
#include <cstdint>

#include "natural_keys.h"

struct VzMachine;

class WindowInput {
public:
    explicit WindowInput(bool natural);
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    bool natural() const { return natural_mode_; }
    // Switches between keys by place and natural typing (F6). A key held
    // down meanwhile never stays down on the machine: the keys the new mode
    // would not let go of are let go of now, and natural typing's keys
    // typed ahead are dropped when it ends.
    void set_natural(bool on, VzMachine& m);

    // Positional keys arrive as key events only, with text input off;
    // natural typing needs the text. Set afresh on every window event, since
    // focus changes may switch it.
    void input_mode();
    // The window lost the keyboard: keys let go of meanwhile never report
    // their release here.
    void focus_lost() { natural_.all_keys_up(); }

    void key_down(const SDL_KeyboardEvent& e, VzMachine& m);
    void key_up(const SDL_KeyboardEvent& e, VzMachine& m);
    void text(const char* utf8);

    // Controllers come and go while the program runs; those present at
    // start arrive as added devices too.
    void pad_added(int device, VzMachine& m);
    void pad_removed(SDL_JoystickID id, VzMachine& m);
    void pad_moved(VzMachine& m);

    // After every slice of the machine: natural typing's next key.
    void after_slice(VzMachine& m);
    // Natural typing's keys typed ahead are dropped, and the key it holds in
    // `matrix` let go (a reset, a restore, Escape).
    void cancel(uint8_t* matrix) { natural_.cancel(matrix); }

    uint32_t natural_typed() const { return natural_.accepted(); }
    size_t natural_waiting() const { return natural_.waiting(); }
    size_t natural_held() const { return natural_.host_keys_down(); }

private:
    bool positional(SDL_Scancode s) const { return !natural_mode_ || !NaturalKeys::takes(s); }
    // A host key by its place goes down or up on the machine.
    void place_key(SDL_Scancode s, bool down, VzMachine& m);
    void keyboard_joystick(int stick, uint8_t now, VzMachine& m);

    bool natural_mode_;
    NaturalKeys natural_;
    // The host keys held down on the machine by their place.
    std::bitset<SDL_NUM_SCANCODES> placed_;

    // The game controllers in use, and the stick lines each source holds:
    // the keyboard's joystick keys and the controllers together make the two
    // sticks. Controllers in even slots (the first one plugged in, the third)
    // drive the first stick, those in odd slots the second.
    static constexpr int max_pads = 8;
    SDL_GameController* pads_[max_pads] = {};
    uint8_t keyboard_lines_[2] = {};
    uint8_t pad_lines_[2] = {};
};
