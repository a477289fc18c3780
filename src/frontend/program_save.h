// Where a program the machine saves goes on the host. The save trap hands
// over the program as a .VZ image; here it gets its file: NAME.VZ after the
// name the machine gave it (made safe for a file name), or the first free
// number from 001.VZ to 999.VZ when it has none. The window and the runner
// both save through this, and a CLOAD of a name finds the file again. A tape
// recorded from the cassette port (F8) is named the same way, as NAME.WAV.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The files a save looks at and writes, and where it tells the user about
// them: the current folder for the programs, memory for the tests.
class SaveFolder {
public:
    // Whether a file of this name can be opened for reading.
    virtual bool file_exists(const char* name) = 0;
    // Reads up to `capacity` bytes from the start of a file; returns how many
    // it read (0 when it cannot be read).
    virtual size_t read_file(const char* name, uint8_t* dest, size_t capacity) = 0;
    // Writes a whole file so that a failed write never destroys a file it
    // would replace; tells the user of the saved file or of the failure.
    virtual bool write_file(const char* name, const uint8_t* data, size_t size) = 0;
    // A message for the user; one line.
    virtual void message(const char* text) = 0;

protected:
    ~SaveFolder() = default;
};

// The file-name form of the name in a .VZ header (its 17 name bytes up to
// the first zero): letters, digits and harmless punctuation kept; anything
// that could be a path separator, a wildcard or an extension dot (and the
// machine's inverse letters, lower case on the host) becomes '_'.
std::string program_file_stem(const uint8_t* header);

// Saves a .VZ image (`size` bytes, header included) in `folder`: a name the
// host takes as it is replaces the file of that name; a name with
// characters made safe ("de" and "*?" both give __.VZ) replaces only a file
// holding a program of exactly that name, and takes NAME-2.VZ, NAME-3.VZ,
// ... otherwise; a program without a name takes the first number not in
// use. Returns the file's name, or empty when nothing was written (every
// name taken, said in a message; or the write failed).
std::string save_program(SaveFolder& folder, const uint8_t* file, size_t size);

// The files among `files` (a folder's file names) that a save of a program
// called `name` (its bytes as the machine has them, zero-terminated, as a
// CLOAD asks for it) would have written: NAME.VZ for a name the host takes as
// it is; NAME.VZ, NAME-2.VZ, ... NAME-999.VZ for a name made safe, where the
// file of exactly that name may be any of them. Any case of the letters is
// taken (a file copied from elsewhere as name.vz); the order is the one the
// save tries them in, a name spelled exactly as the save spells it before
// the others. Whether a file holds the program asked for is its header's to
// say.
std::vector<std::string> saved_program_files(const std::vector<std::string>& files, const char* name);

// The file for a tape recorded from the cassette port, named like a saved
// program after `program` (the program last loaded; its letters as
// capitals, other characters made safe as above): NAME.WAV, else
// NAME-2.WAV to NAME-999.WAV; without a name, 001.WAV to 999.WAV. Only a
// name nothing in `folder` has; empty when every one is taken.
std::string tape_recording_name(SaveFolder& folder, const std::string& program);
// The names tape_recording_name tries, for a message ("GAME.WAV to
// GAME-999.WAV", "001.WAV to 999.WAV").
std::string tape_recording_names(const std::string& program);
