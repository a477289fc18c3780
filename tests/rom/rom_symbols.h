// The assembler's symbol table of our ROM, for tests that find routines and
// fixed addresses by name. pasmo writes one "NAME EQU 01234H" line per symbol.
#pragma once
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "rom_build.h"

inline std::map<std::string, unsigned> read_symbols_file(const char* path)
{
    std::map<std::string, unsigned> symbols;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, equ, value;
        if (!(fields >> name >> equ >> value) || equ != "EQU" || value.empty() || value.back() != 'H') continue;
        symbols[name] = static_cast<unsigned>(std::stoul(value.substr(0, value.size() - 1), nullptr, 16));
    }
    return symbols;
}

// The symbols of the build under test (see rom_build.h).
inline std::map<std::string, unsigned> read_symbols()
{
    return read_symbols_file(testing_fast_basic() ? TALLIX_ROM_FAST_SYMBOLS_FILE : TALLIX_ROM_SYMBOLS_FILE);
}
