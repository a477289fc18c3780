// What the printer's tests share: the text the printer makes of codes, a ROM
// whose program prints a text through the ports, the codes it prints and the
// text they give, and a fixture with a folder of the test's own and a printer
// file.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "machine.h"
#include "printer.h"
#include "printer_file.h"

inline std::string text_of(const std::vector<uint8_t>& codes)
{
    PrinterText state;
    std::string out;
    for (uint8_t c : codes) {
        char utf8[printer_text_max];
        out.append(utf8, printer_text(state, c, utf8));
    }
    return out;
}

inline std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Waits for the busy line to read 0, prints the zero-terminated text at 0100h
// one character a frame (writing each to port 0Eh and then strobing on port
// 0Dh, as some programs do), then halts.
inline std::vector<uint8_t> printing_rom(const std::vector<uint8_t>& text)
{
    std::vector<uint8_t> rom(vz_rom_size, 0x76);
    const uint8_t code[] = {
        0xF3,             // di
        0x21, 0x00, 0x01, // ld hl,0100h
        0xDB, 0x00,       // loop: in a,(00h)
        0xE6, 0x01,       // and 1           busy?
        0x20, 0xFA,       // jr nz,loop
        0x7E,             // ld a,(hl)
        0xB7,             // or a
        0x28, 0x10,       // jr z,done
        0xD3, 0x0E,       // out (0Eh),a     the character
        0xD3, 0x0D,       // out (0Dh),a     a strobe on the next port
        0x23,             // inc hl
        0x01, 0x00, 0x10, // ld bc,1000h     about a frame and a half
        0x0B,             // wait: dec bc
        0x78,             // ld a,b
        0xB1,             // or c
        0x20, 0xFB,       // jr nz,wait
        0xC3, 0x04, 0x00, // jp loop
        0x76,             // done: halt
    };
    std::copy(std::begin(code), std::end(code), rom.begin());
    std::copy(text.begin(), text.end(), rom.begin() + 0x100);
    rom[0x100 + text.size()] = 0x00;
    return rom;
}

// Carriage return and line feed fall in different frames, so the runner's
// file shows whether the conversion remembers the return between flushes.
inline const std::vector<uint8_t> PRINTED = {'H', 'I', 0x0D, 0x0A, 0x8F, 0xC1, 0x07, '!', 0x0D};
inline const std::string PRINTED_TEXT = "HI\n\u2588A!\n";

class PrinterFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tallix-printer-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string contents(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void print(const std::vector<uint8_t>& codes)
    {
        for (uint8_t c : codes) printer->put(c);
    }

    std::filesystem::path dir;
    std::unique_ptr<PrinterFile> printer = std::make_unique<PrinterFile>();
};
