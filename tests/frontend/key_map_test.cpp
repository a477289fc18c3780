// The key map: host keys by scancode to the machine's matrix, checked against
// the machine's layout and against the typing engine's table, which must put
// every character on the same key the host key for it reaches.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "audio.h"
#include "key_map.h"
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
    {SDL_SCANCODE_NONUSHASH, 8, 7},
};

TEST(KeyMap, PlacesKeysOnTheMachinesMatrix)
{
    for (const Place& p : MACHINE_LAYOUT) {
        int row = 99, col = 99;
        EXPECT_EQ(key_map(p.scancode, row, col), 1) << SDL_GetScancodeName(p.scancode);
        EXPECT_EQ(row, p.row) << SDL_GetScancodeName(p.scancode);
        EXPECT_EQ(col, p.col) << SDL_GetScancodeName(p.scancode);
    }
}

TEST(KeyMap, KeysWithoutAPlaceGiveMinusOne)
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

// Only the two Ctrl and the two Shift keys share a place; bits 6 and 7 exist
// only in the host's row 8; three places of the machine have no host key.
TEST(KeyMap, EveryPlaceHasOneKeyExceptTheModifierPairs)
{
    std::map<std::pair<int, int>, int> keys_at;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        int row, col;
        if (!key_map(static_cast<SDL_Scancode>(s), row, col)) continue;
        ASSERT_GE(row, 0);
        ASSERT_LE(row, 8);
        if (row < 8) {
            EXPECT_LE(col, 5) << SDL_GetScancodeName(static_cast<SDL_Scancode>(s));
        }
        ++keys_at[{row, col}];
    }
    for (const auto& [place, n] : keys_at) {
        const bool pair = place == std::make_pair(1, 2) || place == std::make_pair(2, 2);
        EXPECT_EQ(n, pair ? 2 : 1) << place.first << "," << place.second;
    }
    EXPECT_EQ(keys_at.size(), 8u * 6u - 3u + 8u);
    for (auto unused : {std::make_pair(0, 2), std::make_pair(3, 2), std::make_pair(4, 2)})
        EXPECT_EQ(keys_at.count(unused), 0u);
}

// A character typed by the typing engine without SHIFT must sit on the key
// that the host key of the same label reaches.
TEST(KeyMap, AgreesWithTheTypingTable)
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

// The sound queue's bound: a run joins the queue only while the queue stays
// within 100 ms.
TEST(AudioQueue, RunsJoinOnlyWithinTheBound)
{
    struct Case {
        uint32_t queued, samples;
        bool fits;
    };
    const Case cases[] = {
        {0, 4097, true},
        {audio_max_queued_samples - 47, 47, true},
        {audio_max_queued_samples - 46, 47, false},
        {audio_max_queued_samples, 1, false},
        {audio_max_queued_samples + 100, 1, false},
        {0xFFFFFFFFu, 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(audio_run_fits(c.queued, c.samples), c.fits) << c.queued << "+" << c.samples;
}

} // namespace
