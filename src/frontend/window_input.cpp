// Host keys and controllers onto the machine's key matrix: positional keys,
// natural typing and the switch between them, and the joystick lines the
// keyboard and the controllers share.
#include "window_input.h"

#include <string>

#include "host_sdl.h"
#include "key_map.h"
#include "typing.h"
#include "user_message.h"
#include "vz_machine.h"

WindowInput::WindowInput(bool natural) : natural_mode_(natural), natural_(report_line) { input_mode(); }

WindowInput::~WindowInput()
{
    for (SDL_GameController* pad : pads_)
        if (pad) SDL_GameControllerClose(pad);
}

void WindowInput::input_mode()
{
    if (natural_mode_) natural_text_input_on();
    else host_plain_keys();
}

void WindowInput::key_down(const SDL_KeyboardEvent& e, VzMachine& m)
{
    const SDL_Keysym& k = e.keysym;
    if (natural_mode_) natural_.key_down(k, e.repeat != 0);
    if (positional(k.scancode)) place_key(k.scancode, true, m);
    // Escape is the machine's BREAK. It reaches the machine as ever, and it
    // stops a paste being typed: the text not yet typed is dropped.
    if (k.scancode == SDL_SCANCODE_ESCAPE) {
        emu_vkey_cancel(m);
        natural_.cancel(m.board.key_matrix);
    }
}

void WindowInput::key_up(const SDL_KeyboardEvent& e, VzMachine& m)
{
    const SDL_Keysym& k = e.keysym;
    if (natural_mode_) natural_.key_up(k.scancode);
    if (positional(k.scancode)) place_key(k.scancode, false, m);
}

void WindowInput::place_key(SDL_Scancode s, bool down, VzMachine& m)
{
    int row, col;
    if (s < 0 || s >= SDL_NUM_SCANCODES || !key_map(s, row, col)) return;
    placed_.set(static_cast<size_t>(s), down);
    const auto bit = static_cast<uint8_t>(1u << col);
    if (row == stick1_row) keyboard_joystick(0, down ? keyboard_lines_[0] | bit : keyboard_lines_[0] & ~bit, m);
    else if (row == stick2_row) keyboard_joystick(1, down ? keyboard_lines_[1] | bit : keyboard_lines_[1] & ~bit, m);
    else if (down) m.board.key_matrix[row] |= bit;
    else m.board.key_matrix[row] &= static_cast<uint8_t>(~bit);
}

void WindowInput::set_natural(bool on, VzMachine& m)
{
    if (on == natural_mode_) return;
    if (on) {
        // The keys natural typing takes over would never be let go of by
        // place: their release goes to natural typing.
        for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
            const auto code = static_cast<SDL_Scancode>(s);
            if (placed_.test(static_cast<size_t>(s)) && NaturalKeys::takes(code)) place_key(code, false, m);
        }
    } else {
        // The key natural typing holds goes up with the keys typed ahead;
        // the host keys held now go down by place only when pressed again.
        natural_.cancel(m.board.key_matrix);
        natural_.all_keys_up();
    }
    natural_mode_ = on;
    input_mode();
}

void WindowInput::text(const char* utf8)
{
    if (natural_mode_) natural_.text(utf8);
}

void WindowInput::after_slice(VzMachine& m)
{
    if (natural_mode_) natural_.step(m.board.key_matrix, emu_vkey_busy(m));
}

// Rows 8 and 9 hold the two sticks' lines (and row 8 ESCAPE and BACKSPACE).
// The keyboard and the controllers share the lines: letting go on one leaves
// a line the other still holds.
void WindowInput::keyboard_joystick(int stick, uint8_t now, VzMachine& m)
{
    uint8_t& row = m.board.key_matrix[stick == 0 ? stick1_row : stick2_row];
    row = joystick_row_after(row, keyboard_lines_[stick], now, pad_lines_[stick]);
    keyboard_lines_[stick] = now;
}

void WindowInput::pad_added(int device, VzMachine& m)
{
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    for (SDL_GameController* pad : pads_)
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
    for (SDL_GameController*& slot : pads_) {
        if (slot) continue;
        slot = SDL_GameControllerOpen(device);
        if (!slot) report_line(std::string("cannot use the game controller: ") + SDL_GetError());
        break;
    }
    pad_moved(m);
}

void WindowInput::pad_removed(SDL_JoystickID id, VzMachine& m)
{
    for (SDL_GameController*& pad : pads_) {
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
    }
    pad_moved(m);
}

// The lines the controllers of each stick hold together, read afresh on
// every change.
void WindowInput::pad_moved(VzMachine& m)
{
    uint8_t lines[2] = {};
    for (int i = 0; i < max_pads; ++i) {
        SDL_GameController* pad = pads_[i];
        if (!pad) continue;
        PadState s;
        s.stick_x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        s.stick_y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        s.up = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
        s.down = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        s.left = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        s.right = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        s.south = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A);
        s.east = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B);
        lines[i % 2] |= pad_joystick_lines(s);
    }
    for (int stick = 0; stick < 2; ++stick) {
        uint8_t& row = m.board.key_matrix[stick == 0 ? stick1_row : stick2_row];
        row = joystick_row_after(row, pad_lines_[stick], lines[stick], keyboard_lines_[stick]);
        pad_lines_[stick] = lines[stick];
    }
}
