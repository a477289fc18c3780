// The host's file services for the machine: reading a dropped file into a
// fixed buffer, listing a folder, writing saved files safely, the folder the
// user's state is kept in, and the default host that the headless runner and
// the SDL program build on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host.h"
#include "program_save.h"
#include "tape_decode.h"

enum class ReadResult { ok, cannot_open, is_directory, too_large, read_error };

// Reads the whole file at `path` into `dest`, never more than `capacity`
// bytes: a longer file is refused as too_large without writing past the end.
// A directory or a device is refused as is_directory before anything is read.
ReadResult read_file_into(const char* path, uint8_t* dest, size_t capacity, size_t& size);

// A one-line description of a failed read, naming the file.
std::string read_failure_message(const char* path, ReadResult r);

// True when the file at `path` opens with the mark of a sound recording
// (WAV, FLAC, Ogg or MP3; sound_file.h): a drop or --load then plays it as a
// tape recording instead of reading a .VZ image.
bool file_is_recording(const char* path);

// A sound recording read for playing or converting.
struct RecordingFile {
    TapeLevels levels;
    TapeScan scan;        // what our decoder finds on it
    std::string cut_note; // when the file holds less sound than it says, or breaks off
};

// Reads a recording a block at a time through the host's decoder
// (sound_file.h) into the level detector, then has our decoder look for
// files on it. False when it cannot be played, with `error` one line naming
// the file and the reason.
bool read_recording_file(const char* path, RecordingFile& rec, std::string& error);

// Why our decoder finds no good program on a recording ("no leader found",
// "\"NAME\": checksum wrong at byte n ..."); empty when it finds one.
std::string recording_doubt(const RecordingFile& rec);

// One line worth telling about a program file a drop has just loaded (its
// `size` bytes), naming the file: a BASIC program whose lines run past the
// end of the file. Empty when all is well.
std::string parsed_program_note(const char* path, const uint8_t* file, size_t size);

// What a folder holds, by name: its entries but "." and "..", in the order
// the host gives them, each a folder (a link to one too) or not. A folder
// that cannot be read is told by `readable` false with the reason in
// `problem` ("permission denied"), and lists nothing.
struct FolderEntry {
    std::string name;
    bool folder = false;
};
struct FolderListing {
    bool readable = false;
    std::string problem;
    std::vector<FolderEntry> entries;
};
FolderListing read_folder(const std::string& path);

// The current folder, for messages ("/home/u/games"); "." when unknown.
std::string current_folder();

// The folder the program keeps the user's state in (the machine kept for a
// resume): $XDG_STATE_HOME/tallix when that names an absolute folder, else
// $HOME/.local/state/tallix; empty when neither is set. Not made here.
std::string host_state_folder();

// The folder for Tallix's configuration (its settings): "tallix" in
// $XDG_CONFIG_HOME, or in ~/.config when that is unset, empty or not an
// absolute path, as the desktop's base directory rules say. Not created
// here. Empty when neither variable gives a folder.
std::string host_config_folder();

// Reads a ROM image that must be exactly `rom_size` bytes long into `rom`.
// On any failure (unreadable, shorter, longer) `rom` is left as it was and
// `error` holds a one-line message naming the file.
bool read_rom_file(const char* path, uint8_t* rom, size_t rom_size, std::string& error);

// Writes `data` to a temporary file beside `name`, then renames it into place,
// so a failed write never destroys the file it would replace. On failure the
// temporary file is removed and `error` describes what went wrong.
bool write_file_replacing(const char* name, const uint8_t* data, size_t size, std::string& error);

// Writes `data` as a new file `name`: to a temporary file beside it, then
// linked into place only while nothing is at that name, so no file is ever
// replaced (on a file system without links, put in place after a check).
// `taken` says a file is there already: nothing was written. On any other
// failure `error` describes it; no temporary file is left behind.
bool write_new_file(const char* name, const uint8_t* data, size_t size, bool& taken, std::string& error);

// The machine's host with files in the current directory: a program the
// machine saves is written there (program_save.h), told with the folder it
// went to, a failed save with the reason (user_message.h); no pointer.
// Hosts with a window add one.
class FileHost : public VzHost, public SaveFolder {
public:
    void program_saved(const uint8_t* file, size_t size) override { save_program(*this, file, size); }

    bool file_exists(const char* name) override;
    size_t read_file(const char* name, uint8_t* dest, size_t capacity) override;
    bool write_file(const char* name, const uint8_t* data, size_t size) override;
    void message(const char* text) override;

protected:
    ~FileHost() = default;
};
