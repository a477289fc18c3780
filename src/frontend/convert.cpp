// The converter between .VZ programs and tape recordings. A program becomes
// a recording with the machine's tape format and the timing of recordings
// made for real machines (a 255-byte leader, 272 and 590 us half-cycles, a
// 4 ms pause after the name), as 8-bit mono PCM WAV. A recording (WAV, FLAC,
// Ogg or MP3) goes through the same reader, level detector and decoder as a
// recording played on the machine, and each good file found becomes a .VZ
// file. Files are written as
// the save trap writes them: to a temporary file, renamed into place.
#include "convert.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "convert_disk.h"
#include "host_files.h"
#include "outcome.h"
#include "tape_decode.h"
#include "user_message.h"
#include "vz.h"
#include "wav.h"

namespace {

constexpr uint32_t default_rate = 44100;

const char usage_text[] =
    "usage: tallix --convert IN.vz OUT.wav [--rate N] [--force]\n"
    "       tallix --convert IN.wav OUT.vz [--name NAME] [--force]\n"
    "Turns a .VZ program into a tape recording a real machine can load (WAV,\n"
    "8-bit mono, 44100 samples a second unless --rate says otherwise, from 8000\n"
    "to 96000), or the programs on a tape recording (WAV, FLAC, Ogg or MP3)\n"
    "into .VZ files. A recording holding several programs gives OUT-1.vz,\n"
    "OUT-2.vz, ... in their order on tape, or only the one named with --name. A\n"
    "file already there is not replaced unless --force is given.\n";

void report(const std::string& text) { report_line(text); }

std::string lower(std::string s)
{
    // std::tolower is undefined for negative values other than EOF, and a plain char above 0x7F
    // may be negative, hence the cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool ends_with(const std::string& s, const std::string& tail)
{
    // Only `s` is lowered, so `tail` must be passed in lower case. The size test comes first
    // because the unsigned subtraction would wrap for a name shorter than the tail.
    return s.size() >= tail.size() && lower(s.substr(s.size() - tail.size())) == tail;
}

// OUT.vz with "-n" before its extension.
std::string numbered(const std::string& out, int n)
{
    const size_t slash = out.find_last_of('/');
    size_t dot = out.find_last_of('.');
    // A dot before the last slash belongs to a directory, so the number then goes at the very end:
    // "a/b.vz" with 2 gives "a/b-2.vz", but "my.dir/tape" gives "my.dir/tape-2".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = out.size();
    return out.substr(0, dot) + "-" + std::to_string(n) + out.substr(dot);
}

// What a file is, for the user: type, name and addresses.
std::string describe(uint8_t type, const char* name, uint16_t start, uint16_t end)
{
    char addresses[48];
    // `end` is the address after the last byte: 7AE9-7B00 is 23 bytes.
    std::snprintf(addresses, sizeof addresses, " %04X-%04X (%u bytes)", start, end, unsigned(end - start));
    return tape_type_name(type) + " \"" + name + "\"" + addresses;
}

// --force: outputs already there are replaced; without it they are kept and
// the conversion says so.
bool replace_outputs = false;

bool write_out(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    if (!replace_outputs && std::filesystem::exists(path, ec)) {
        report(path + ": already there, not replaced (--force replaces it)");
        return false;
    }
    std::string error;
    if (write_file_replacing(path.c_str(), bytes.data(), bytes.size(), error)) return true;
    report(error);
    return false;
}

// A .VZ image of a file read from tape.
std::vector<uint8_t> vz_image(const TapeFile& f)
{
    return vz_file(f.name, f.type, f.start, f.data.data(), f.data.size());
}

bool same_name(const std::string& wanted, const char* on_tape)
{
    const std::string a = lower(wanted), b = lower(on_tape);
    return a == b;
}

// A .VZ program file, read and parsed once.
struct ProgramFile {
    char name[32];
    uint8_t type = 0;
    uint16_t start = 0, len = 0;
    // `len` is 16 bits, at most 65535, so it cannot exceed this array.
    uint8_t data[65536];
};

// Reads `in` as a .VZ program file into `p`; when it is not one, says why in
// one line.
bool read_program_file(const std::string& in, ProgramFile& p)
{
    static uint8_t file[65536];
    size_t size = 0;
    const ReadResult r = read_file_into(in.c_str(), file, sizeof file, size);
    if (r != ReadResult::ok && r != ReadResult::too_large) {
        report(read_failure_message(in.c_str(), r));
        return false;
    }
    if (r == ReadResult::too_large || size == 0 || !vz_parse(file, size, p.name, p.type, p.start, p.len, p.data)) {
        report(in + ": not converted: neither a .VZ program file nor a sound recording (WAV, FLAC, Ogg or MP3)");
        return false;
    }
    return true;
}

int program_to_recording(const ProgramFile& p, const std::string& out, uint32_t rate)
{
    const char* name = p.name;
    const uint8_t type = p.type;
    const uint16_t start = p.start, len = p.len;
    const uint8_t* data = p.data;
    const TapeProgram program{type, name, start, data, len};
    const std::vector<int16_t> samples = tape_render(&program, 1, rate);
    if (!write_out(out, wav_make(samples.data(), samples.size(), rate, 8))) return exit_failed;
    char length[64];
    // The playing time is samples divided by rate, in floating point: 441,000 samples at 44,100 Hz
    // print as 10.0 s.
    std::snprintf(length, sizeof length, ", %u Hz, %.1f s", unsigned(rate), double(samples.size()) / rate);
    std::printf("%s: %s%s\n", out.c_str(), describe(type, name, start, uint16_t(start + len)).c_str(), length);
    return exit_ok;
}

int recording_to_programs(const std::string& in, const std::string& out, const std::string& wanted)
{
    RecordingFile rec;
    std::string error;
    if (!read_recording_file(in.c_str(), rec, error)) {
        report(error);
        return exit_refused;
    }
    if (!rec.cut_note.empty()) report(in + ": " + rec.cut_note + "; converting what is there");
    const std::vector<TapeFile>& files = rec.scan.files;
    if (files.empty()) {
        report(in + ": nothing converted: " + rec.scan.problem);
        return exit_failed;
    }
    if (!wanted.empty()) {
        std::string names;
        for (const TapeFile& f : files) {
            if (!same_name(wanted, f.name)) continue;
            if (!f.problem.empty()) {
                report(in + ": \"" + f.name + "\": " + f.problem);
                return exit_failed;
            }
            if (!write_out(out, vz_image(f))) return exit_failed;
            std::printf("%s: %s\n", out.c_str(), describe(f.type, f.name, f.start, f.end).c_str());
            return exit_ok;
        }
        for (const TapeFile& f : files) names += std::string(names.empty() ? "" : ", ") + "\"" + f.name + "\"";
        report(in + ": no file named \"" + wanted + "\" on it (it holds " + names + ")");
        return exit_failed;
    }
    int rc = exit_ok;
    for (size_t i = 0; i < files.size(); ++i) {
        const TapeFile& f = files[i];
        if (!f.problem.empty()) {
            report(in + ": \"" + f.name + "\": " + f.problem);
            rc = exit_failed;
            continue;
        }
        const std::string path = files.size() == 1 ? out : numbered(out, static_cast<int>(i + 1));
        if (!write_out(path, vz_image(f))) {
            rc = exit_failed;
            continue;
        }
        std::printf("%s: %s\n", path.c_str(), describe(f.type, f.name, f.start, f.end).c_str());
    }
    return rc;
}

bool parse_rate(const std::string& s, uint32_t& rate)
{
    if (s.empty() || s.size() > 6) return false;
    uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v < recording_min_rate || v > recording_max_rate) return false;
    rate = v;
    return true;
}

} // namespace

int convert_main(int argc, char** argv)
{
    if (convert_disk_wanted(argc, argv)) return convert_disk_main(argc, argv);
    replace_outputs = false;
    std::vector<std::string> files;
    uint32_t rate = default_rate;
    bool rate_given = false;
    std::string name;
    bool name_given = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(usage_text, stdout);
            std::fputs(convert_disk_usage, stdout);
            return exit_ok;
        }
        if (a == "--force") {
            replace_outputs = true;
            continue;
        }
        if (a == "--rate" || a == "--name") {
            if (i + 1 >= argc) {
                report(a + " needs a value");
                return exit_refused;
            }
            const std::string v = argv[++i];
            if (a == "--rate") {
                if (!parse_rate(v, rate)) {
                    report("--rate needs a whole number of samples a second from 8000 to 96000, not '" + v + "'");
                    return exit_refused;
                }
                rate_given = true;
            } else {
                name = v;
                name_given = true;
            }
            continue;
        }
        if (a.size() > 1 && a[0] == '-') {
            report("unknown option " + a + " for --convert");
            std::fputs(usage_text, stderr);
            std::fputs(convert_disk_usage, stderr);
            return exit_refused;
        }
        files.push_back(a);
    }
    if (files.size() != 2) {
        report("--convert needs an input and an output file");
        std::fputs(usage_text, stderr);
        std::fputs(convert_disk_usage, stderr);
        return exit_refused;
    }
    const std::string& in = files[0];
    const std::string& out = files[1];
    if (file_is_recording(in.c_str())) {
        if (rate_given) {
            report("--rate is for writing a recording; " + in + " is a recording already");
            return exit_refused;
        }
        if (!ends_with(out, ".vz")) {
            report("a recording becomes .VZ files: name the output FILE.vz, not " + out);
            return exit_refused;
        }
        return recording_to_programs(in, out, name_given ? name : std::string());
    }
    // Anything else must be a program, whatever the names given: a picture
    // is not called a program in a message about the output's name.
    static ProgramFile program;
    if (!read_program_file(in, program)) return exit_refused;
    if (name_given) {
        report("--name picks a program from a recording; " + in + " is not one");
        return exit_refused;
    }
    if (!ends_with(out, ".wav")) {
        report("a .VZ program becomes a recording: name the output FILE.wav, not " + out);
        return exit_refused;
    }
    return program_to_recording(program, out, rate);
}
