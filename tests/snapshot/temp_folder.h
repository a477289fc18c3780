// Folders and files of the snapshot tests' own: a fresh folder under the
// temporary directory for each purpose and process, and bytes written to a
// file whole.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline std::filesystem::path temp_folder(const char* name)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / (std::string("tallix-snapshot-") + name + "-" +
                                                      std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void write_bytes(const std::filesystem::path& p, const std::vector<uint8_t>& b)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
