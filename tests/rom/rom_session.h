// The headless runner driven from tests of our BASIC ROM: a fixture that runs
// the program in a folder of the test's own and collects the screens it
// dumps, and the bytes of a .VZ file.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "rom_build.h"

#ifdef TALLIX_PROGRAM


class RomSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("tallix_rom_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static std::string quoted(const std::string& s)
    {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }

    // Runs the program in the test's folder; every --screen-text - adds one
    // screen (16 rows, trailing blanks dropped) to `screens`.
    void run(const std::vector<std::string>& args)
    {
        std::string cmd = "cd " + quoted(dir.string()) + " && " + quoted(TALLIX_PROGRAM) + " --headless";
        if (testing_fast_basic()) cmd += " --basic-speed fast";
        for (const std::string& a : args) cmd += " " + quoted(a);
        cmd += " > out.txt 2> err.txt";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_text("err.txt");
        screens.clear();
        std::istringstream out(read_text("out.txt"));
        std::string line;
        for (int n = 0; std::getline(out, line); ++n) {
            if (n % 16 == 0) screens.emplace_back();
            screens.back().push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        }
    }
    std::string read_text(const char* name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write_bytes(const char* name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> read_bytes(const char* name) const
    {
        const std::string s = read_text(name);
        return {s.begin(), s.end()};
    }
    // The rows of the last screen after the last row equal to `command`,
    // up to the next READY; from the top for an empty command (after CLS).
    std::vector<std::string> after(const std::string& command, size_t screen = SIZE_MAX) const
    {
        const auto& rows = screen == SIZE_MAX ? screens.back() : screens.at(screen);
        size_t start = command.empty() ? 0 : rows.size();
        for (size_t i = 0; i < rows.size() && !command.empty(); ++i)
            if (rows[i] == command) start = i + 1;
        std::vector<std::string> out;
        for (size_t i = start; i < rows.size() && rows[i] != "READY"; ++i) out.push_back(rows[i]);
        return out;
    }
    // The one program line LIST showed on a screen cleared before it, its
    // rows (32 characters each but the last) joined up to READY.
    std::string listed_line(size_t screen) const
    {
        std::string listed;
        for (const auto& r : after("", screen)) listed += r + std::string(32 - r.size(), ' ');
        return listed.substr(0, listed.find_last_not_of(' ') + 1);
    }
    static std::string joined(const std::vector<std::string>& rows)
    {
        std::string s;
        for (const auto& r : rows) s += r + "\n";
        return s;
    }

    std::filesystem::path dir;
    std::vector<std::vector<std::string>> screens;
};

// A .VZ file image: magic, 17-byte name field, type, start, data.
inline std::vector<uint8_t> vz_file(const std::string& name, uint8_t type, uint16_t start, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> f = {'V', 'Z', 'F', '0'};
    for (size_t i = 0; i < 17; ++i) f.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    f.push_back(type);
    f.push_back(static_cast<uint8_t>(start));
    f.push_back(static_cast<uint8_t>(start >> 8));
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

#endif // TALLIX_PROGRAM
