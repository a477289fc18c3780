// Fuzz target: the ROM-image loader behind --rom. The input is written to a
// file and loaded; only an image of exactly 16,384 bytes may be taken, and a
// refused file must leave the image in use untouched and give a one-line
// message. An accepted image is then run as the machine's ROM for a frame:
// arbitrary code over the machine's real bus (keyboard window, latch, video
// banks, ports, the save trap).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "host.h"
#include "host_files.h"
#include "vz_machine.h"

namespace {

std::string file_path;

void remove_file_and_dir()
{
    std::remove(file_path.c_str());
    std::remove(file_path.substr(0, file_path.rfind('/')).c_str());
}

const std::string& temp_file()
{
    if (file_path.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tallix-fuzz-rom-XXXXXX";
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        file_path = pattern + "/image.rom";
        std::atexit(remove_file_and_dir);
    }
    return file_path;
}

uint8_t rom[vz_rom_size];
VzMachine machine;

// Takes what the ROM prints and saves, and drops it.
VzSilentHost host;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = temp_file();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, f) == size);
    FUZZ_CHECK(std::fclose(f) == 0);

    std::memset(rom, 0xC7, sizeof rom);
    std::string error;
    const bool ok = read_rom_file(path.c_str(), rom, sizeof rom, error);
    FUZZ_CHECK(ok == (size == vz_rom_size));
    if (!ok) {
        for (uint8_t b : rom) FUZZ_CHECK(b == 0xC7);
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        FUZZ_CHECK(error.find(path) != std::string::npos);
        return 0;
    }
    FUZZ_CHECK(std::memcmp(rom, data, vz_rom_size) == 0);

    VzConfig config;
    config.rom = rom;
    vz_power_on(machine, config);
    vz_run_frame(machine, host);
    // The ROM stays read-only whatever the code did.
    FUZZ_CHECK(std::memcmp(machine.board.memory, rom, vz_rom_size) == 0);
    return 0;
}
