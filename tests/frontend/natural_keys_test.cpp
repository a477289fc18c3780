// Natural typing against the real machine: host key events and the text a US
// keyboard produces for them are fed to NaturalKeys at set machine frames,
// with the machine running Tallix BASIC in between, and the screen tells what
// the machine took. A typist at ten characters a second, keys overlapping,
// loses nothing; a held key repeats as the machine repeats it; characters the
// machine has no key for are dropped with one line each.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../common/quiet_host.h"
#include "../common/test_machine.h"
#include "natural_keys.h"
#include "session.h"
#include "tallix_rom.h"

namespace {

// A key of a US keyboard: its place, its label and whether Shift is needed
// for the character.
struct UsKey {
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = 0;
    bool shift = false;
};

UsKey us_key(char c)
{
    if (c >= 'a' && c <= 'z') return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a')), c, false};
    if (c >= 'A' && c <= 'Z') return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'A')), c - 'A' + 'a', true};
    if (c >= '1' && c <= '9') return {static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1')), c, false};
    const std::string shifted_digits = "!@#$%^&*(";
    if (const size_t i = shifted_digits.find(c); i != std::string::npos)
        return {static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), static_cast<SDL_Keycode>('1' + i), true};
    struct Pair {
        char plain, shifted;
        SDL_Scancode scancode;
    };
    const Pair pairs[] = {
        {'0', ')', SDL_SCANCODE_0},         {'-', '_', SDL_SCANCODE_MINUS},         {'=', '+', SDL_SCANCODE_EQUALS},
        {'[', '{', SDL_SCANCODE_LEFTBRACKET}, {']', '}', SDL_SCANCODE_RIGHTBRACKET}, {'\\', '|', SDL_SCANCODE_BACKSLASH},
        {';', ':', SDL_SCANCODE_SEMICOLON}, {'\'', '"', SDL_SCANCODE_APOSTROPHE}, {',', '<', SDL_SCANCODE_COMMA},
        {'.', '>', SDL_SCANCODE_PERIOD},    {'/', '?', SDL_SCANCODE_SLASH},       {'`', '~', SDL_SCANCODE_GRAVE},
        {' ', ' ', SDL_SCANCODE_SPACE},
    };
    for (const Pair& p : pairs) {
        if (c == p.plain) return {p.scancode, p.plain, false};
        if (c == p.shifted) return {p.scancode, p.plain, true};
    }
    ADD_FAILURE() << "no US key for " << c;
    return {};
}

class NaturalKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_power_on(machine, tallix_rom_2_1);
        for (int i = 0; i < 500 && line(2) != "READY"; ++i) frame();
        ASSERT_EQ(line(2), "READY");
    }

    void frame()
    {
        vz_run_frame(machine, host);
        keys.step(board.key_matrix, emu_vkey_busy(machine));
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) frame();
    }
    // Runs until every key typed has been typed and the ROM has had time to
    // act on the last one.
    void settle()
    {
        for (int i = 0; i < 5000 && keys.waiting() != 0; ++i) frame();
        ASSERT_EQ(keys.waiting(), 0u);
        frames(30);
    }

    std::string line(int row) const
    {
        std::string s;
        for (int col = 0; col < 32; ++col) s += screen_text_char(board.video_ram[32 * row + col]);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    static SDL_Keysym keysym(SDL_Scancode s, SDL_Keycode sym, uint16_t mod)
    {
        SDL_Keysym k{};
        k.scancode = s;
        k.sym = sym;
        k.mod = mod;
        return k;
    }

    // One key as a host delivers it: the key event, then its text.
    void press(char c)
    {
        const UsKey k = us_key(c);
        keys.key_down(keysym(k.scancode, k.sym, k.shift ? KMOD_LSHIFT : KMOD_NONE), false);
        keys.text(std::string(1, c).c_str());
    }
    void press_key(SDL_Scancode s, SDL_Keycode sym, uint16_t mod = KMOD_NONE)
    {
        keys.key_down(keysym(s, sym, mod), false);
    }

    // A typist at `per_second` characters a second who holds each key for
    // 140 ms, so that the next key goes down before the last one is up; a
    // newline is RETURN.
    void type(const std::string& text, int per_second = 10)
    {
        const int every = 50 / per_second; // machine frames from one key to the next
        const int hold = 7;
        std::vector<std::pair<int, std::function<void()>>> events;
        int t = 0;
        for (char c : text) {
            const SDL_Scancode s = c == '\n' ? SDL_SCANCODE_RETURN : us_key(c).scancode;
            events.emplace_back(t, [this, c] {
                if (c == '\n') press_key(SDL_SCANCODE_RETURN, SDLK_RETURN);
                else press(c);
            });
            events.emplace_back(t + hold, [this, s] { keys.key_up(s); });
            t += every;
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        size_t next = 0;
        for (int now = 0; next < events.size(); ++now) {
            while (next < events.size() && events[next].first <= now) events[next++].second();
            frame();
        }
    }

    std::vector<std::string> messages;
    NaturalKeys keys{[this](const std::string& m) { messages.push_back(m); }};
    QuietHost host;
    std::unique_ptr<VzMachine> owned = test_machine();
    VzMachine& machine = *owned;
    VzContext& board = machine.board;
};

TEST_F(NaturalKeysTest, AFastTypistsLinesReachTheMachineAsTyped)
{
    struct Case {
        const char* typed;
        const char* echoed; // the line as the screen shows it
        const char* result; // what the machine answers on the next line
    };
    const Case cases[] = {
        {"PRINT \"A*(2+3)/5\"\n", "PRINT \"A*(2+3)/5\"", "A*(2+3)/5"},
        {"print (2+3)*4-6/3\n", "PRINT (2+3)*4-6/3", " 18"},
        {"PRINT 11*100\n", "PRINT 11*100", " 1100"},
        {"PRINT \"!#$%&'<=>?@:,;.\"\n", "PRINT \"!#$%&'<=>?@:,;.\"", "!#$%&'<=>?@:,;."},
    };
    int row = 3;
    for (const Case& c : cases) {
        type(c.typed);
        settle();
        EXPECT_EQ(line(row), c.echoed);
        EXPECT_EQ(line(row + 1), c.result);
        row += 3; // the answer, then READY
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(NaturalKeysTest, AHeldKeyRepeatsAsTheMachineRepeatsIt)
{
    // A tap gives one letter however long the machine then runs.
    press('a');
    keys.key_up(SDL_SCANCODE_A);
    frames(100);
    EXPECT_EQ(line(3), "A");
    // Held for two seconds: the ROM repeats it after half a second, every
    // three frames.
    press('b');
    frames(100);
    keys.key_up(SDL_SCANCODE_B);
    frames(20);
    const std::string held = line(3);
    EXPECT_GE(held.size(), 20u) << held;
    EXPECT_EQ(held.find_first_not_of("B", 1), std::string::npos) << held;
    frames(50);
    EXPECT_EQ(line(3), held) << "the repeat ends with the key";
    // The host's own repeats are not typed.
    press('c');
    for (int i = 0; i < 5; ++i) {
        keys.key_down(keysym(SDL_SCANCODE_C, SDLK_c, KMOD_NONE), true);
        keys.text("c");
    }
    keys.key_up(SDL_SCANCODE_C);
    settle();
    EXPECT_EQ(line(3), held + "C");
}

TEST_F(NaturalKeysTest, BackspaceCtrlAndShiftKeepTheirMeaning)
{
    // Ctrl with a key holds the machine's CTRL with it, and the text a host
    // may send for it is not typed as well: other keys by their place (the
    // machine's colon key), letters by the letter the host's layout gives
    // the key (here a layout with Z where a US keyboard has Y).
    press_key(SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, KMOD_LCTRL);
    keys.text("'");
    frame();
    EXPECT_EQ(board.key_matrix[1], 0x04) << "CTRL";
    EXPECT_EQ(board.key_matrix[7], 0x04) << "the colon key";
    keys.key_up(SDL_SCANCODE_APOSTROPHE);
    settle();
    press_key(SDL_SCANCODE_Y, SDLK_z, KMOD_RCTRL | KMOD_LSHIFT);
    frame();
    EXPECT_EQ(board.key_matrix[1], 0x04) << "CTRL";
    EXPECT_EQ(board.key_matrix[2], 0x14) << "SHIFT and Z";
    EXPECT_EQ(board.key_matrix[6], 0x00) << "not Y";
    keys.key_up(SDL_SCANCODE_Y);
    settle();
    for (int r = 0; r < 8; ++r) EXPECT_EQ(board.key_matrix[r], 0) << r;
    EXPECT_EQ(line(3), "") << "no character typed";

    // Shift alone never reaches the machine, and Shift with a letter types
    // the capital, not the machine's inverse letter. Backspace rubs out.
    press_key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    frame();
    EXPECT_EQ(board.key_matrix[2], 0);
    type("ABX");
    press_key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    keys.key_up(SDL_SCANCODE_BACKSPACE);
    type("Cd");
    settle();
    EXPECT_EQ(line(3), "ABCD");

    // Delete rubs out too; Insert opens a blank at the cursor (CTRL+L).
    press_key(SDL_SCANCODE_DELETE, SDLK_DELETE);
    keys.key_up(SDL_SCANCODE_DELETE);
    settle();
    EXPECT_EQ(line(3), "ABC");
    for (int i = 0; i < 2; ++i) {
        press_key(SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_LCTRL); // cursor left
        keys.key_up(SDL_SCANCODE_COMMA);
        settle();
    }
    press_key(SDL_SCANCODE_INSERT, SDLK_INSERT);
    keys.key_up(SDL_SCANCODE_INSERT);
    type("X");
    settle();
    EXPECT_EQ(line(3), "AXBC");
}

TEST_F(NaturalKeysTest, CharactersWithoutAKeyAreDroppedWithOneLineEach)
{
    press('1');
    keys.text("{");
    type("2{3");
    keys.text("\xC2\xA3"); // a pound sign
    type("4");
    keys.text("\xC2\xA3");
    settle();
    EXPECT_EQ(line(3), "1234");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "the machine has no key for \"{\" (U+007B): not typed");
    EXPECT_EQ(messages[1], "the machine has no key for \"\xC2\xA3\" (U+00A3): not typed");
}

// Typed keys wait while a paste is being typed, then follow it; a cancel
// (Escape, reset) drops what was typed ahead and lets go of the key held.
TEST_F(NaturalKeysTest, KeysWaitForAPasteAndCancelDropsThem)
{
    ASSERT_TRUE(emu_vkey_type(machine, "AB", 2));
    type("C");
    settle();
    EXPECT_EQ(line(3), "ABC");

    // Three keys typed ahead; the first is down for one scan only when the
    // cancel comes, too short for the ROM to take it.
    press('D');
    press('E');
    press('F');
    frame();
    EXPECT_EQ(keys.waiting(), 3u);
    keys.cancel(board.key_matrix);
    EXPECT_EQ(keys.waiting(), 0u);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(board.key_matrix[r], 0) << r;
    frames(50);
    EXPECT_EQ(line(3), "ABC");
}

} // namespace
