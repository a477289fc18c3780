// A few Z80 instructions assembled by hand for the ROM's tests: machine code
// shaped like the programs that call the ROM, built as bytes at an origin.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// Bytes of Z80 code for a program built in a test, with the calls written
// out by name.
struct Code {
    std::vector<uint8_t> bytes;
    uint16_t org;
    explicit Code(uint16_t at) : org(at) {}
    Code& b(std::initializer_list<uint8_t> v)
    {
        bytes.insert(bytes.end(), v);
        return *this;
    }
    Code& w(uint8_t op, uint16_t v) { return b({op, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); }
    Code& call(uint16_t a) { return w(0xCD, a); }
    Code& jp(uint16_t a) { return w(0xC3, a); }
    Code& ld_hl(uint16_t v) { return w(0x21, v); }
    Code& ld_bc(uint16_t v) { return w(0x01, v); }
    Code& ld_de(uint16_t v) { return w(0x11, v); }
    Code& ld_a(uint8_t v) { return b({0x3E, v}); }
    Code& print_a() { return call(0x033A); }
    Code& print_char(char c) { return ld_a(static_cast<uint8_t>(c)).print_a(); }
    Code& newline() { return print_char('\r'); }
    uint16_t here() const { return static_cast<uint16_t>(org + bytes.size()); }
    // What to type to put the bytes in place: DATA lines of a dozen bytes
    // (lines 1, 13, 25 ...) and a loop that POKEs them.
    std::string typed() const
    {
        std::string text;
        for (size_t i = 0; i < bytes.size(); ++i)
            text += (i % 12 ? "," : "\n" + std::to_string(i + 1) + " DATA ") + std::to_string(bytes[i]);
        return text.substr(1) + "\nFOR I=0 TO " + std::to_string(bytes.size() - 1) + ":READ B:POKE " +
               std::to_string(org) + "+I,B:NEXT\n";
    }
    // Text at a fixed place after the code, zero-terminated.
    void text_at(uint16_t address, const std::string& s)
    {
        const size_t at = address - org;
        if (bytes.size() < at + s.size() + 1) bytes.resize(at + s.size() + 1, 0);
        std::memcpy(bytes.data() + at, s.data(), s.size());
        bytes[at + s.size()] = 0;
    }
};
