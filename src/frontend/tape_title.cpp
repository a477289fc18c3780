// The front end's words for a tape: the title, the program's name and a
// drop's result.
#include "tape_title.h"

#include <cstdio>

#include "vz.h"

std::string tape_program_name(const TapeStatus& tape)
{
    // The name as a person reads it: tapes pad their names (with spaces, or
    // with bytes that show nothing, 0x80 and the like), so only printable
    // ASCII is kept, and the spaces around it go.
    std::string name;
    if (!tape.header_known) return name;
    for (const char* p = tape.name; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F) name += static_cast<char>(c);
    }
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

std::string tape_title(const TapeStatus& tape, const std::string& file_name)
{
    // The program's name as the tape has it, or the file's when it has none.
    const std::string name = tape_program_name(tape);
    const std::string title = "Tallix \u2014 " + (name.empty() ? file_name : name);
    const std::string loading = " loading " + std::to_string(tape.progress) + " %";
    if (!tape.header_known) return tape.progress == 100 ? title : title + loading;
    char kind[16];
    if (tape.type == vz_type_basic) std::snprintf(kind, sizeof kind, "BASIC");
    else if (tape.type == vz_type_machine_code) std::snprintf(kind, sizeof kind, "machine code");
    else std::snprintf(kind, sizeof kind, "type %02X", tape.type);
    if (tape.progress != 100) return title + " (" + kind + ")" + loading;
    char addresses[32];
    std::snprintf(addresses, sizeof addresses, "%04X\u2013%04X", tape.start, tape.end);
    return title + " (" + kind + ", " + addresses + ")";
}

const char* drop_result_text(DropResult r)
{
    switch (r) {
    case DropResult::loaded: return "loading: CLOAD typed, tape playing";
    case DropResult::empty: return "not loaded: the file is empty";
    case DropResult::too_large: return "not loaded: the file is larger than any program of this machine";
    case DropResult::not_a_program: return "not loaded: not a .VZ program file (bad header or size)";
    case DropResult::tape_too_long: return "not loaded: the program is too long for a cassette";
    }
    return "not loaded";
}
