// One session of the machine, as the window and the headless runner both run
// it: the ROM shelf and power-on (with the disk drives and their DOS when
// they are fitted), the frame with what the host does after it
// (the speaker's samples taken, the printer's output written), loading a
// file by what it holds (a .VZ program, a tape recording, a snapshot), saving
// and restoring snapshots, keeping the machine for a resume before a reset,
// the loaded program's name and the title's words, and the text screen.
// Everything that happens comes back as an Outcome (outcome.h), worded here
// once for both front ends; the window shows its band text and prints its
// line, the runner prints the line and ends with its status. No SDL: the
// window adds what needs it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host_files.h"
#include "outcome.h"
#include "printer_file.h"
#include "snapshot_file.h"
#include "tape_recording.h"
#include "typed_text.h"
#include "typing.h"
#include "vz_machine.h"

// Where the speaker's samples go after every frame: the sound device, a
// recording. `volume` is the level they are made at (speaker_render).
class SoundSink {
public:
    virtual int volume() const = 0;
    virtual void take(const int16_t* samples, size_t n) = 0;

protected:
    ~SoundSink() = default;
};

// The host a session's machine runs with: saved programs in the current
// folder (FileHost), the printer's paper, written out after every frame, and
// the tape recorder on the cassette port. The window adds the light pen's
// pointer, the runner the trace.
class SessionHost : public FileHost {
public:
    void printer_byte(uint8_t code) override { printer.put(code); }
    void cassette_output(uint64_t cycle, int level) override { tape.output(cycle, level); }
    PrinterFile printer;
    TapeRecording tape;

protected:
    ~SessionHost() = default;
};

// A file read for loading, and what it turned out to hold.
enum class FileKind { none, program, recording, snapshot };
struct HeldFile {
    FileKind kind = FileKind::none;
    std::string path;
    std::vector<uint8_t> program; // a .VZ program's bytes
    RecordingFile recording;      // a tape recording, read and decoded
};

// The character a text-screen code shows, for screen dumps: characters as
// themselves ('^' and '_' for the arrows), inverse letters in lower case,
// other inverse characters as themselves, semigraphics blocks as '#'.
char screen_text_char(uint8_t code);

class Session {
public:
    // The machine powered on with the built-in Tallix BASIC at the machine's
    // own speed, memory zeroed.
    Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    VzMachine& machine() { return *machine_; }
    const VzMachine& machine() const { return *machine_; }

    // --- the ROM shelf and power-on ------------------------------------------

    // The built-in Tallix BASIC: paced to the machine's own speed, or fast.
    static const uint8_t* builtin_rom(bool fast);
    // Reads the user's ROM file (--rom) onto the shelf, in place of an
    // earlier one; power_on(user_rom()) then runs it. Refused, with the
    // shelf as it was, when the file is no 16 KB ROM image.
    Outcome read_rom_file(const std::string& path);
    // The user's ROM on the shelf; null when none was read.
    const uint8_t* user_rom() const { return has_user_rom_ ? user_rom_.get() : nullptr; }
    const uint8_t* rom_in_use() const { return roms_.in_use(); }
    // What RAM and video memory hold at every later power-on and reset.
    void set_memory_fill(const MemoryFill& fill) { fill_ = fill; }
    // The built-in Tallix DOS, the disk controller's 8 KB ROM.
    static const uint8_t* builtin_dos();
    // From the next power-on the machine has the disk controller and its two
    // drives fitted, with the built-in DOS in its ROM (or has none: the
    // default). Disks go in with disk_insert_image (disk_controller.h).
    void fit_disk_drives(bool fitted) { disk_drives_ = fitted; }
    bool disk_drives_fitted() const { return disk_drives_; }
    // Starts the machine afresh on `rom` (one of the shelf's: builtin_rom or
    // user_rom), where that ROM waits for a command known; no program loaded.
    void power_on(const uint8_t* rom);
    // The user's reset: the title names no program any more (a tape in play
    // plays on unfollowed). The machine is kept for a resume first (below);
    // what is told says so: RESET, with F9 to undo it when the machine was
    // kept, or why it could not be.
    Outcome reset();

    // --- the frame -------------------------------------------------------------

    // One frame of the machine, then the speaker's samples into `sound` (none
    // made when null) and what the machine printed written out. Nothing is
    // allocated: the samples pass through a buffer of the session's own.
    void run_frame(SessionHost& host, SoundSink* sound);
    // A tape plays or text is being typed: the front ends run the machine
    // faster than its time (the window), or until it is done (the runner).
    bool hurrying() const;

    // --- typing ----------------------------------------------------------------

    // Has the machine type `utf8` through the typing engine, as a person
    // would type it on the machine (typed_text): letters as capitals, line
    // ends as RETURN, characters without a key left out. Done, with notes on
    // what was left out or will be cut; refused, nothing typed, when it does
    // not fit the engine. A text while another is being typed, or while a
    // load waits to type its CLOAD, is ignored.
    Outcome type(std::string_view utf8, TypedBy by);
    // A paste is being typed: the window runs the machine as fast as the
    // host allows while it lasts.
    bool typing_paste() const { return typing_paste_ && emu_vkey_busy(*machine_); }

    // --- loading ---------------------------------------------------------------

    // Reads the file at `path` into `file` and tells what it holds by its
    // content, changing nothing else: a snapshot (by its name or its mark;
    // read when it is restored), a tape recording (WAV, FLAC, Ogg or MP3, by
    // its mark; read and decoded; one with no tape signal at all is not
    // worth playing), or else a .VZ program (checked).
    static Outcome read(const std::string& path, HeldFile& file);
    // Loads what read() found: restores the snapshot, or plays the recording
    // or the program's tape with CLOAD typed, as `start` says; the file's
    // contents are taken. The title follows the load from here on.
    Outcome load(HeldFile& file, LoadStart start);
    // read() and load() in one.
    Outcome load(const std::string& path, LoadStart start);
    // How the load turned out, once its tape has played (call after frames):
    // done when the machine read the tape to its end, failed when it did not
    // or our decoder found no good program on the recording. Nothing to tell
    // while the tape plays or when no load is followed.
    Outcome follow_load();
    // A load is followed: its tape plays or waits to.
    bool following_load() const { return following_; }

    // --- the tape the machine's own loader asks for --------------------------

    // Once the ROM hunts for a tape at its loader with none in play (CLOAD
    // "NAME", CRUN "NAME" or VERIFY "NAME" typed with nothing loading), the
    // program saved under that name in the current folder (NAME.VZ, as a
    // save names it) is played as the tape: as a drop plays it, but with
    // nothing typed, as the machine runs its CLOAD already; the title follows
    // the load. A program saved without a name (001.VZ) plays under the name
    // asked for; a file of the name holding a program of another name is not
    // played (the loader would skip it), and told. With no name asked for or
    // no such file the machine waits on, as it would for a tape, and nothing
    // is told. The folder is looked at once each time the hunt begins. Call
    // after frames.
    Outcome answer_tape_loader();

    // --- snapshots -------------------------------------------------------------

    // Saves the machine as a snapshot at `path` (written atomically).
    Outcome save_snapshot(const std::string& path);
    // Saves it as the first free NAME-1.vzs, NAME-2.vzs, ... in the current
    // folder, NAME being the program's (TALLIX for none); remembered as the
    // last one saved.
    Outcome save_next_snapshot();
    // The full path of the snapshot save_next_snapshot wrote last; empty
    // when none.
    const std::string& last_snapshot() const { return last_snapshot_; }
    // Restores a snapshot under the ROM it was taken with: the machine goes on
    // from there, and a tape it was playing is followed again. Refused, with
    // the machine exactly as it was, when it cannot be.
    Outcome restore_snapshot(const std::string& path);

    // --- the machine kept for a resume --------------------------------------------

    // From now on the machine is kept in `folder` (resume_store.h) before
    // every reset, the user's and a drop's, and when keep_for_resume is
    // called; empty, the default (the runner's), keeps nothing.
    void keep_for_resume_in(std::string folder) { resume_folder_ = std::move(folder); }
    // Whether the machine is worth keeping: something reached it since it
    // was powered on, reset or restored (a key other than SHIFT and CTRL
    // alone, a joystick, the light pen's button, a paste, a load). A machine nobody has touched is the one a start gives
    // again, or the snapshot it came from.
    bool worth_keeping() const { return touched_; }
    // Keeps the machine, when it is worth keeping, as the newest snapshot in
    // the folder (written atomically; all but the last few deleted): done,
    // naming the file, when it was kept; done with nothing to say when it
    // was not worth keeping or keeping is off; failed with the reason when
    // it could not be written.
    Outcome keep_for_resume();

    // --- recording the tape ------------------------------------------------------

    // Records what the machine sends to the cassette from now on, into
    // `path` when the recording stops (replacing a file there): the
    // runner's --record-tape. A recording already on is stopped and written
    // first.
    Outcome record_tape(SessionHost& host, const std::string& path);
    // F8's recording: from now on, into the first free NAME.WAV, NAME-2.WAV,
    // ... in the current folder, NAME being the program's (001.WAV, ...
    // for none; program_save.h), never over a file there.
    Outcome record_tape_to_new_file(SessionHost& host);
    // Stops the recording and writes its file (through a temporary file);
    // done with nothing to say when none is on.
    Outcome stop_tape_recording(SessionHost& host);

    // --- what the user sees ------------------------------------------------------

    // The window's title: "Tallix", or the program a tape is loading and how
    // far it has got, or once it has loaded its addresses.
    std::string title() const;
    // What the program last loaded is called (its tape's name, else its
    // file's without the extension); empty when none.
    const std::string& program_name() const { return program_name_; }
    // The file the tape last loaded came from, by its name alone.
    const std::string& tape_file() const { return tape_file_; }
    // The text screen, 16 lines of 32 characters (screen_text_char).
    std::string screen_text() const;

private:
    Outcome loading(const std::string& path, LoadStart start, std::string doubt);
    Outcome play_saved_program(const char* wanted);
    Outcome keep_before_load(LoadStart start);
    std::string loaded_program_name(const std::string& file_name) const;

    std::unique_ptr<VzMachine> machine_;
    RomShelf roms_;
    std::unique_ptr<uint8_t[]> user_rom_;
    bool has_user_rom_ = false;
    MemoryFill fill_;
    bool disk_drives_ = false;

    bool typing_paste_ = false; // the engine's text came from a paste
    bool following_ = false;
    std::string load_path_;     // the file of the load followed, as given
    std::string doubt_;         // why our decoder found no good program on it
    std::string settled_title_; // the title when no load is followed
    std::string tape_file_;
    std::string program_name_;
    std::string last_snapshot_;
    bool hunt_seen_ = false; // the loader's hunt for a tape was answered (or had nothing to answer)
    std::string tape_program_name_; // what F8's recording is named after
    std::string resume_folder_;
    bool touched_ = false; // something reached the machine since power-on, reset or restore

    // A frame makes 1,920 samples (1,921 now and then); fast-forward takes
    // them after every frame.
    static constexpr size_t sample_block = 4096;
    int16_t samples_[sample_block] = {};
};
