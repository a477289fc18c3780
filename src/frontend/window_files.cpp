// Drops, the command line's program, the file a CLOAD asks for, restores,
// the disks and the title, over the session: it reads and loads the files
// and words what became of them; the window adds the keys it holds, the
// pause, and when the title changes.
#include "window_files.h"

#include <cstring>

#include "outcome.h"
#include "window.h"
#include "window_commands.h"

namespace {

constexpr uint32_t title_interval = 50; // host frames between load-status titles
constexpr uint32_t disk_title_interval = 10; // host frames between titles following a head

} // namespace

void refresh_title(Window& w) { w.screen.set_title(w.session.title()); }

void drop_file(Window& w, const char* path, int drive)
{
    HeldFile file;
    Outcome o = Session::read(path, file);
    if (o.ok() && file.kind == FileKind::snapshot) {
        restore(w, path);
        return;
    }
    if (o.ok() && file.kind == FileKind::disk && w.state.no_disk) {
        tell(Outcome::refused("NO DISK DRIVE: STARTED WITH --NO-DISK",
                              std::string(path) + ": not inserted: the window was started with --no-disk, "
                                                  "without the disk drive"));
        return;
    }
    if (o.ok() && file.kind == FileKind::disk) {
        // A machine powered on afresh to fit the drive holds none of the
        // keys typed ahead.
        const bool had_drive = w.session.machine_has_drives();
        if (!had_drive) w.input.cancel(w.session.machine().board.key_matrix);
        o.then(w.session.insert_disk(file, drive));
        // The drive the window fitted is fitted again at the next start.
        if (o.ok()) w.settings.set_disk_drive(true);
    } else if (o.ok()) {
        o.then(w.session.load(file, LoadStart::reset_if_busy));
    }
    refresh_title(w);
    tell(o);
}

void load_pending(Window& w)
{
    w.state.program_pending = false;
    const Outcome o = w.session.load(w.state.pending, LoadStart::when_ready);
    refresh_title(w);
    tell(o);
}

// A snapshot that cannot be restored (unreadable, damaged, taken with a ROM
// this program does not have) changes nothing but the message.
void restore(Window& w, const std::string& path)
{
    VzMachine& m = w.session.machine();
    uint8_t held[vz_key_rows];
    std::memcpy(held, m.board.key_matrix, sizeof held);
    const bool pen_held = m.light_pen_button;
    const Outcome o = w.session.restore_snapshot(path);
    if (o.ok()) {
        // The machine sees the keys, sticks and light pen button the host
        // holds now: one held when the snapshot was taken would otherwise
        // stay down with nobody holding it. Natural typing's keys typed ahead
        // belong to the machine as it was: they are dropped, and the key it
        // held is let go.
        w.input.cancel(held);
        std::memcpy(m.board.key_matrix, held, sizeof held);
        m.light_pen_button = pen_held;
        // A program named on the command line waiting for the boot is not
        // loaded into the restored machine.
        w.state.program_pending = false;
        set_paused(w, false);
        refresh_title(w);
    }
    tell(o);
}

void eject_disk(Window& w, int drive)
{
    tell(w.session.eject_disk(drive));
    refresh_title(w);
}

// The title names the drives while a motor runs, and follows the head at
// most every ten frames; a motor starting or stopping shows at once.
void follow_disks(Window& w)
{
    tell(w.session.settle_disks());
    const std::string now = w.session.disk_title();
    std::string& shown = w.state.disk_title;
    if (now == shown) return;
    if (now.empty() != shown.empty() || w.state.frame_count % disk_title_interval == 0) {
        shown = now;
        refresh_title(w);
    }
}

void answer_tape_loader(Window& w)
{
    const bool following = w.session.following_load();
    const Outcome o = w.session.answer_tape_loader();
    if (w.session.following_load() != following) refresh_title(w);
    tell(o);
}

// While a tape loads, the title names the program and how much has been
// read (updated every 50 frames); once it has played, the program's addresses
// when the machine read it to its end, else nothing is claimed.
void follow_load(Window& w)
{
    if (!w.session.following_load()) return;
    const Outcome o = w.session.follow_load();
    if (w.session.following_load()) {
        if (w.state.frame_count % title_interval == 0) refresh_title(w);
        return;
    }
    refresh_title(w);
    tell(o);
}
