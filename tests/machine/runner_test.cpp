// The headless runner end to end: the built tallix program run in a temporary
// directory with small test ROMs, checking its outputs (screen text, PNG, WAV,
// trace, saved files) and its answers to bad input.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../common/sound_measure.h"

namespace fs = std::filesystem;

#ifdef TALLIX_PROGRAM

namespace {

std::vector<uint8_t> rom_image(std::initializer_list<std::pair<uint16_t, std::vector<uint8_t>>> parts)
{
    std::vector<uint8_t> rom(16384, 0x76);
    for (const auto& [at, bytes] : parts)
        for (size_t i = 0; i < bytes.size(); ++i) rom[at + i] = bytes[i];
    return rom;
}

// Shows a fixed screen, keeps reading the keyboard (and so the tape), counts
// frame interrupts into the last screen cell (and a quarter of the count into
// the one before) and toggles the speaker on every second one.
std::vector<uint8_t> screen_rom()
{
    std::vector<uint8_t> screen(512, 0x20);
    const uint8_t row0[] = {0x08, 0x09, 0x41, 0x71, 0x8F, 0x1E, 0x1F, 0x00, 0x5E};
    std::copy(std::begin(row0), std::end(row0), screen.begin());
    return rom_image({
        {0x0000, {0xF3,                   // di
                  0x31, 0x00, 0x90,       // ld sp,9000h
                  0xED, 0x56,             // im 1
                  0xAF,                   // xor a
                  0x32, 0x00, 0x68,       // ld (6800h),a    text mode, speaker off
                  0x32, 0x00, 0x80,       // ld (8000h),a    frame count
                  0x21, 0x00, 0x01,       // ld hl,0100h
                  0x11, 0x00, 0x70,       // ld de,7000h
                  0x01, 0x00, 0x02,       // ld bc,0200h
                  0xED, 0xB0,             // ldir            the screen
                  0xFB,                   // ei
                  0x3A, 0x00, 0x68,       // loop: ld a,(6800h)
                  0x18, 0xFB}},           // jr loop
        {0x0038, {0xF5,                   // push af
                  0x3A, 0x00, 0x80,       // ld a,(8000h)
                  0x3C,                   // inc a
                  0x32, 0x00, 0x80,       // ld (8000h),a
                  0x32, 0xFF, 0x71,       // ld (71FFh),a    into the last cell
                  0xE6, 0x01,             // and 1
                  0x32, 0x00, 0x68,       // ld (6800h),a    speaker edge when odd
                  0x3A, 0x00, 0x80,       // ld a,(8000h)
                  0x0F, 0x0F,             // rrca ; rrca
                  0xE6, 0x3F,             // and 3Fh
                  0x32, 0xFE, 0x71,       // ld (71FEh),a    count / 4 beside it
                  0xF1, 0xFB, 0xC9}},     // pop af ; ei ; ret
        {0x0100, screen},
    });
}

// Sets up a BASIC program of three bytes named `name` and calls the save routine.
std::vector<uint8_t> save_rom(const std::string& name)
{
    std::vector<uint8_t> code = {
        0x21, 0xE9, 0x7A, 0x22, 0xA4, 0x78, // ld hl,7AE9h ; ld (78A4h),hl   start
        0x21, 0xEC, 0x7A, 0x22, 0xF9, 0x78, // ld hl,7AECh ; ld (78F9h),hl   end
        0x3E, 0x41, 0x32, 0xE9, 0x7A,       // ld a,'A' ; ld (7AE9h),a
    };
    for (size_t i = 0; i < name.size(); ++i)
        code.insert(code.end(), {0x3E, static_cast<uint8_t>(name[i]), 0x32, static_cast<uint8_t>(0x9D + i), 0x7A});
    code.insert(code.end(), {0x3E, static_cast<uint8_t>(name.size()), 0x32, 0xD6, 0x7A}); // name length
    code.insert(code.end(), {0x0E, 0xF0, 0xC3, 0x75, 0x35}); // ld c,0F0h ; jp 3575h
    return rom_image({{0x0000, code}, {0x3575, {0x00, 0x18, 0xFE}}});
}

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tallix-runner-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    void put(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> get(const std::string& name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    std::string text(const std::string& name)
    {
        const auto b = get(name);
        return std::string(b.begin(), b.end());
    }

    // Runs tallix --headless with `args` in the temporary directory; its
    // standard output and error land in out and err.
    int run(const std::vector<std::string>& args)
    {
        std::string cmd = "cd '" + dir.string() + "' && '" TALLIX_PROGRAM "' --headless";
        for (const std::string& a : args) cmd += " '" + a + "'";
        cmd += " > stdout.txt 2> stderr.txt";
        const int status = std::system(cmd.c_str());
        out = text("stdout.txt");
        err = text("stderr.txt");
        fs::remove(dir / "stdout.txt");
        fs::remove(dir / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
    std::string out, err;
};

// Screen code (bit 6 clear) of a character as --screen-text writes it.
int code_of(char c)
{
    if (c == '^') return 0x1E;
    if (c == '_') return 0x1F;
    if (c >= 'a' && c <= 'z') return c - 0x60; // letters with bit 6 clear: the inverse look
    if (c >= '@' && c <= ']') return c - 0x40;
    return static_cast<unsigned char>(c);
}

TEST_F(RunnerTest, ScreenTextMapsEveryKindOfCell)
{
    put("t.rom", screen_rom());
    ASSERT_EQ(0, run({"--rom", "t.rom", "--frames", "5", "--screen-text", "-", "--screen-text", "s.txt"})) << err;
    std::istringstream lines(out);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line)) rows.push_back(line);
    ASSERT_EQ(16u, rows.size());
    EXPECT_EQ("hiA1#^_@^" + std::string(23, ' '), rows[0]); // bit 6 set: the normal look
    EXPECT_EQ(std::string(32, ' '), rows[7]);
    EXPECT_EQ(4, code_of(rows[15][31])); // interrupts are handled from the second frame on
    EXPECT_EQ(out, text("s.txt"));
}

TEST_F(RunnerTest, TypeRunsUntilTheTextIsTyped)
{
    // On a machine that reads its keyboard, AB takes 10 steps of the typing
    // engine; a newline before B makes it 28 (the first key of a line is
    // held longer). A text that ends a line gets the time the engine holds a
    // key at the longest on top, for a ROM that does not say when its BASIC
    // waits for keys again.
    put("t.rom", screen_rom());
    struct Case {
        const char* text;
        int frames;
    };
    for (const Case& c : {Case{"AB", 10}, Case{"A\\nB", 28}, Case{"A\\n", 20}}) {
        ASSERT_EQ(0, run({"--rom", "t.rom", "--type", c.text, "--screen-text", "-"})) << err;
        ASSERT_GE(out.size(), 16u * 33u);
        EXPECT_EQ(c.frames - 1, code_of(out[15 * 33 + 31])) << c.text;
    }
}

// The runner keeps no machine for a resume, whatever it was given to do: its
// state and home folders stay as they were (not even made).
TEST_F(RunnerTest, KeepsNothingForAResume)
{
    put("hello.vz", {'V', 'Z', 'F', '0', 'H', 'I', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                     0xF0, 0xE9, 0x7A, 0xEF, 0x7A, 0x0A, 0x00, 0x93, 0x00, 0x00, 0x00}); // 10 REM
    const fs::path state = dir / "state", home = dir / "home";
    std::vector<std::pair<const char*, std::string>> was;
    for (const char* name : {"XDG_STATE_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        was.emplace_back(name, value ? value : "");
    }
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    const int status = run({"--frames", "100", "--type", "PRINT 5\\n", "--load", "hello.vz", "--type", "LIST\\n"});
    for (const auto& [name, value] : was) {
        if (value.empty()) unsetenv(name);
        else setenv(name, value.c_str(), 1);
    }
    ASSERT_EQ(0, status) << err;
    EXPECT_FALSE(fs::exists(state));
    EXPECT_FALSE(fs::exists(home));
}

TEST_F(RunnerTest, ScreenshotIsThePictureInTheDisplayPalette)
{
    put("t.rom", screen_rom());
    ASSERT_EQ(0, run({"--rom", "t.rom", "--frames", "2", "--screenshot", "s.png"})) << err;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "s.png").c_str()));
    EXPECT_EQ(256u, image.width);
    EXPECT_EQ(192u, image.height);
    EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &rgb[3 * (256 * y + x)];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    EXPECT_EQ(0x000000u, pixel(0, 1));  // H, first glyph row: 22h
    EXPECT_EQ(0x07FF00u, pixel(1, 1));
    EXPECT_EQ(0x07FF00u, pixel(5, 1));
    EXPECT_EQ(0x07FF00u, pixel(16, 0)); // inverse a: green background
    EXPECT_EQ(0x07FF00u, pixel(32, 0)); // semigraphics 8Fh: every quarter lit green
    EXPECT_EQ(0x000000u, pixel(100, 100));
}

TEST_F(RunnerTest, SoundRecordsTheSpeakerAsA96kHz16BitWav)
{
    put("t.rom", screen_rom());
    ASSERT_EQ(0, run({"--rom", "t.rom", "--frames", "3", "--sound", "s.wav", "--frames", "20"})) << err;
    const auto w = get("s.wav");
    ASSERT_GT(w.size(), 44u);
    auto u32 = [&](size_t at) { return uint32_t(w[at]) | uint32_t(w[at + 1]) << 8 | uint32_t(w[at + 2]) << 16 | uint32_t(w[at + 3]) << 24; };
    auto u16 = [&](size_t at) { return uint32_t(w[at]) | uint32_t(w[at + 1]) << 8; };
    EXPECT_EQ("RIFF", std::string(w.begin(), w.begin() + 4));
    EXPECT_EQ("WAVEfmt ", std::string(w.begin() + 8, w.begin() + 16));
    EXPECT_EQ(1u, u16(20));      // PCM
    EXPECT_EQ(1u, u16(22));      // mono
    EXPECT_EQ(96000u, u32(24));  // the rate the speaker is made at
    EXPECT_EQ(192000u, u32(28)); // bytes a second
    EXPECT_EQ(2u, u16(32));      // bytes a sample
    EXPECT_EQ(16u, u16(34));
    EXPECT_EQ(w.size() - 44, u32(40));
    EXPECT_EQ(w.size() - 8, u32(4));

    // 20 frames of 70,980 cycles are 38,400 samples; each slice ends after
    // its last instruction, a few cycles past its budget.
    const sound::Wav wav = sound::read_wav(w);
    ASSERT_TRUE(wav.ok);
    EXPECT_GE(wav.samples.size(), 38400u);
    EXPECT_LE(wav.samples.size(), 38410u);
    // The ROM writes 01 and 00 in turn, a frame apart: the speaker goes out
    // to one side and back to rest, at volume 4. The recording starts at rest;
    // the first step up is a whole level, 1024.
    const auto [low, high] = std::minmax_element(wav.samples.begin(), wav.samples.end());
    EXPECT_GE(*high, 1024 - 20);
    EXPECT_LE(*high, 1024 * 1.1);
    EXPECT_GE(*low, -1024 * 1.1);
}

// A ROM that plays a square wave forever, `half` cycles a half period:
//   di ; ld a,01h
//   loop: ld (6800h),a   13    the latch: speaker bits 0 and 5
//         xor 21h        7     01h <-> 20h: one side, then the other
//         ld b,n         7
//   wait: djnz wait      13 n - 5
//         jp loop        10    32 + 13 n cycles
std::vector<uint8_t> tone_rom(int half)
{
    const int n = (half - 32) / 13;
    EXPECT_EQ(32 + 13 * n, half);
    return rom_image({{0x0000, {0xF3, 0x3E, 0x01, 0x32, 0x00, 0x68, 0xEE, 0x21, 0x06, static_cast<uint8_t>(n), 0x10,
                                0xFE, 0xC3, 0x03, 0x00}}});
}

// Tones of three periods, recorded for a second: the pitch from the rising
// zero crossings is the machine's to 0.1%, and every crossing lies where the
// cycle count puts it, to 1/20 of a sample, from the first to the last:
// no error builds up over thousands of edges. (The first quarter second is
// left out: while the speaker's high-pass settles after the first edge the
// crossings may shift a little.)
TEST_F(RunnerTest, TonesPlayAtTheMachinesPitch)
{
    for (const int half : {162, 435, 1332}) {
        SCOPED_TRACE(half);
        put("t.rom", tone_rom(half));
        ASSERT_EQ(0, run({"--rom", "t.rom", "--sound", "s.wav", "--frames", "65"})) << err;
        const sound::Wav wav = sound::read_wav(get("s.wav"));
        ASSERT_TRUE(wav.ok);
        const std::vector<double> at = sound::rising_crossings(wav.samples, 24000, wav.samples.size(), 256);
        const double expected_hz = 3549000.0 / (2 * half);
        const double period = 2.0 * half * 32 / 1183; // samples
        ASSERT_GT(at.size(), 1000u);
        const std::vector<sound::Tone> tones = sound::tones(at, 1000);
        ASSERT_EQ(1u, tones.size());
        EXPECT_EQ(at.size() - 1, tones[0].cycles) << "one steady tone from start to end";
        const double hz = tones[0].hz(wav.rate);
        EXPECT_NEAR(hz, expected_hz, expected_hz * 0.001);
        // The line the cycle count draws, placed through the crossings' middle.
        double start = 0;
        for (size_t i = 0; i < at.size(); ++i) start += (at[i] - double(i) * period) / double(at.size());
        double worst = 0;
        for (size_t i = 0; i < at.size(); ++i) worst = std::max(worst, std::abs(at[i] - (start + double(i) * period)));
        EXPECT_LT(worst, 0.05) << "samples off the cycle count";
        std::printf("half period %d cycles: %.2f Hz (the machine's %.2f Hz, %+.4f%%), %zu crossings, "
                    "furthest %.3f samples from their place\n",
                    half, hz, expected_hz, 100 * (hz / expected_hz - 1), at.size(), worst);
    }
}

// Pulse-width modulation, as one-bit music players mix voices: blocks of 64
// pulses of 7 cycles in 221 alternate with blocks of 64 near-square cycles
// (110 cycles on, 111 off). Each block's mean level, heard through a low-pass,
// is its share of time on; the difference between the blocks is the depth of
// the modulation, (110 - 7) * 2 / 221 of the swing between the two sides.
//   di ; ld hl,6800h ; ld d,01h ; ld e,20h
//   outer: ld c,64
//   a:     ld (hl),d ; ld (hl),e ; ld b,13 ; djnz $ ; jp $+3 ; jr $+2 ; dec c ; jp nz,a
//          ld c,64
//   b:     ld (hl),d ; ld b,7 ; djnz $ ; jp $+3 ; ld (hl),e ; ld b,6 ; djnz $ ; jp $+3
//          dec c ; jp nz,b ; jp outer
TEST_F(RunnerTest, ShortPulsesKeepTheirArea)
{
    put("t.rom", rom_image({{0x0000, {0xF3, 0x21, 0x00, 0x68, 0x16, 0x01, 0x1E, 0x20,
                                      0x0E, 0x40,                                     // 0008 outer
                                      0x72, 0x73, 0x06, 0x0D, 0x10, 0xFE, 0xC3, 0x13, // 000A a
                                      0x00, 0x18, 0x00, 0x0D, 0xC2, 0x0A, 0x00,       //
                                      0x0E, 0x40,                                     // 0019
                                      0x72, 0x06, 0x07, 0x10, 0xFE, 0xC3, 0x23, 0x00, // 001B b
                                      0x73, 0x06, 0x06, 0x10, 0xFE, 0xC3, 0x2B, 0x00, // 0023
                                      0x0D, 0xC2, 0x1B, 0x00, 0xC3, 0x08, 0x00}}}));  // 002B
    ASSERT_EQ(0, run({"--rom", "t.rom", "--frames", "2", "--sound", "s.wav", "--frames", "25"})) << err;
    const sound::Wav wav = sound::read_wav(get("s.wav"));
    ASSERT_TRUE(wav.ok);
    const std::vector<int16_t>& s = wav.samples;

    // The low-pass: a moving average over 6 samples (a pulse period and a
    // bit). Its zero crossings, either way, are the block boundaries.
    std::vector<int16_t> smooth(s.size(), 0);
    for (size_t i = 6; i < s.size(); ++i) smooth[i] = static_cast<int16_t>(sound::mean(s, i - 6, i));
    std::vector<size_t> edges;
    for (size_t i = 200; i < s.size(); ++i)
        if ((smooth[i - 1] < 0) != (smooth[i] < 0) && (edges.empty() || i - edges.back() > 100)) edges.push_back(i);
    ASSERT_GT(edges.size(), 40u);

    // A block lasts 64 * 221 cycles, 383 samples; its inside, clear of the
    // steps' spread either side of a boundary, is averaged.
    double depth = 0;
    int pairs = 0;
    for (size_t k = 0; k + 2 < edges.size(); ++k) {
        const size_t a0 = edges[k], a1 = edges[k + 1], b1 = edges[k + 2];
        ASSERT_NEAR(double(a1 - a0), 383, 30);
        const double first = sound::mean(s, a0 + 20, a1 - 20), second = sound::mean(s, a1 + 20, b1 - 20);
        depth += std::abs(second - first);
        ++pairs;
    }
    depth /= pairs;
    const double expected = 2.0 * (110 - 7) / 221 * 4 * 256; // volume 4: one side is 1024
    EXPECT_NEAR(depth, expected, expected * 0.03);
    std::printf("modulation depth %.1f, from the cycle counts %.1f (%+.2f%%)\n", depth, expected,
                100 * (depth / expected - 1));
}

TEST_F(RunnerTest, TraceWritesEveryInstruction)
{
    put("t.rom", screen_rom());
    ASSERT_EQ(0, run({"--rom", "t.rom", "--trace", "t.txt", "--frames", "1"})) << err;
    std::istringstream lines(text("t.txt"));
    std::string first, line;
    std::getline(lines, first);
    EXPECT_EQ(0u, first.rfind("0000  F3", 0)) << first;
    EXPECT_NE(std::string::npos, first.find("di")) << first;
    std::getline(lines, line);
    EXPECT_EQ(0u, line.rfind("0001  31 00 90", 0)) << line;
    size_t n = 2;
    while (std::getline(lines, line)) ++n;
    EXPECT_GT(n, 2000u); // 512 LDIR steps, then the 25-cycle loop for the rest of the frame
}

TEST_F(RunnerTest, SaveTrapWritesFilesInTheCurrentDirectory)
{
    put("named.rom", save_rom("HI"));
    put("nameless.rom", save_rom(""));
    std::vector<uint8_t> expected = {'V', 'Z', 'F', '0', 'H', 'I'};
    expected.resize(21, 0);
    expected.insert(expected.end(), {0xF0, 0xE9, 0x7A, 'A', 0x00, 0x00}); // RAM starts zeroed

    ASSERT_EQ(0, run({"--rom", "named.rom", "--frames", "1"})) << err;
    EXPECT_EQ(expected, get("HI.VZ"));
    // Told on standard error with the folder it went to.
    EXPECT_EQ("tallix: SAVED HI.VZ in " + fs::canonical(dir).string() + "\n", err);
    put("HI.VZ", {1, 2, 3});
    ASSERT_EQ(0, run({"--rom", "named.rom", "--frames", "1"})) << err;
    EXPECT_EQ(expected, get("HI.VZ")); // replaced

    put("001.VZ", {1});
    ASSERT_EQ(0, run({"--rom", "nameless.rom", "--frames", "1"})) << err;
    EXPECT_EQ(27u, get("002.VZ").size()); // header and three bytes
    EXPECT_EQ(std::vector<uint8_t>{1}, get("001.VZ"));

    for (int i = 3; i <= 999; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "%03d.VZ", i);
        put(n, {9});
    }
    ASSERT_EQ(0, run({"--rom", "nameless.rom", "--frames", "1"})) << err;
    EXPECT_NE(std::string::npos, err.find("999.VZ all exist")) << err;
    EXPECT_EQ(std::vector<uint8_t>{9}, get("999.VZ"));
    EXPECT_EQ(std::vector<uint8_t>{1}, get("001.VZ"));
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(".tmp", e.path().extension()) << e.path();
}

// Names whose characters are made safe for a file name can come out alike:
// "de" (the machine's inverse letters) and "*?" both give __.VZ. Neither
// replaces the other's file; each takes the next free name, and saving
// either again replaces its own file.
TEST_F(RunnerTest, SavesOfNamesMadeAlikeKeepEachOther)
{
    put("de.rom", save_rom("de"));
    put("star.rom", save_rom("*?"));
    const auto name_in = [this](const std::string& file) {
        const std::vector<uint8_t> f = get(file);
        return f.size() < 24 ? std::string() : std::string(f.begin() + 4, f.begin() + 6);
    };
    ASSERT_EQ(0, run({"--rom", "de.rom", "--frames", "1"})) << err;
    EXPECT_EQ("de", name_in("__.VZ"));
    ASSERT_EQ(0, run({"--rom", "star.rom", "--frames", "1"})) << err;
    EXPECT_EQ("de", name_in("__.VZ"));
    EXPECT_EQ("*?", name_in("__-2.VZ"));
    EXPECT_NE(std::string::npos, err.find("SAVED __-2.VZ")) << err;
    ASSERT_EQ(0, run({"--rom", "star.rom", "--frames", "1"})) << err;
    ASSERT_EQ(0, run({"--rom", "de.rom", "--frames", "1"})) << err;
    EXPECT_NE(std::string::npos, err.find("SAVED __.VZ")) << err;
    EXPECT_FALSE(fs::exists(dir / "__-3.VZ"));
    EXPECT_EQ("*?", name_in("__-2.VZ"));
}

// The joystick port as programs read it, through our BASIC's INP: each of
// the two sticks' lines on its address line, 63 when idle (bits 6 and 7 read
// 0), the values programs compare with (59 and 55 at INP(43), 47 at INP(39)).
TEST_F(RunnerTest, JoystickPortsAnswerByAddressLine)
{
    const std::string program = "10 A=INP(46):B=INP(45):C=INP(43):D=INP(39)\\n20 IF A+B+C+D=252 THEN 10\\n"
                                "30 PRINT A;B;C;D\\nRUN\\n";
    struct Case {
        const char* key;
        const char* shown; // INP(46) INP(45) INP(43) INP(39)
    };
    const Case cases[] = {
        {"UP", " 62  63  63  63"},     {"DOWN", " 61  63  63  63"},   {"LEFT", " 59  63  63  63"},
        {"RIGHT", " 55  63  63  63"},  {"FIRE", " 47  63  63  63"},   {"BUTTON", " 63  47  63  63"},
        {"UP2", " 63  63  62  63"},    {"DOWN2", " 63  63  61  63"},  {"LEFT2", " 63  63  59  63"},
        {"RIGHT2", " 63  63  55  63"}, {"FIRE2", " 63  63  47  63"},  {"BUTTON2", " 63  63  63  47"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(0, run({"--frames", "100", "--type", program, "--press", c.key, "--frames", "20", "--screen-text", "-"}))
            << err;
        ASSERT_EQ(16u * 33u, out.size());
        EXPECT_EQ(c.shown, out.substr(8 * 33, 15)) << c.key << "\n" << out;
    }
    ASSERT_EQ(0, run({"--frames", "100", "--type", "PRINT INP(32);INP(43);INP(39);INP(47)\\n", "--screen-text", "-"}))
        << err;
    EXPECT_EQ(" 63  63  63  63", out.substr(5 * 33, 15)) << out; // the command takes two rows
    EXPECT_EQ(2, run({"--press", "FIRE3"}));
    EXPECT_NE(std::string::npos, err.find("BUTTON2")) << err;
}

std::vector<uint8_t> vz_file(size_t data_len)
{
    std::vector<uint8_t> f(24 + data_len, 0x11);
    const uint8_t header[24] = {'V', 'Z', 'F', '0', 'G', 'A', 'M', 'E', 0, 0, 0, 0,
                                0,   0,   0,   0,   0,   0,   0,   0,   0, 0xF0, 0xE9, 0x7A};
    std::copy(std::begin(header), std::end(header), f.begin());
    return f;
}

TEST_F(RunnerTest, LoadRunsUntilTheTapeHasPlayed)
{
    put("t.rom", screen_rom());
    put("game.vz", vz_file(10));
    ASSERT_EQ(0, run({"--rom", "t.rom", "--load", "game.vz", "--screen-text", "-"})) << err;
    // 7000 silent units, a gap and 155 bytes of 48 units take 14,451 units of 983
    // cycles: 200 frames, and the tape ends at the first keyboard read after.
    ASSERT_EQ(16u * 33u, out.size());
    const int interrupts = code_of(out[15 * 33 + 30]) * 4;
    EXPECT_GE(interrupts, 196);
    EXPECT_LE(interrupts, 204);

    // A ROM that never reads the keyboard lets the tape play out unheard:
    // nothing loaded.
    put("halt.rom", rom_image({{0x0000, {0xF3, 0x76}}}));
    EXPECT_EQ(1, run({"--rom", "halt.rom", "--load", "game.vz"}));
    EXPECT_NE(std::string::npos,
              err.find("tallix: game.vz: the tape played to its end but the machine never read it: nothing loaded\n"))
        << err;
}

// A machine-code program (a demo or a music player) that starts as soon as
// our BASIC ROM has loaded it, turns interrupts off and never reads the
// keyboard: the tape ends after its last unit all the same, and --load
// returns with the program running.
TEST_F(RunnerTest, LoadEndsForAProgramThatNeverReadsTheKeyboard)
{
    std::vector<uint8_t> f = {'V', 'Z', 'F', '0', 'D', 'E', 'M', 'O'};
    f.resize(21, 0);
    f.insert(f.end(), {0xF1, 0x00, 0x90}); // machine code at 0x9000
    f.insert(f.end(), {0xF3,               // di
                       0x21, 0x00, 0x71,   // ld hl,7100h     row 8
                       0x36, 0x4F,         // ld (hl),'O'   (bit 6 set: the normal look)
                       0x23,               // inc hl
                       0x36, 0x4B,         // ld (hl),'K'
                       0x18, 0xFE});       // jr $
    put("demo.vz", f);
    ASSERT_EQ(0, run({"--frames", "50", "--load", "demo.vz", "--screen-text", "-"})) << err;
    ASSERT_EQ(16u * 33u, out.size());
    EXPECT_EQ("OK", out.substr(8 * 33, 2)) << out;
}

// A BASIC program whose chain of lines runs past the end of the file (cut
// short) loads all the same, with one line saying so.
TEST_F(RunnerTest, LoadOfACutShortBasicProgramWarns)
{
    std::vector<uint8_t> f = {'V', 'Z', 'F', '0', 'C', 'U', 'T'};
    f.resize(21, 0);
    f.insert(f.end(), {0xF0, 0xE9, 0x7A});
    // 10 PRINT "HI" and the start of a line 20 whose text is gone.
    f.insert(f.end(), {0xF4, 0x7A, 0x0A, 0x00, 0xB2, 0x20, 0x22, 0x48, 0x49, 0x22, 0x00, 0xFD, 0x7A, 0x14, 0x00});
    put("cut.vz", f);
    ASSERT_EQ(0, run({"--frames", "100", "--load", "cut.vz", "--type", "RUN\\n", "--screen-text", "-"})) << err;
    EXPECT_EQ("tallix: cut.vz: the BASIC program's lines run past the end of the file (cut short?); "
              "loading it all the same\n",
              err);
    EXPECT_NE(std::string::npos, out.find("FOUND CUT")) << out;
    EXPECT_NE(std::string::npos, out.find("\nHI ")) << out;
    // A whole program says nothing.
    f.resize(24 + 11);
    f.insert(f.end(), {0x00, 0x00});
    f[24] = 0xF4;
    put("whole.vz", f);
    ASSERT_EQ(0, run({"--frames", "100", "--load", "whole.vz"})) << err;
    EXPECT_EQ("", err);
}

TEST_F(RunnerTest, BadInputGetsAClearMessageAndStatus2)
{
    put("t.rom", screen_rom());
    put("short.rom", std::vector<uint8_t>(16383, 0));
    put("long.rom", std::vector<uint8_t>(16385, 0));
    put("big.vz", vz_file(70000));
    put("bad.vz", {'V', 'Z'});
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--rom", "short.rom"}, "16384"},
        {{"--rom", "long.rom"}, "16384"},
        {{"--rom", "missing.rom"}, "missing.rom"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames"}, "needs a value"},
        {{"--ram-fill", "256"}, "--ram-fill needs a byte"},
        {{"--ram-fill", "0x1G"}, "--ram-fill needs a byte"},
        {{"--ram-fill", "random:x"}, "--ram-fill needs a byte"},
        {{"--bogus"}, "unknown option"},
        {{"--rom", "t.rom", "--load", "missing.vz"}, "missing.vz"},
        {{"--rom", "t.rom", "--load", "big.vz"}, "too large"},
        {{"--rom", "t.rom", "--load", "bad.vz"}, "not a .VZ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(2, run(c.args)) << c.message;
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
    }
}

TEST_F(RunnerTest, OutputsStartedBeforeAFailedStepAreKept)
{
    put("t.rom", screen_rom());
    EXPECT_EQ(2, run({"--rom", "t.rom", "--sound", "s.wav", "--frames", "10", "--load", "missing.vz"}));
    EXPECT_GT(get("s.wav").size(), 44u);
}

} // namespace

#endif
