// The window program's command line: the usage text --help shows, the
// version, and each option read and checked in turn.
#include "window_options.h"

#include <cstdio>
#include <string>

#include "disk_files.h"
#include "memory_fill_option.h"
#include "outcome.h"
#include "session.h"
#include "user_message.h"

#ifndef TALLIX_VERSION
// Used when the build defines no version of its own. The replacement must be a string literal too,
// since --version hands it to printf's %s.
#define TALLIX_VERSION "unknown"
#endif

namespace {

// One string, joined by the compiler from adjacent literals, so each line needs its own \n. It
// goes out through fputs rather than as a printf format, so a percent sign added here would need
// no doubling. Nothing ties it to the branches below: an option added or changed there has to be
// edited here by hand.
const char usage_text[] =
    "usage: tallix [--rom FILE] [--basic-speed machine|fast] [--keys positional|natural]\n"
    "              [--turbo] [--stretch] [--ram-fill BYTE|random] [--no-settings]\n"
    "              [--disk FILE.dsk] [--disk2 FILE.dsk] [--dos-rom FILE] [--no-disk]\n"
    "              [--no-resume] [--resume | FILE.VZ | FILE.wav | FILE.flac | FILE.ogg\n"
    "              | FILE.mp3 | FILE.vzs | FILE.dsk]\n"
    "       tallix --headless [step...]   (see tallix --headless --help)\n"
    "       tallix --convert IN OUT       (see tallix --convert --help)\n"
    "Runs the VZ computer in a window. FILE.VZ (or a tape recording: WAV, FLAC,\n"
    "Ogg or MP3) is loaded through the cassette once the machine has started, as\n"
    "if dropped onto the window. A snapshot FILE.vzs (saved with F2) starts the machine\n"
    "where the snapshot left it. A disk image FILE.dsk goes into drive 1.\n"
    "  --rom FILE   use this 16,384-byte BASIC ROM image instead of the built-in one\n"
    "               (snapshots taken with it restore only when it is given)\n"
    "  --basic-speed machine  (the default) the built-in BASIC runs programs as fast\n"
    "               as the machine's own BASIC did, as the programs expect\n"
    "  --basic-speed fast     the built-in BASIC without holding back: programs\n"
    "               run two to three times as fast (SQR and the like much faster)\n"
    "  --keys positional  (the default) host keys are the machine's keys by place\n"
    "  --keys natural     the characters your keyboard types are typed on the\n"
    "               machine's keys for them (\" gives \" whatever its place);\n"
    "               F6 switches between the two at any time\n"
    "  --turbo      while a tape loads, run the machine as fast as the host allows\n"
    "               (about 15 ms of every 20) instead of ten times its speed, as a\n"
    "               paste always runs\n"
    "  --stretch    fill the window with the picture whatever its shape (by default\n"
    "               the picture keeps its 4:3 shape, with black bars)\n"
    "  --ram-fill BYTE|random  what RAM and video memory hold at power-on and reset\n"
    "               instead of zeros: a byte (0-255 or 0x00-0xFF), or random bytes\n"
    "               (random:SEED repeats a pattern), to test a program that may read\n"
    "               memory it never set\n"
    "  --disk FILE.dsk   start with this disk image in drive 1 (--disk2: drive 2),\n"
    "               which fits the machine with the disk drive. What the machine\n"
    "               writes on a disk goes back to its file a second after the drive\n"
    "               stops writing, on ejecting it and on quitting; a read-only file\n"
    "               goes in write-protected\n"
    "  --dos-rom FILE  fit the disk drive with your own 8,192-byte DOS ROM image\n"
    "               (at 0x4000-0x5FFF)\n"
    "  --no-disk    start without the disk drive, and from now on (the settings\n"
    "               file keeps the drive once a disk or DOS ROM has fitted it, and\n"
    "               the machine starts with it and its DOS); refuses disks this run\n"
    "  --resume     start from the machine kept when the window last closed or the\n"
    "               machine was reset (as F9 does)\n"
    "  --no-resume  keep nothing to resume on closing the window or a reset, and do\n"
    "               not offer F9 at the start\n"
    "  --no-settings  neither read nor write the settings file. Volume, mute, zoom,\n"
    "               full screen, key mode, the window's size and the disk drive are\n"
    "               kept in $XDG_CONFIG_HOME/tallix/settings (else\n"
    "               ~/.config/tallix/settings); an option given here (--keys) goes\n"
    "               before the file for this run\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "Keys: F1 help (any key closes it), F2 save a snapshot (NAME-1.vzs, NAME-2.vzs,\n"
    "... in the current folder), F3 restore the last one saved (Shift+F3 the newest\n"
    ".vzs in the current folder), F4 sound on/off (Shift+F4 louder, Ctrl+F4\n"
    "softer), F5 open a file from a list of the folder's,\n"
    "F6 natural typing or keys by place, F7 full screen (Shift+F7 larger, Ctrl+F7\n"
    "smaller), F8 record what the machine saves to tape (CSAVE) as NAME.WAV in the\n"
    "current folder (F8 again stops and writes it), F9 resume where you left off,\n"
    "F10 eject the disk in drive 1 (Shift+F10 drive 2), F11 pause, Ctrl+F12 reset.\n"
    "Dropping a .vzs file on the window restores it; a .dsk disk image goes into\n"
    "drive 1 (held Shift: drive 2), and so does one opened with F5.\n"
    "CLOAD \"NAME\" finds NAME.VZ in the current folder. Close the window to quit.\n"
    "Closing the window and a reset keep the machine (when anything reached it)\n"
    "as a snapshot in $XDG_STATE_HOME/tallix (or ~/.local/state/tallix), the last\n"
    "five of them; F9 and --resume restore the newest.\n"
    "Escape is BREAK; it also stops a paste being typed.\n"
    "Mouse: left button is the light pen, right button pastes the clipboard.\n"
    "Joystick 1: arrow keys, Tab to fire, \\ (or the key left of Return) the second\n"
    "button. Joystick 2: keypad 8 2 4 6, 0 to fire, its full stop the second button.\n"
    "Backspace and Delete rub out, Insert inserts a blank. The first game controller\n"
    "is joystick 1, the second joystick 2: stick or D-pad, south button to fire,\n"
    "east button the second button.\n"
    "What the machine prints is appended to PRINTER.TXT in the current folder.\n"
    "Environment: TALLIX_STATUS_FILE=FILE makes the program write the text screen\n"
    "and its state (frames, pause, zoom, sound, title, message) to FILE every frame.\n";

} // namespace

// Makes one pass from left to right: each branch handles one option, takes the value after it if
// it has one, and continues. Rules between options wait until the loop is over, so their order on
// the command line doesn't matter. A refusal undoes nothing: whatever `o` and the session took
// from earlier options stays, so the caller should go on only after -1.
int parse_window_options(int argc, char** argv, Session& session, WindowOptions& o)
{
    // The loop steps over the option and a branch's own ++i over its value. With "--rom A
    // --turbo", i is 1 at --rom, 2 once A is taken, and 3 at --turbo.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Answered as soon as it is reached: options after it are never looked at, but those
        // before it have been carried out, so a --rom that cannot be read ahead of --help is
        // refused and no help is shown.
        if (a == "--help" || a == "-h") {
            std::fputs(usage_text, stdout);
            return exit_ok;
        }
        if (a == "--version") {
            std::printf("tallix %s\n", TALLIX_VERSION);
            return exit_ok;
        }
        if (a == "--rom") {
            // Must come before argv[++i]: argv[argc] is a null pointer. Only the presence of a
            // word is checked, so "--rom --turbo" takes "--turbo" as the file's name.
            if (i + 1 >= argc) {
                report_line("--rom needs a file name");
                return exit_refused;
            }
            const Outcome read = session.read_rom_file(argv[++i]);
            if (!read.ok()) {
                tell(read);
                return exit_refused;
            }
            // Reached only after a successful read, so the flag never stands for a ROM that was
            // refused.
            o.user_rom = true;
            continue;
        }
        if (a == "--dos-rom") {
            if (i + 1 >= argc) {
                report_line("--dos-rom needs a file name");
                return exit_refused;
            }
            const Outcome read = session.read_dos_rom_file(argv[++i]);
            if (!read.ok()) {
                tell(read);
                return exit_refused;
            }
            // Besides reporting the ROM to the caller, this flag is what the --no-disk check after
            // the loop looks at.
            o.dos_rom = true;
            continue;
        }
        // Only noted here, because a --disk or --dos-rom that conflicts with it may still follow.
        if (a == "--no-disk") {
            o.no_disk = true;
            continue;
        }
        if (a == "--disk" || a == "--disk2") {
            if (i + 1 >= argc) {
                report_line(a + " needs a disk image's file name");
                return exit_refused;
            }
            // Only the path is kept; the image is not opened here, so a bad file name is not
            // noticed during parsing. Index 0 is drive 1 and index 1 is drive 2. Given twice for
            // the same drive, the later path replaces the earlier.
            o.disk_paths[a == "--disk2" ? 1 : 0] = argv[++i];
            continue;
        }
        if (a == "--basic-speed") {
            // A missing value isn't refused separately: with no word left, `speed` matches neither
            // name and ends in the same message as a misspelt one.
            const std::string speed = i + 1 < argc ? argv[++i] : "";
            if (speed != "machine" && speed != "fast") {
                report_line("--basic-speed needs machine or fast");
                return exit_refused;
            }
            // Assigned from the comparison rather than just set to true, so a later "--basic-speed
            // machine" takes back an earlier "fast".
            o.fast_basic = speed == "fast";
            continue;
        }
        if (a == "--ram-fill") {
            // The || keeps argv[++i] from being evaluated when no word is left; otherwise
            // parse_memory_fill judges the word and is given o.fill to fill in.
            if (i + 1 >= argc || !parse_memory_fill(argv[++i], o.fill)) {
                report_line(std::string("--ram-fill needs ") + memory_fill_forms);
                return exit_refused;
            }
            continue;
        }
        if (a == "--turbo") {
            o.turbo = true;
            continue;
        }
        if (a == "--stretch") {
            o.stretch = true;
            continue;
        }
        if (a == "--resume") {
            o.resume = true;
            continue;
        }
        if (a == "--no-resume") {
            // Independent of --resume: both may be given, to start from the kept machine and yet
            // keep nothing afterwards.
            o.keep_resume = false;
            continue;
        }
        if (a == "--keys") {
            const std::string mode = i + 1 < argc ? argv[++i] : "";
            if (mode != "natural" && mode != "positional") {
                report_line("--keys needs natural or positional");
                return exit_refused;
            }
            o.natural_keys = mode == "natural";
            // Needed because natural_keys is false both by default and after "--keys positional";
            // without this flag the caller could not tell a mode that was asked for from none
            // given.
            o.keys_given = true;
            continue;
        }
        if (a == "--no-settings") {
            o.no_settings = true;
            continue;
        }
        // Has to stay below every known option, as it refuses whatever dashed word gets this far.
        // A lone "-" passes and is taken as a file name. A file whose name starts with a dash can
        // be given as ./-NAME.
        if (a.size() > 1 && a[0] == '-') {
            report_line("unknown option " + a + " (try tallix --help)");
            return exit_refused;
        }
        // What is left is the program's file, which may stand before, between or after the
        // options. A non-empty path doubles as the mark that one was already given.
        if (!o.program_path.empty()) {
            report_line("only one program file can be given");
            return exit_refused;
        }
        o.program_path = a;
    }
    // Checked after the loop so that "--resume GAME.VZ" and "GAME.VZ --resume" are refused alike.
    if (o.resume && !o.program_path.empty()) {
        report_line("--resume starts from the machine kept last: it takes no file");
        return exit_refused;
    }
    // The program file conflicts only when it is a disk image; a tape recording or snapshot goes
    // with --no-disk. file_is_disk_image is asked last, only when nothing before it has settled
    // the matter, and then gets an empty path if no file was named.
    if (o.no_disk && (o.dos_rom || !o.disk_paths[0].empty() || !o.disk_paths[1].empty() ||
                      file_is_disk_image(o.program_path))) {
        report_line("--no-disk starts without the disk drive: "
                    "it takes no --disk, --disk2, --dos-rom or disk image");
        return exit_refused;
    }
    // Zero could not mean "go on" here, since --help and --version already return exit_ok to end
    // the program successfully.
    return -1;
}
