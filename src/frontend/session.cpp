// The session both front ends run: power-on from the ROM shelf, the frame and
// what follows it, loads told apart by content, snapshots, and the words for
// all of it, and the machine kept for a resume.
#include "session.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "disk_controller.h"
#include "resume_store.h"
#include "rom_prompt.h"
#include "sound_file.h"
#include "speaker.h"
#include "tallix_dos.h"
#include "tallix_rom.h"
#include "tape_title.h"
#include "user_message.h"
#include "vz.h"

namespace {

constexpr const char* plain_title = "Tallix";

// A file name as the band shows it: the machine has no lower case.
std::string capitals(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A program file refused by the drop's checks.
Outcome program_refused(const std::string& path, DropResult r)
{
    const std::string name = base_name(path);
    const std::string line = path + ": " + drop_result_text(r);
    if (r == DropResult::tape_too_long) return Outcome::refused(name + " IS TOO LONG FOR A TAPE", line);
    return Outcome::refused("NOT A VZ PROGRAM: " + name, line);
}

// SHIFT (row 2, bit 2) and CTRL (row 1, bit 2) held alone type nothing: held
// for a command key (Ctrl+F12, Shift+F3), they are no use of the machine.
constexpr uint8_t modifier_keys[vz_key_rows] = {0x00, 0x04, 0x04};

// Something the user does has reached the machine: a key (but SHIFT and CTRL
// alone), a joystick or the light pen's button held, or text being typed (a
// paste, a load's CLOAD).
bool reached_by_user(const VzMachine& m)
{
    for (size_t row = 0; row < vz_key_rows; ++row)
        if (m.board.key_matrix[row] & ~modifier_keys[row]) return true;
    return m.light_pen_button || m.board.vkey_text_len != 0;
}

// "cannot write NAME: reason" without its start, for the band.
std::string write_reason(const std::string& name, const std::string& error)
{
    const std::string prefix = "cannot write " + name + ": ";
    return error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
}

} // namespace

char screen_text_char(uint8_t code)
{
    if (code & 0x80) return '#'; // semigraphics block
    // Bit 6 set is the machine's normal look (dark on green), clear the
    // inverse; inverse letters come out in lower case.
    const bool inverse = !(code & 0x40);
    const uint8_t c = code & 0x3F;
    char ch;
    if (c >= 0x20) ch = static_cast<char>(c); // space to '?'
    else if (c == 0x1E) ch = '^';             // up arrow
    else if (c == 0x1F) ch = '_';             // left arrow
    else ch = static_cast<char>(c + 0x40);    // '@', 'A'-'Z', '[', '\', ']'
    if (inverse && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return ch;
}

Session::Session()
    : machine_(std::make_unique<VzMachine>()), user_rom_(std::make_unique<uint8_t[]>(vz_rom_size)),
      settled_title_(plain_title)
{
    power_on(builtin_rom(false));
}

// --- the ROM shelf and power-on ----------------------------------------------

const uint8_t* Session::builtin_rom(bool fast) { return fast ? tallix_rom_2_1_fast : tallix_rom_2_1; }

const uint8_t* Session::builtin_dos() { return tallix_dos; }

Outcome Session::read_rom_file(const std::string& path)
{
    std::string error;
    if (!::read_rom_file(path.c_str(), user_rom_.get(), vz_rom_size, error))
        return Outcome::refused("NOT A ROM: " + capitals(base_name(path)), error);
    has_user_rom_ = true;
    roms_.add_user_rom(user_rom_.get(), path);
    return Outcome::done();
}

void Session::power_on(const uint8_t* rom)
{
    roms_.use(rom);
    VzConfig config;
    config.rom = rom;
    config.fill = fill_;
    config.prompt = rom_command_prompt(rom);
    if (disk_drives_) config.expansions[0] = {&disk_controller, builtin_dos()};
    vz_power_on(*machine_, config);
    typing_paste_ = false;
    following_ = false;
    doubt_.clear();
    settled_title_ = plain_title;
    tape_file_.clear();
    program_name_.clear();
    hunt_seen_ = false;
    touched_ = false;
}

Outcome Session::reset()
{
    const Outcome kept = keep_for_resume();
    vz_reset(*machine_);
    typing_paste_ = false;
    following_ = false;
    settled_title_ = plain_title;
    hunt_seen_ = false;
    touched_ = false;
    if (!kept.ok()) return Outcome::done("RESET - NOT KEPT FOR F9", "reset; " + kept.word.line);
    return Outcome::done(kept.word.empty() ? "RESET" : "RESET - F9 UNDOES IT");
}

// --- the frame -----------------------------------------------------------------

void Session::run_frame(SessionHost& host, SoundSink* sound)
{
    if (!touched_) touched_ = reached_by_user(*machine_);
    const bool taping = host.tape.on();
    if (taping) host.tape.frame_begins(vz_run_cycles(machine_->clock));
    vz_run_frame(*machine_, host);
    if (taping) host.tape.frame_ends(vz_run_cycles(machine_->clock));
    if (sound) {
        while (const size_t n = speaker_render(machine_->clock.ticks, samples_, sample_block, sound->volume()))
            sound->take(samples_, n);
    }
    host.printer.flush();
}

bool Session::hurrying() const { return machine_->tape.start_tick != 0 || emu_vkey_busy(*machine_); }

// --- typing --------------------------------------------------------------------

Outcome Session::type(std::string_view utf8, TypedBy by)
{
    VzMachine& m = *machine_;
    if (m.board.vkey_text_len != 0 || emu_load_waiting(m)) return Outcome::done();
    std::string text;
    Outcome o = typed_text(utf8, by, vz_vkey_text_size, text);
    if (o.ok() && !text.empty() && emu_vkey_type(m, text.data(), text.size())) typing_paste_ = by == TypedBy::paste;
    return o;
}

// --- loading -------------------------------------------------------------------

namespace {

// The reason in a refusal's full line ("PATH: not restored: REASON; more",
// or "cannot read PATH: REASON"),
// short enough for the band: its first clause, at most 40 characters cut at
// a word, in capitals; with " - " before it, or nothing when there is none.
std::string short_reason(const std::string& line)
{
    const std::string mark = "not restored: ";
    const size_t at = line.find(mark), last = line.rfind(": ");
    std::string reason = at != std::string::npos     ? line.substr(at + mark.size())
                         : last != std::string::npos ? line.substr(last + 2)
                                                     : std::string();
    reason = reason.substr(0, reason.find_first_of(";(:"));
    if (reason.size() > 40) {
        const size_t cut = reason.rfind(' ', 40);
        reason = reason.substr(0, cut == std::string::npos ? 40 : cut);
    }
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == ',' || reason.back() == ':')) reason.pop_back();
    return reason.empty() ? std::string() : " - " + capitals(reason);
}

} // namespace

Outcome Session::read(const std::string& path, HeldFile& file)
{
    file = HeldFile{};
    file.path = path;
    const std::string name = base_name(path);
    const char* p = path.c_str();
    if (file_is_snapshot(p)) {
        file.kind = FileKind::snapshot;
        return Outcome::done();
    }
    if (file_is_recording(p)) {
        std::string error;
        if (!read_recording_file(p, file.recording, error)) return Outcome::refused("NOT LOADED: " + name, error);
        // Nothing on it sounds like a tape: not played.
        if (!file.recording.scan.leader_found)
            return Outcome::failed("NO TAPE SIGNAL IN " + name,
                                   path + ": nothing loaded: " + recording_doubt(file.recording));
        file.kind = FileKind::recording;
        return Outcome::done();
    }
    // Named as a recording but not one (a text file called fake.wav): say
    // so, rather than that it is no program.
    if (const SoundFormat named = sound_format_named(name); named != SoundFormat::none) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec))
            return Outcome::refused(not_a_recording_band(named) + ": " + name,
                                    path + ": not loaded: " + not_a_recording_reason(named));
    }
    file.program.resize(vz_file_max);
    size_t size = 0;
    const ReadResult r = read_file_into(p, file.program.data(), file.program.size(), size);
    if (r != ReadResult::ok) {
        file.program.clear();
        return Outcome::refused((r == ReadResult::too_large ? "NOT A VZ PROGRAM: " : "CANNOT READ ") + name,
                                read_failure_message(p, r));
    }
    file.program.resize(size);
    if (const DropResult d = emu_drop_check(file.program.data(), size); d != DropResult::loaded) {
        file.program.clear();
        return program_refused(path, d);
    }
    file.kind = FileKind::program;
    return Outcome::done();
}

Outcome Session::load(HeldFile& file, LoadStart start)
{
    // A load types its CLOAD in place of a paste.
    typing_paste_ = false;
    const std::string& path = file.path;
    const std::string name = base_name(path);
    Outcome o;
    switch (file.kind) {
    case FileKind::none:
        return Outcome::refused("NOT LOADED: " + name, path + ": not loaded: nothing was read from it");
    case FileKind::snapshot:
        return restore_snapshot(path);
    case FileKind::recording: {
        RecordingFile& rec = file.recording;
        if (!rec.cut_note.empty())
            o.note("WARNING: " + name + " IS CUT SHORT", path + ": " + rec.cut_note + "; playing what is there");
        // A recording plays whatever our decoder thinks of it; when it finds
        // no good program the load fails with its reason once the tape has
        // played for the ROM to try all the same.
        std::string doubt = recording_doubt(rec);
        o.then(keep_before_load(start));
        touched_ = true;
        emu_drop_recording(*machine_, std::move(rec.levels), rec.scan, start);
        file.kind = FileKind::none;
        return o.then(loading(path, start, std::move(doubt)));
    }
    case FileKind::program: {
        o.then(keep_before_load(start));
        touched_ = true;
        const DropResult d = emu_drop(*machine_, file.program.data(), file.program.size(), start);
        if (d != DropResult::loaded) return program_refused(path, d);
        if (const std::string note = parsed_program_note(path.c_str(), file.program.data(), file.program.size());
            !note.empty())
            o.note("WARNING: " + name + " IS CUT SHORT", note);
        return o.then(loading(path, start, {}));
    }
    }
    return o;
}

Outcome Session::load(const std::string& path, LoadStart start)
{
    HeldFile file;
    Outcome o = read(path, file);
    if (!o.ok()) return o;
    return o.then(load(file, start));
}

// A load that resets a busy machine first keeps it for a resume before; one
// that could not be kept is told in a note, and the load goes on.
Outcome Session::keep_before_load(LoadStart start)
{
    if (start != LoadStart::reset_if_busy || emu_at_command_prompt(*machine_)) return Outcome::done();
    const Outcome kept = keep_for_resume();
    Outcome o;
    if (!kept.ok()) o.note(kept.word.band, kept.word.line);
    return o;
}

// A load has begun (or waits for the machine): the title follows it.
Outcome Session::loading(const std::string& path, LoadStart start, std::string doubt)
{
    load_path_ = path;
    doubt_ = std::move(doubt);
    tape_file_ = base_name(path);
    following_ = true;
    program_name_ = loaded_program_name(tape_file_);
    Outcome o;
    if (start == LoadStart::reset_if_busy && emu_load_reset_machine(*machine_))
        o.note("RESET TO LOAD " + tape_file_,
               path + ": the machine was not waiting for a command: reset it to type CLOAD");
    return o;
}

Outcome Session::follow_load()
{
    if (!following_ || emu_tape_in_play(*machine_)) return Outcome::done();
    following_ = false;
    settled_title_ = plain_title;
    const std::string band = "NOTHING LOADED FROM " + base_name(load_path_);
    if (!doubt_.empty()) return Outcome::failed(band, load_path_ + ": nothing loaded: " + doubt_);
    // A loader follows the tape to its checksum; when nothing read it that
    // far (a program took the CLOAD as its input, a ROM that never reads the
    // cassette), nothing was loaded.
    if (!machine_->tape.heard_end)
        return Outcome::failed(band,
                               load_path_ + ": the tape played to its end but the machine never read it: nothing loaded");
    // The machine read the tape to its end: the title shows what it loaded.
    TapeStatus played = cas_status(machine_->tape);
    played.progress = 100;
    settled_title_ = tape_title(played, tape_file_);
    return Outcome::done();
}

// --- the tape the machine's own loader asks for ----------------------------------

namespace {

// A name as the machine has it, for a line on standard error: characters
// outside printable ASCII as '?'.
std::string shown_name(const char* name)
{
    std::string s;
    for (const char* p = name; *p; ++p) s += *p >= 0x20 && *p < 0x7F ? *p : '?';
    return s;
}

} // namespace

Outcome Session::answer_tape_loader()
{
    char wanted[vz_name_max + 1];
    if (!emu_tape_wanted(*machine_, wanted)) {
        hunt_seen_ = false;
        return Outcome::done();
    }
    if (hunt_seen_) return Outcome::done();
    hunt_seen_ = true;
    // CLOAD without a name takes whatever tape comes: none is chosen for it.
    if (wanted[0] == 0) return Outcome::done();
    return play_saved_program(wanted);
}

Outcome Session::play_saved_program(const char* wanted)
{
    const std::string asked = "the machine asks for \"" + shown_name(wanted) + "\"";
    const FolderListing folder = read_folder(".");
    if (!folder.readable)
        return Outcome::done().note("CANNOT READ THIS FOLDER",
                                    asked + ": cannot look for it in " + current_folder() + ": " + folder.problem);
    std::vector<std::string> files;
    for (const FolderEntry& e : folder.entries)
        if (!e.folder) files.push_back(e.name);
    // What was wrong with the files of that name not played is told,
    // whether or not another one plays.
    Outcome o;
    for (const std::string& path : saved_program_files(files, wanted)) {
        HeldFile file;
        const Outcome read_file = read(path, file);
        if (!read_file.ok()) {
            for (const Message& m : read_file.notes) o.note(m.band, m.line);
            o.note(read_file.word.band, read_file.word.line);
            continue;
        }
        if (file.kind != FileKind::program) continue;
        char held[vz_name_max + 1] = {};
        std::memcpy(held, file.program.data() + 4, vz_name_max);
        // A program saved without a name is known by its file's name alone.
        const bool nameless = held[0] == 0;
        if (!nameless && std::strcmp(held, wanted) != 0) {
            o.note(path + " HOLDS " + shown_name(held),
                   path + ": holds the program \"" + shown_name(held) + "\", not \"" + shown_name(wanted) +
                       "\": not played");
            continue;
        }
        const DropResult d =
            emu_play_tape(*machine_, file.program.data(), file.program.size(), nameless ? wanted : nullptr);
        if (d != DropResult::loaded) {
            const Outcome refused = program_refused(path, d);
            o.note(refused.word.band, refused.word.line);
            continue;
        }
        if (const std::string note = parsed_program_note(path.c_str(), file.program.data(), file.program.size());
            !note.empty())
            o.note("WARNING: " + path + " IS CUT SHORT", note);
        o.then(loading(path, LoadStart::now, {}));
        return o.then(Outcome::done("PLAYING " + path, asked + ": playing " + path + " from " + current_folder()));
    }
    return o;
}

// --- snapshots -------------------------------------------------------------------

Outcome Session::save_snapshot(const std::string& path)
{
    const std::string name = base_name(path);
    std::string error;
    if (!::save_snapshot(*machine_, path.c_str(), roms_, tape_file_, error))
        return Outcome::failed("CANNOT SAVE " + capitals(name) + ": " + write_reason(path, error), error);
    const std::string where = name == path ? " in " + current_folder() : "";
    return Outcome::done("SNAPSHOT " + capitals(name) + " SAVED", "SNAPSHOT " + path + " SAVED" + where);
}

Outcome Session::save_next_snapshot()
{
    const std::string folder = current_folder();
    const std::string stem = snapshot_stem(program_name_);
    const std::string name = next_snapshot_name(stem);
    if (name.empty())
        return Outcome::failed("NO SNAPSHOT SAVED: NO FREE NAME", "no snapshot saved: " + stem + "-1.vzs to " + stem +
                                                                      "-9999.vzs are all taken in " + folder);
    Outcome o = save_snapshot(name);
    if (o.ok()) last_snapshot_ = folder + "/" + name;
    return o;
}

Outcome Session::restore_snapshot(const std::string& path)
{
    std::string tape_file, error;
    if (!::restore_snapshot(*machine_, path.c_str(), roms_, tape_file, error))
        return Outcome::refused("NOT RESTORED: " + capitals(base_name(path)) + short_reason(error), error);
    // A tape still in play is followed again, and snapshots saved from here
    // on are named after its program. Text the snapshot's engine was typing
    // goes on at the tape's pace.
    typing_paste_ = false;
    tape_file_ = tape_file;
    load_path_ = tape_file;
    doubt_.clear();
    following_ = emu_tape_in_play(*machine_);
    settled_title_ = plain_title;
    hunt_seen_ = false;
    program_name_ = tape_file.empty() ? std::string() : loaded_program_name(tape_file);
    // The machine is as the snapshot holds it: nothing worth keeping until
    // something reaches it.
    touched_ = false;
    return Outcome::done("RESTORED " + capitals(base_name(path)), "RESTORED " + path);
}

// --- the machine kept for a resume --------------------------------------------------

Outcome Session::keep_for_resume()
{
    if (resume_folder_.empty() || !touched_) return Outcome::done();
    std::string error;
    const std::string path = next_resume_path(resume_folder_, resume_stamp_now(), error);
    if (path.empty() || !::save_snapshot(*machine_, path.c_str(), roms_, tape_file_, error))
        return Outcome::failed("MACHINE NOT KEPT FOR F9", "the machine was not kept for F9 and --resume: " + error);
    prune_resume_snapshots(resume_folder_);
    touched_ = false;
    return Outcome::done("KEPT FOR F9", "kept the machine as " + path);
}

// --- recording the tape -------------------------------------------------------------

Outcome Session::record_tape(SessionHost& host, const std::string& path)
{
    Outcome o = stop_tape_recording(host);
    host.tape.start(path, false, vz_cassette_level_of(machine_->board.output_latch));
    return o;
}

Outcome Session::record_tape_to_new_file(SessionHost& host)
{
    Outcome o = stop_tape_recording(host);
    const std::string name = tape_recording_name(host, program_name_);
    if (name.empty())
        return o.then(Outcome::failed("NO TAPE RECORDED: NO FREE NAME",
                                      "no tape recorded: " + tape_recording_names(program_name_) +
                                          " are all taken in " + current_folder()));
    tape_program_name_ = program_name_;
    host.tape.start(name, true, vz_cassette_level_of(machine_->board.output_latch));
    return o.then(Outcome::done("RECORDING TAPE TO " + capitals(name),
                                "recording the cassette output to " + name + " in " + current_folder()));
}

Outcome Session::stop_tape_recording(SessionHost& host)
{
    if (!host.tape.on()) return Outcome::done();
    const std::string asked = host.tape.path();
    const bool keep_files = host.tape.keeps_files();
    const TapeRecording::Take take = host.tape.stop();
    Outcome o;
    if (take.cut) o.note("", asked + ": the tape recording stops after 30 minutes, as long as a recording plays");
    std::string path = asked, error;
    bool written = false;
    if (!keep_files) {
        written = write_file_replacing(path.c_str(), take.wav.data(), take.wav.size(), error);
    } else {
        // A file that has appeared under the name since the recording began
        // stays; the recording takes the next free name.
        bool taken = true;
        for (int tries = 0; tries < 3 && taken && !path.empty(); ++tries) {
            written = write_new_file(path.c_str(), take.wav.data(), take.wav.size(), taken, error);
            if (taken) path = tape_recording_name(host, tape_program_name_);
        }
        if (!written && error.empty()) {
            path = asked;
            error = "cannot write " + asked + ": " + tape_recording_names(tape_program_name_) + " are all taken";
        }
    }
    if (!written)
        return o.then(Outcome::failed("CANNOT SAVE " + capitals(base_name(path)) + ": " + write_reason(path, error),
                                      error));
    char length[32];
    std::snprintf(length, sizeof length, "%.1f s", take.seconds);
    if (take.silent)
        o.note("", path + ": nothing was sent to the cassette while it recorded (" + length + " of silence)");
    if (!keep_files) return o; // the runner's file, where it was asked for
    return o.then(Outcome::done("TAPE RECORDED: " + capitals(path),
                                "TAPE RECORDED: " + path + " in " + current_folder() + " (" + length + ")"));
}

// --- what the user sees ------------------------------------------------------------

std::string Session::title() const
{
    if (following_) return tape_title(cas_status(machine_->tape), tape_file_);
    return settled_title_;
}

std::string Session::loaded_program_name(const std::string& file_name) const
{
    const std::string name = tape_program_name(cas_status(machine_->tape));
    if (!name.empty()) return name;
    std::string stem = base_name(file_name);
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0) stem.erase(dot);
    return stem;
}

std::string Session::screen_text() const
{
    std::string text;
    text.reserve(16 * 33);
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 32; ++col) text += screen_text_char(machine_->board.video_ram[32 * row + col]);
        text += '\n';
    }
    return text;
}
