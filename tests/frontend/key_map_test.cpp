// The key map: host keys by scancode to the machine's matrix, checked against
// the machine's layout and against the typing engine's table, which must put
// every character on the same key the host key for it reaches; a game
// controller's stick, D-pad and button as joystick lines, held together with
// the keyboard's joystick keys.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "key_map.h"
#include "machine.h"
#include "vkey.h"

namespace {

struct Place {
    SDL_Scancode scancode;
    int row, col;
};

const Place MACHINE_LAYOUT[] = {
    {SDL_SCANCODE_A, 1, 4},          {SDL_SCANCODE_Q, 0, 4},         {SDL_SCANCODE_T, 0, 0},
    {SDL_SCANCODE_LCTRL, 1, 2},      {SDL_SCANCODE_RCTRL, 1, 2},     {SDL_SCANCODE_LSHIFT, 2, 2},
    {SDL_SCANCODE_RSHIFT, 2, 2},     {SDL_SCANCODE_5, 3, 0},         {SDL_SCANCODE_SPACE, 4, 4},
    {SDL_SCANCODE_PERIOD, 4, 1},     {SDL_SCANCODE_MINUS, 5, 2},     {SDL_SCANCODE_RETURN, 6, 2},
    {SDL_SCANCODE_APOSTROPHE, 7, 2}, {SDL_SCANCODE_SEMICOLON, 7, 4}, {SDL_SCANCODE_UP, 8, 0},
    {SDL_SCANCODE_DOWN, 8, 1},       {SDL_SCANCODE_LEFT, 8, 2},      {SDL_SCANCODE_RIGHT, 8, 3},
    {SDL_SCANCODE_BACKSPACE, 8, 4},  {SDL_SCANCODE_TAB, 8, 5},       {SDL_SCANCODE_ESCAPE, 8, 6},
    {SDL_SCANCODE_NONUSHASH, 8, 7},  {SDL_SCANCODE_BACKSLASH, 8, 7},  {SDL_SCANCODE_DELETE, 8, 4},
    {SDL_SCANCODE_INSERT, stick2_row, 6},
};

// The second joystick's keys in row 9, as its lines: the keypad.
const struct {
    SDL_Scancode scancode;
    uint8_t line;
} STICK2_KEYS[] = {
    {SDL_SCANCODE_KP_8, stick::up},       {SDL_SCANCODE_KP_2, stick::down},     {SDL_SCANCODE_KP_4, stick::left},
    {SDL_SCANCODE_KP_6, stick::right},    {SDL_SCANCODE_KP_0, stick::fire},     {SDL_SCANCODE_KP_PERIOD, stick::second},
};

TEST(KeyMapTest, TheSecondJoysticksKeysAreItsLines)
{
    for (const auto& k : STICK2_KEYS) {
        int row = 99, col = 99;
        EXPECT_EQ(key_map(k.scancode, row, col), 1) << SDL_GetScancodeName(k.scancode);
        EXPECT_EQ(row, stick2_row) << SDL_GetScancodeName(k.scancode);
        EXPECT_EQ(1u << col, k.line) << SDL_GetScancodeName(k.scancode);
    }
    // The first stick's lines sit at the same bits of row 8.
    for (const auto& [s, line] : {std::pair{SDL_SCANCODE_UP, stick::up}, std::pair{SDL_SCANCODE_TAB, stick::fire},
                                  std::pair{SDL_SCANCODE_NONUSHASH, stick::second}}) {
        int row, col;
        ASSERT_EQ(key_map(s, row, col), 1);
        EXPECT_EQ(row, stick1_row);
        EXPECT_EQ(1u << col, line);
    }
}

TEST(KeyMapTest, PlacesKeysOnTheMachinesMatrix)
{
    for (const Place& p : MACHINE_LAYOUT) {
        int row = 99, col = 99;
        EXPECT_EQ(key_map(p.scancode, row, col), 1) << SDL_GetScancodeName(p.scancode);
        EXPECT_EQ(row, p.row) << SDL_GetScancodeName(p.scancode);
        EXPECT_EQ(col, p.col) << SDL_GetScancodeName(p.scancode);
    }
}

TEST(KeyMapTest, KeysWithoutAPlaceGiveMinusOne)
{
    const SDL_Scancode none[] = {SDL_SCANCODE_F1,   SDL_SCANCODE_F4,     SDL_SCANCODE_F7,
                                 SDL_SCANCODE_F11,  SDL_SCANCODE_F12,    SDL_SCANCODE_LALT,
                                 SDL_SCANCODE_SLASH, SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_KP_1,
                                 SDL_NUM_SCANCODES};
    for (SDL_Scancode s : none) {
        int row = 99, col = 99;
        EXPECT_EQ(key_map(s, row, col), 0) << s;
        EXPECT_EQ(row, -1);
        EXPECT_EQ(col, -1);
    }
    SDL_Keysym k{};
    k.scancode = SDL_SCANCODE_A;
    k.sym = SDLK_F1; // only the position counts, not the key's label
    int row, col;
    EXPECT_EQ(key_map(k, row, col), 1);
    EXPECT_EQ(row, 1);
}

// Only the two Ctrl and the two Shift keys, the first stick's second button
// (two keys beside RETURN) and the second stick's lines (the keypad and the
// keys above the arrows) share a place; bits 6 and 7 exist only in the
// host's rows; three places of the machine have no host key.
TEST(KeyMapTest, EveryPlaceHasOneKeyExceptThePairs)
{
    std::map<std::pair<int, int>, int> keys_at;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        int row, col;
        if (!key_map(static_cast<SDL_Scancode>(s), row, col)) continue;
        ASSERT_GE(row, 0);
        ASSERT_LE(row, stick2_row);
        if (row < 8) {
            EXPECT_LE(col, 5) << SDL_GetScancodeName(static_cast<SDL_Scancode>(s));
        }
        if (row == stick2_row) {
            EXPECT_TRUE((1u << col) & (stick::all | hostkey::insert)) << SDL_GetScancodeName(static_cast<SDL_Scancode>(s));
        }
        ++keys_at[{row, col}];
    }
    for (const auto& [place, n] : keys_at) {
        // Both Shift and both Ctrl keys; the two keys beside RETURN;
        // Backspace and Delete (rubout).
        const bool pair = place == std::make_pair(1, 2) || place == std::make_pair(2, 2) ||
                          place == std::make_pair(stick1_row, 7) || place == std::make_pair(stick1_row, 4);
        EXPECT_EQ(n, pair ? 2 : 1) << place.first << "," << place.second;
    }
    EXPECT_EQ(keys_at.size(), 8u * 6u - 3u + 8u + 6u + 1u) << "the second stick's six lines and Insert";
    for (auto unused : {std::make_pair(0, 2), std::make_pair(3, 2), std::make_pair(4, 2)})
        EXPECT_EQ(keys_at.count(unused), 0u);
}

// A character typed by the typing engine without SHIFT must sit on the key
// that the host key of the same label reaches.
TEST(KeyMapTest, AgreesWithTheTypingTable)
{
    std::map<char, SDL_Scancode> host_key;
    for (char c = 'A'; c <= 'Z'; ++c) host_key[c] = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'A'));
    for (char c = '1'; c <= '9'; ++c) host_key[c] = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
    host_key['0'] = SDL_SCANCODE_0;
    host_key[' '] = SDL_SCANCODE_SPACE;
    host_key[','] = SDL_SCANCODE_COMMA;
    host_key['.'] = SDL_SCANCODE_PERIOD;
    host_key['-'] = SDL_SCANCODE_MINUS;
    host_key[';'] = SDL_SCANCODE_SEMICOLON;
    host_key[':'] = SDL_SCANCODE_APOSTROPHE;
    host_key['\n'] = SDL_SCANCODE_RETURN;
    for (const auto& [c, s] : host_key) {
        const vkeymap& v = vkey[static_cast<uint8_t>(c)];
        ASSERT_EQ(v.shift, 0) << c;
        int row, col;
        ASSERT_EQ(key_map(s, row, col), 1) << c;
        EXPECT_EQ(row, v.row) << c;
        EXPECT_EQ(col, v.col) << c;
    }
}

constexpr uint8_t U = stick::up, D = stick::down, L = stick::left, R = stick::right, F = stick::fire,
                  B = stick::second;

TEST(KeyMapTest, ControllerStickDpadAndButtonsAreTheJoystickLines)
{
    struct Case {
        const char* what;
        int16_t x, y;
        bool up, down, left, right, south, east = false;
        uint8_t lines = 0;
    };
    const Case cases[] = {
        {"at rest", 0, 0, false, false, false, false, false, false, 0},
        {"drift inside the dead zone", 7000, -3000, false, false, false, false, false, false, 0},
        {"a diagonal inside the dead zone", 5600, 5600, false, false, false, false, false, false, 0},
        {"just past the dead zone", 8100, 0, false, false, false, false, false, false, R},
        {"full left", -32768, 0, false, false, false, false, false, false, L},
        {"full up", 0, -32768, false, false, false, false, false, false, U},
        {"full down", 0, 32767, false, false, false, false, false, false, D},
        {"up, a little to the right", 12000, -32000, false, false, false, false, false, false, U},
        {"left, a little down", -32000, 12000, false, false, false, false, false, false, L},
        {"diagonal up right", 23000, -23000, false, false, false, false, false, false, U | R},
        {"diagonal down left", -20000, 24000, false, false, false, false, false, false, D | L},
        {"up right, nearer up", 15000, -30000, false, false, false, false, false, false, U | R},
        {"D-pad up and left", 0, 0, true, false, true, false, false, false, U | L},
        {"D-pad down and right", 0, 0, false, true, false, true, false, false, D | R},
        {"D-pad with the stick", -32768, 0, true, false, false, false, false, false, U | L},
        {"south button", 0, 0, false, false, false, false, true, false, F},
        {"fire while moving", 0, 32767, false, false, false, false, true, false, D | F},
        {"east button", 0, 0, false, false, false, false, false, true, B},
        {"both buttons", 0, 0, false, false, false, false, true, true, F | B},
    };
    for (const Case& c : cases) {
        PadState pad;
        pad.stick_x = c.x;
        pad.stick_y = c.y;
        pad.up = c.up;
        pad.down = c.down;
        pad.left = c.left;
        pad.right = c.right;
        pad.south = c.south;
        pad.east = c.east;
        EXPECT_EQ(c.lines, pad_joystick_lines(pad)) << c.what;
    }
}

// The keyboard's joystick keys and the controllers hold the lines together:
// a line stays down while either holds it. Row 8's other keys (ESCAPE here)
// are left alone.
TEST(KeyMapTest, KeyboardAndControllerHoldTheLinesTogether)
{
    enum Source { keyboard, pad };
    struct Step {
        const char* what;
        Source source;
        uint8_t now; // what the source holds after the step
        uint8_t row; // row 8 after it
    };
    const Step steps[] = {
        {"keyboard up", keyboard, U, hostkey::escape | U},
        {"controller up too", pad, U, hostkey::escape | U},
        {"keyboard lets go: the controller still holds up", keyboard, 0, hostkey::escape | U},
        {"controller up and fire", pad, U | F, hostkey::escape | U | F},
        {"keyboard fire", keyboard, F, hostkey::escape | U | F},
        {"controller lets go of both: the keyboard holds fire", pad, 0, hostkey::escape | F},
        {"keyboard lets go", keyboard, 0, hostkey::escape},
        {"controller left and right", pad, L | R, hostkey::escape | L | R},
        {"keyboard left", keyboard, L, hostkey::escape | L | R},
        {"controller right only", pad, R, hostkey::escape | L | R},
        {"controller lets go", pad, 0, hostkey::escape | L},
    };
    uint8_t row = hostkey::escape;
    uint8_t held[2] = {0, 0};
    for (const Step& s : steps) {
        row = joystick_row_after(row, held[s.source], s.now, held[1 - s.source]);
        held[s.source] = s.now;
        EXPECT_EQ(s.row, row) << s.what;
    }
}

} // namespace
