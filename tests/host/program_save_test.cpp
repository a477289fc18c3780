// Where a program the machine saves goes: the file-name form of its name,
// NAME.VZ replaced by a save of the same name, the numbered names of
// nameless programs, NAME-2.VZ for another program whose name comes out
// alike, and nothing written (with one message) when every name is taken;
// and a CLOAD of a name finding that file again. The runner's tests write
// and find real files the same way end to end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "program_save.h"
#include "vz.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A folder in memory: the files in it, and what the user was told.
class MemoryFolder final : public SaveFolder {
public:
    bool file_exists(const char* name) override { return files.count(name) != 0; }
    size_t read_file(const char* name, uint8_t* dest, size_t capacity) override
    {
        const auto it = files.find(name);
        if (it == files.end()) return 0;
        const size_t n = it->second.size() < capacity ? it->second.size() : capacity;
        std::memcpy(dest, it->second.data(), n);
        return n;
    }
    bool write_file(const char* name, const uint8_t* data, size_t size) override
    {
        files[name] = Bytes(data, data + size);
        return true;
    }
    void message(const char* text) override { messages.emplace_back(text); }

    std::map<std::string, Bytes> files;
    std::vector<std::string> messages;
};

// A .VZ image as the save trap hands it over: the name's bytes as the
// machine has them, a BASIC program of three bytes.
Bytes program(const std::string& name, uint8_t first = 1)
{
    Bytes f(vz_header_size + 3, 0);
    std::memcpy(f.data(), "VZF0", 4);
    std::memcpy(f.data() + 4, name.data(), name.size() < vz_name_max ? name.size() : vz_name_max);
    f[21] = vz_type_basic;
    f[22] = 0xE9;
    f[23] = 0x7A;
    f[24] = first;
    f[25] = 2;
    f[26] = 3;
    return f;
}

std::string save(MemoryFolder& folder, const Bytes& file) { return save_program(folder, file.data(), file.size()); }

TEST(ProgramSaveTest, FileNameFormOfTheMachinesName)
{
    struct Case {
        std::string tape_name;
        const char* stem;
    };
    const Case cases[] = {
        {"HELLO.BAS", "HELLO_BAS"},
        {"hello", "_____"},
        {"", ""},
        {"A*B+C,D/E:F", "A_B_C_D_E_F"},
        {"GAME 2 (V1)!", "GAME 2 (V1)!"},
        {"\x80\xFF[\\]", "_____"},
        {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPQ"}, // all 17 bytes, no terminator
    };
    for (const Case& c : cases) EXPECT_EQ(c.stem, program_file_stem(program(c.tape_name).data())) << c.tape_name;
}

TEST(ProgramSaveTest, NamedProgramIsWrittenWithItsNameAndReplacesIt)
{
    MemoryFolder folder;
    const Bytes hello = program("HELLO");
    EXPECT_EQ("HELLO.VZ", save(folder, hello));
    EXPECT_EQ(hello, folder.files["HELLO.VZ"]);
    const Bytes again = program("HELLO", 7);
    EXPECT_EQ("HELLO.VZ", save(folder, again));
    EXPECT_EQ(again, folder.files["HELLO.VZ"]);
    EXPECT_EQ(1u, folder.files.size());
    EXPECT_TRUE(folder.messages.empty());
}

TEST(ProgramSaveTest, NamelessProgramTakesTheNextFreeNumber)
{
    MemoryFolder folder;
    folder.files["001.VZ"] = {1};
    folder.files["003.VZ"] = {3};
    EXPECT_EQ("002.VZ", save(folder, program("")));
    EXPECT_EQ("004.VZ", save(folder, program("")));
    EXPECT_EQ(Bytes{1}, folder.files["001.VZ"]);
    EXPECT_EQ(Bytes{3}, folder.files["003.VZ"]);
}

// "de" and "*?" both come out as __: neither replaces the other's file, and
// each replaces its own.
TEST(ProgramSaveTest, NamesMadeAlikeKeepEachOther)
{
    MemoryFolder folder;
    EXPECT_EQ("__.VZ", save(folder, program("de")));
    EXPECT_EQ("__-2.VZ", save(folder, program("*?")));
    EXPECT_EQ("__-2.VZ", save(folder, program("*?", 9)));
    EXPECT_EQ("__.VZ", save(folder, program("de", 9)));
    EXPECT_EQ(2u, folder.files.size());
    EXPECT_EQ(program("de", 9), folder.files["__.VZ"]);
    EXPECT_EQ(program("*?", 9), folder.files["__-2.VZ"]);
    folder.files["__-3.VZ"] = {1, 2}; // not a program: no header to compare
    EXPECT_EQ("__-4.VZ", save(folder, program("?*")));
}

TEST(ProgramSaveTest, NothingIsWrittenWhenEveryNameIsTaken)
{
    struct Case {
        const char* what;
        std::string name;
        std::string first, last; // the names taken
        const char* message;
    };
    const Case cases[] = {
        {"numbered", "", "001.VZ", "999.VZ",
         "save skipped: 001.VZ to 999.VZ all exist; name the program or move some files away"},
        {"made alike", "de", "__.VZ", "__-999.VZ", "save skipped: __.VZ to __-999.VZ all hold other programs"},
    };
    for (const Case& c : cases) {
        MemoryFolder folder;
        for (int i = 1; i <= 999; ++i) {
            char name[32];
            if (c.name.empty()) std::snprintf(name, sizeof name, "%03d.VZ", i);
            else if (i == 1) std::snprintf(name, sizeof name, "__.VZ");
            else std::snprintf(name, sizeof name, "__-%d.VZ", i);
            folder.files[name] = program("other");
        }
        ASSERT_EQ(1u, folder.files.count(c.first)) << c.what;
        ASSERT_EQ(1u, folder.files.count(c.last)) << c.what;
        EXPECT_EQ("", save(folder, program(c.name))) << c.what;
        EXPECT_EQ(999u, folder.files.size()) << c.what;
        for (const auto& [name, bytes] : folder.files) EXPECT_EQ(program("other"), bytes) << c.what << " " << name;
        ASSERT_EQ(1u, folder.messages.size()) << c.what;
        EXPECT_EQ(c.message, folder.messages[0]) << c.what;
    }
}

} // namespace

// A CLOAD of a name finds the file a save of that name writes, round trip:
// for every name saved into the folder, the lookup's first candidate that
// holds exactly that name is the file the save wrote. Then the lookup on its
// own terms: any case of the letters, the exact spelling first, a made-safe
// name's numbered copies in the save's order, and nothing else that merely
// starts alike.
TEST(ProgramSaveTest, ALoadOfANameFindsTheFileASaveOfItWrote)
{
    MemoryFolder folder;
    const std::string names[] = {"HELLO", "de", "*?", "?*", "A.B", "GAME 2", "X"};
    std::map<std::string, std::string> written;
    for (const std::string& n : names) written[n] = save(folder, program(n));
    std::vector<std::string> files;
    for (const auto& [file, bytes] : folder.files) files.push_back(file);
    for (const std::string& n : names) {
        std::string found;
        for (const std::string& f : saved_program_files(files, n.c_str())) {
            const Bytes& b = folder.files[f];
            if (std::memcmp(b.data() + 4, program(n).data() + 4, vz_name_max) == 0) {
                found = f;
                break;
            }
        }
        EXPECT_EQ(written[n], found) << n;
    }

    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"HELLO", {"hello.vz", "HELLO.VZ", "Hello.Vz", "HELLO-2.VZ", "HELLO.VZS", "HELLO2.VZ", "XHELLO.VZ"},
         {"HELLO.VZ", "Hello.Vz", "hello.vz"}},
        {"de", {"__-10.VZ", "__.vz", "__-2.VZ", "__-02.VZ", "__-1.VZ", "__-1000.VZ", "__-x.VZ"},
         {"__.vz", "__-2.VZ", "__-10.VZ"}},
        {"001", {"001.VZ", "1.VZ", "0001.VZ"}, {"001.VZ"}},
        {"", {".VZ", "001.VZ"}, {}}, // no name: nothing to look for
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, saved_program_files(c.files, c.name)) << c.name;
}

// A tape recorded from the cassette port is named like a saved program, but
// never takes a name in use: NAME.WAV (the program's name in capitals, made
// safe), then NAME-2.WAV on; 001.WAV on without a program; nothing when
// every name is taken.
TEST(ProgramSaveTest, TapeRecordingsTakeTheFirstFreeNameLikeSavedPrograms)
{
    MemoryFolder folder;
    struct Case {
        const char* program;
        const char* taken[2];
        const char* name;
    };
    const Case cases[] = {
        {"GAME", {nullptr, nullptr}, "GAME.WAV"},
        {"GAME", {"GAME.WAV", nullptr}, "GAME-2.WAV"},
        {"GAME", {"GAME.WAV", "GAME-2.WAV"}, "GAME-3.WAV"},
        {"hello", {nullptr, nullptr}, "HELLO.WAV"},     // a file's name, in the machine's capitals
        {"MY/GAME*", {nullptr, nullptr}, "MY_GAME.WAV"}, // made safe; the stand-in at the end dropped
        {"", {nullptr, nullptr}, "001.WAV"},
        {"", {"001.WAV", "001.VZ"}, "002.WAV"},
        {"**", {nullptr, nullptr}, "001.WAV"},
    };
    for (const Case& c : cases) {
        folder.files.clear();
        for (const char* t : c.taken)
            if (t) folder.files[t] = {};
        EXPECT_EQ(c.name, tape_recording_name(folder, c.program)) << c.program;
    }
    folder.files.clear();
    for (int i = 1; i <= 999; ++i) folder.files[i == 1 ? "GAME.WAV" : "GAME-" + std::to_string(i) + ".WAV"] = {};
    EXPECT_EQ("", tape_recording_name(folder, "GAME"));
    EXPECT_EQ("GAME.WAV to GAME-999.WAV", tape_recording_names("GAME"));
    EXPECT_EQ("001.WAV to 999.WAV", tape_recording_names(""));
    EXPECT_TRUE(folder.messages.empty());
}
