// Naming the files of saved programs: NAME.VZ, NAME-2.VZ for another
// program whose name gives the same file name, 001.VZ to 999.VZ for programs
// without a name, and the messages when every name is taken; tapes recorded
// from the cassette port alike, as .WAV files.
#include "program_save.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "vz.h"

namespace {

// Numbered names for programs saved without a name: 001.VZ to 999.VZ; and
// as many for a name made safe that another program's file already has.
constexpr int numbered_names = 999;

char file_name_char(uint8_t c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c);
    if (c >= 0x01 && c <= 0x39 && c != '*' && c != '+' && c != ',' && c != '.' && c != '/')
        return static_cast<char>(c);
    return '_';
}

// Whether the file at `name` holds a program of exactly this header name (the
// 17 name bytes of a .VZ header, as the machine had them).
bool same_program_name(SaveFolder& folder, const char* name, const uint8_t* header)
{
    uint8_t head[vz_header_size];
    if (folder.read_file(name, head, sizeof head) != sizeof head) return false;
    return std::memcmp(head + 4, header + 4, vz_name_max) == 0;
}

} // namespace

std::string program_file_stem(const uint8_t* header)
{
    std::string stem;
    for (size_t i = 0; i < vz_name_max && header[4 + i] != 0; ++i) stem += file_name_char(header[4 + i]);
    return stem;
}

std::string save_program(SaveFolder& folder, const uint8_t* file, size_t size)
{
    if (size < vz_header_size) return {};
    const std::string stem = program_file_stem(file);
    std::string name;
    if (!stem.empty() && stem.find('_') == std::string::npos) {
        // A name the host takes as it is: saving it again replaces the file.
        name = stem + ".VZ";
    } else if (!stem.empty()) {
        // Characters made safe for a file name: the file is this program's to
        // replace only when it holds a program of exactly this name; another
        // one takes the next free name.
        for (int i = 1; i <= numbered_names && name.empty(); ++i) {
            const std::string candidate = i == 1 ? stem + ".VZ" : stem + "-" + std::to_string(i) + ".VZ";
            if (!folder.file_exists(candidate.c_str()) || same_program_name(folder, candidate.c_str(), file))
                name = candidate;
        }
        if (name.empty()) {
            char text[160];
            std::snprintf(text, sizeof text, "save skipped: %s.VZ to %s-%d.VZ all hold other programs", stem.c_str(),
                          stem.c_str(), numbered_names);
            folder.message(text);
            return {};
        }
    } else {
        for (int i = 1; i <= numbered_names && name.empty(); ++i) {
            char candidate[16];
            std::snprintf(candidate, sizeof candidate, "%03d.VZ", i);
            if (!folder.file_exists(candidate)) name = candidate;
        }
        if (name.empty()) {
            // Every numbered name is taken; overwriting one would lose a
            // program the user saved earlier.
            folder.message("save skipped: 001.VZ to 999.VZ all exist; name the program or "
                           "move some files away");
            return {};
        }
    }
    return folder.write_file(name.c_str(), file, size) ? name : std::string();
}

namespace {

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The number N of "-N" (2 to 999, no leading zero), else 0.
int copy_number(const std::string& digits)
{
    if (digits.empty() || digits.size() > 3 || digits[0] == '0') return 0;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 2 && n <= numbered_names ? n : 0;
}

// A program's name as the stem of a tape recording's file: capitals, and
// what a saved program's name would have made safe; the stand-ins at the
// ends are dropped.
std::string recording_stem(const std::string& program)
{
    std::string stem;
    for (char c : program) {
        const auto u = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        stem += file_name_char(u);
    }
    const size_t first = stem.find_first_not_of("_ ");
    if (first == std::string::npos) return {};
    return stem.substr(first, stem.find_last_not_of("_ ") - first + 1);
}

std::string recording_candidate(const std::string& stem, int i)
{
    char numbered[16];
    std::snprintf(numbered, sizeof numbered, "%03d.WAV", i);
    if (stem.empty()) return numbered;
    return i == 1 ? stem + ".WAV" : stem + "-" + std::to_string(i) + ".WAV";
}

} // namespace

std::vector<std::string> saved_program_files(const std::vector<std::string>& files, const char* name)
{
    uint8_t header[vz_header_size] = {};
    for (size_t i = 0; i < vz_name_max && name[i]; ++i) header[4 + i] = static_cast<uint8_t>(name[i]);
    const std::string stem = program_file_stem(header);
    if (stem.empty()) return {};
    const bool made_safe = stem.find('_') != std::string::npos;
    const std::string wanted = lower(stem);
    struct Found {
        int number; // 1 for NAME.VZ, N for NAME-N.VZ
        bool exact; // spelled as the save spells it
        const std::string* file;
    };
    std::vector<Found> found;
    for (const std::string& file : files) {
        const std::string l = lower(file);
        if (l.size() < wanted.size() + 3 || l.compare(0, wanted.size(), wanted) != 0 ||
            l.compare(l.size() - 3, 3, ".vz") != 0)
            continue;
        const std::string middle = l.substr(wanted.size(), l.size() - 3 - wanted.size());
        int number = 0;
        if (middle.empty()) number = 1;
        else if (made_safe && middle[0] == '-') number = copy_number(middle.substr(1));
        if (number == 0) continue;
        const std::string spelled = number == 1 ? stem + ".VZ" : stem + "-" + std::to_string(number) + ".VZ";
        found.push_back({number, file == spelled, &file});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.number != b.number) return a.number < b.number;
        if (a.exact != b.exact) return a.exact;
        return *a.file < *b.file;
    });
    std::vector<std::string> names;
    for (const Found& f : found) names.push_back(*f.file);
    return names;
}

std::string tape_recording_name(SaveFolder& folder, const std::string& program)
{
    const std::string stem = recording_stem(program);
    for (int i = 1; i <= numbered_names; ++i) {
        std::string name = recording_candidate(stem, i);
        if (!folder.file_exists(name.c_str())) return name;
    }
    return {};
}

std::string tape_recording_names(const std::string& program)
{
    const std::string stem = recording_stem(program);
    return recording_candidate(stem, 1) + " to " + recording_candidate(stem, numbered_names);
}
