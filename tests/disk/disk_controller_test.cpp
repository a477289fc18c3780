// The controller and its drives in the machine. The read circuit against a
// pulse count of the tests' own at chosen cycles; then Z80 routines of our
// own (disk_routines.asm), which poll the toggle, shift the cells in and time
// their writes as the machine's software does, against disks built by the
// file-system library: stepping and recalibrating, both drives, reading
// every kind of sector, writing one where the DOS's WRITE puts it,
// formatting a track; no disk, a protected disk, the ends of the stepper; a
// snapshot taken while a disk turns, and one taken before there were disks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../common/test_machine.h"
#include "disk_controller.h"
#include "disk_format.h"
#include "disk_fs.h"
#include "disk_routines.h"
#include "dsk_image.h"
#include "hand_disk.h"
#include "snapshot.h"

namespace {

// The routines' entry points and parameters (disk_routines.h).
namespace at = disk_routine;

// Thin wrapper so that the fixture can take the size and the data of the assembled routines from
// one place.
const Bytes& routines() { return disk_routine::bytes(); }

// A disk with a few files on it, as a disk and as its image.
std::vector<uint8_t> library_disk(unsigned seed)
{
    // The three files take their contents from seed, seed + 1 and seed + 2, so seeds that lie well
    // apart, such as 1 and 40, give disks whose files share no seed.
    std::vector<uint8_t> disk;
    std::string error;
    const std::vector<DiskFsFile> files = {disk_file('T', "GAME", 0x7AE9, program_bytes(3000, seed)),
                                           disk_file('B', "CODE", 0xC000, program_bytes(9000, seed + 1)),
                                           disk_file('D', "SCORES", 0, program_bytes(500, seed + 2))};
    EXPECT_TRUE(disk_fs_build_disk(files, disk, error)) << error;
    return disk;
}

// The expected contents of a sector, read from the ring by the library and not through the
// machine. It checks with EXPECT because a gtest ASSERT returns without a value and cannot stand
// in a function that returns one.
Bytes library_sector(const std::vector<uint8_t>& disk, int t, int s)
{
    uint8_t data[128];
    EXPECT_EQ(DiskSectorRead::ok, disk_read_sector(disk_ring(disk, t), t, s, data)) << t << "/" << s;
    return Bytes(data, data + 128);
}

class DiskControllerTest : public ::testing::Test {
protected:
    // Every test starts with the controller fitted and both drives empty; the tests that need a
    // bare machine call power_on(false) themselves.
    void SetUp() override { power_on(true); }

    // Starts the machine afresh and may be called again within a test. The ROM is filled with
    // 0x76, the Z80's HALT, so a machine that is not sent to a routine just stops. The routines
    // are copied in at 0x8000 after the power-on, so they have to be put back each time.
    // last_drive is kept across the call.
    void power_on(bool fitted)
    {
        std::memset(rom, 0x76, sizeof rom);
        VzConfig config = test_config(rom);
        if (fitted) config.expansions[0] = {&disk_controller, nullptr};
        test_power_on(machine, config);
        ASSERT_GT(routines().size(), 0x600u) << DISK_ROUTINES_FILE;
        std::memcpy(machine.board.memory + 0x8000, routines().data(), routines().size());
    }

    void poke(uint16_t a, uint8_t v) { machine.board.memory[a] = v; }
    uint8_t peek(uint16_t a) const { return machine.board.memory[a]; }
    // Words lie low byte first, as the Z80 stores them; the cast wraps the second address from
    // 0xFFFF to 0.
    unsigned peek16(uint16_t a) const { return peek(a) | peek(uint16_t(a + 1)) << 8; }

    // Runs a routine to its HALT; its result.
    uint8_t run(uint16_t entry, int frames = 600)
    {
        // Clearing the status takes the CPU out of the HALT that ended the routine before, without
        // which the loop would end at once. Interrupts are off, so none can upset timed loops or
        // wake the CPU from its HALT. The machine runs in whole frames, so the clock goes on a
        // little past the HALT, and a routine that never halts fails after the given number of
        // frames.
        Z80State& cpu = machine.board.cpu;
        cpu.pc = entry;
        cpu.regs.word[6] = 0xF000; // SP
        cpu.status = 0;
        cpu.iff1 = cpu.iff2 = 0;
        for (int i = 0; i < frames && !(cpu.status & Z80_STATUS_HALTED); ++i) vz_run_frame(machine, host);
        EXPECT_TRUE(cpu.status & Z80_STATUS_HALTED) << "the routine at " << std::hex << entry << " did not finish";
        return peek(at::result);
    }
    // The routines keep one track number for both drives, as the DOS does:
    // a change of drive recalibrates the new one first.
    void use(int drive)
    {
        // last_drive starts at -1, so the first read or write recalibrates too. Reading drive 0,
        // then 1, then 0 again recalibrates three times.
        if (drive != last_drive) recalibrate(drive);
    }
    uint8_t read(int drive, int t, int s)
    {
        use(drive);
        // The drive is named by its select bit in the latch: 0x10 for drive 1, which is index 0
        // here, and 0x80 for drive 2.
        poke(at::drive, drive == 0 ? 0x10 : 0x80);
        poke(at::track, uint8_t(t));
        poke(at::sector, uint8_t(s));
        return run(at::read_sector);
    }
    Bytes sector_read() const { return Bytes(machine.board.memory + at::sbuf, machine.board.memory + at::sbuf + 128); }
    uint8_t write(int drive, int t, int s, const Bytes& data)
    {
        use(drive);
        poke(at::drive, drive == 0 ? 0x10 : 0x80);
        poke(at::track, uint8_t(t));
        poke(at::sector, uint8_t(s));
        // Always 128 bytes are copied, so data must hold at least that many.
        std::memcpy(machine.board.memory + at::sbuf, data.data(), 128);
        return run(at::write_sector);
    }
    uint8_t recalibrate(int drive)
    {
        // Noted before the routine runs, so that a read or write of the same drive straight
        // afterwards does not recalibrate again.
        last_drive = drive;
        poke(at::drive, drive == 0 ? 0x10 : 0x80);
        return run(at::recalibrate);
    }
    // Moves the head by half-tracks without going through use(), so last_drive stays as it was.
    uint8_t step(int drive, int halfsteps, bool in)
    {
        poke(at::drive, drive == 0 ? 0x10 : 0x80);
        poke(at::halfs, uint8_t(halfsteps));
        poke(at::dir, in ? 1 : 0);
        return run(at::step);
    }
    // A reference to the bytes in the drive itself, not a copy: a test that wants to keep them
    // past a change of disk has to copy them.
    const std::vector<uint8_t>& disk(int drive) const { return machine.expansions[0].media[drive]; }

    uint8_t rom[vz_rom_size];
    int last_drive = -1;
    VzSilentHost host;
    std::unique_ptr<VzMachine> owned = test_machine();
    // Bound to the object that owned holds, so it must be declared after owned: members are
    // initialised in the order of their declaration.
    VzMachine& machine = *owned;
};

// --- the read circuit -------------------------------------------------------

// Pulses of a ring in the cycles (from, to], counted one by one.
unsigned count_pulses(const uint8_t* ring, uint64_t from, uint64_t to)
{
    // A cell lasts 114 cycles: a clock pulse at its start and, for a one, a data pulse 46 cycles
    // in, highest bit of the byte first. From 0 to 114 a one gives 2 pulses, its data pulse and
    // the next cell's clock, and a zero gives 1. As from is left out and to is counted, spans laid
    // end to end count no pulse twice. A turn is 2747 * 8 * 114 = 2,505,264 cycles.
    unsigned n = 0;
    for (uint64_t cell = from / 114; cell * 114 <= to; ++cell) {
        const uint64_t k = cell % (2747 * 8);
        const bool one = (ring[k / 8] >> (7 - k % 8)) & 1;
        n += cell * 114 > from;
        n += one && cell * 114 + 46 > from && cell * 114 + 46 <= to;
    }
    return n;
}

// The toggle, and the cells shifted in at 0x11, as the ring passes: read by
// the port handlers at cycles the test chooses (an IN A,(n) at PC, whose
// I/O cycle comes 10 cycles into it).
TEST_F(DiskControllerTest, TheReadToggleFlipsOnEveryPulseUnderTheHead)
{
    std::vector<uint8_t> d = disk_blank(false);
    uint8_t* ring = disk_ring(d, 0);
    const uint8_t pattern[] = {0xA5, 0x3C, 0xFF, 0x00, 0x81};
    // The bytes vary along the ring, so a head position that is off by some bytes shows up as a
    // wrong parity somewhere.
    for (size_t i = 0; i < disk_ring_bytes; ++i) ring[i] = uint8_t(i * 13 + 7);
    std::memcpy(ring + 100, pattern, sizeof pattern);
    ASSERT_TRUE(disk_insert(machine, 0, d));
    poke(0x9000, 0xDB); // in a,(n)
    machine.board.cpu.pc = 0x9000;
    // Sets the clock directly and runs nothing, so the controller has to work out from the cycle
    // count alone what passed under the head.
    const auto at_cycle = [&](uint64_t t) { machine.clock.ticks = t - 10; };
    const auto in = [&](uint8_t port) { return test_port_in(machine, host, port); };

    // A whole number of turns puts byte 0 of the ring under the head; byte 100 follows 100 * 8 *
    // 114 = 91,200 cycles later.
    const uint64_t turn = disk_revolution_cycles * 3;
    const uint64_t byte100 = turn + 100 * 8 * 114;
    at_cycle(byte100 - 114 + 5);
    test_port_out(machine, host, 0x10, 0x50); // drive 1, not writing
    // 80 cycles into the cell before byte 100 both of its possible pulses, at 0 and at 46, have
    // gone by. Clearing the toggle there makes the next pulse the first clock of the pattern.
    at_cycle(byte100 - 114 + 80);
    in(0x11); // the toggle cleared
    for (size_t b = 0; b < sizeof pattern; ++b) {
        uint8_t shifted = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const uint64_t clock = byte100 + (b * 8 + bit) * 114;
            const bool one = (pattern[b] >> (7 - bit)) & 1;
            // Four looks at each cell: just before its clock, after the clock, after the data
            // pulse's place, and the shift at 80. For a one the two pulses bring the toggle back
            // to 0 and its complement, 1, is shifted in; for a zero the clock alone leaves it at 1
            // and a 0 goes in. That read also clears the toggle for the next cell.
            at_cycle(clock - 1);
            EXPECT_EQ(0x7F, in(0x12)) << "before the clock, byte " << b << " cell " << bit;
            at_cycle(clock + 20);
            EXPECT_EQ(0xFF, in(0x12)) << "after the clock, byte " << b << " cell " << bit;
            at_cycle(clock + 60);
            EXPECT_EQ(one ? 0x7F : 0xFF, in(0x12)) << "after the data pulse, byte " << b << " cell " << bit;
            at_cycle(clock + 80);
            shifted = in(0x11);
        }
        // Each read of 0x11 returns the whole shift register, so only the eighth one holds the
        // complete byte.
        EXPECT_EQ(pattern[b], shifted) << "byte " << b;
    }

    // Reads far apart: the toggle holds the parity of every pulse between,
    // over whole turns too.
    const uint64_t times[] = {5, 46, 47, 113, 114, 115, 900, 30000, disk_revolution_cycles - 3, disk_revolution_cycles * 2 + 7777,
                              disk_revolution_cycles * 7 + 12345, 1000};
    // Begins 80 cycles into byte 150, which is 0xA5 (150 * 13 + 7, modulo 256). The gap of 5 meets
    // no pulse; the 46 after it passes the next clock, at 114, so the toggle reads 0xFF; the 47
    // after that passes the data place at 160, but that cell is a zero, so it reads 0x7F. Each gap
    // counts from the read before it.
    uint64_t t = byte100 + 50 * 8 * 114 + 80;
    at_cycle(t);
    in(0x11);
    for (uint64_t gap : times) {
        unsigned expected = count_pulses(ring, t, t + gap) & 1;
        t += gap;
        at_cycle(t);
        EXPECT_EQ(expected ? 0xFF : 0x7F, in(0x12)) << "after " << gap << " cycles";
        EXPECT_EQ(expected ? 0xFF : 0x7F, in(0x12)) << "reading 0x12 changes nothing";
        const uint8_t before = in(0x11);
        EXPECT_EQ(expected ^ 1u, before & 1u) << "0x11 shifts in the toggle's complement";
        EXPECT_EQ(0x7F, in(0x12)) << "and clears it";
    }

    // Polls 37 cycles apart, as a read loop makes them, through the ring's
    // end and on; a read of 0x11 every third one.
    t = turn * 5 + (disk_ring_bytes - 6) * 8 * 114 + 3;
    // The gaps above add up to a little over 13 turns from the start, so turn 15 is still ahead of
    // the clock. Six bytes are 5,472 cycles, so the ring's end passes after about 148 of the 600
    // polls.
    at_cycle(t);
    in(0x11);
    unsigned toggle = 0;
    for (int i = 0; i < 600; ++i) {
        // The parity builds up over the polls since the last read of 0x11, because reading 0x12
        // leaves the toggle alone.
        toggle ^= count_pulses(ring, t, t + 37) & 1;
        t += 37;
        at_cycle(t);
        ASSERT_EQ(toggle ? 0xFF : 0x7F, in(0x12)) << "poll " << i;
        if (i % 3 == 2) {
            in(0x11);
            toggle = 0;
        }
    }

    // Writing requested, no drive selected, or another drive selected: no
    // pulses come.
    for (uint8_t latch : {uint8_t(0x10), uint8_t(0x40), uint8_t(0xC0)}) {
        // 0x10 selects drive 1 with bit 6 low, which asks for writing; 0x40 selects neither drive;
        // 0xC0 selects drive 2, which has no disk here. The toggle is cleared after the latch
        // changes, so that pulses from before do not count.
        test_port_out(machine, host, 0x10, latch);
        in(0x11);
        t += 5000;
        at_cycle(t);
        EXPECT_EQ(0x7F, in(0x12)) << "latch " << int(latch);
    }
    EXPECT_EQ(0xFF, in(0x10)) << "the latch cannot be read back";
    // Only the low two bits of the port tell these registers apart: 0x1E goes with 0x12, and 0x17
    // with 0x13.
    EXPECT_EQ(in(0x12), in(0x1E)) << "the ports repeat up to 0x1F";
    EXPECT_EQ(in(0x13), in(0x17));
}

// --- the routines -------------------------------------------------------------

TEST_F(DiskControllerTest, TheHeadStepsAndRecalibratesAndStopsAtBothEnds)
{
    // n is a track for seek, a number of half-tracks for in and out, and unused for recal.
    struct Case {
        const char* what;
        int drive;
        enum { recal, seek, in, out } how;
        int n;
        int head; // half-track position after it
    };
    // The order matters: each row starts where the one before left that drive's head. Six
    // half-tracks in from 78 would be 84, but the head stops at 79, which still counts as track 39
    // because the track is head / 2.
    const Case cases[] = {
        {"recalibrated at track 0", 0, Case::recal, 0, 0},
        {"out past track 0", 0, Case::out, 4, 0},
        {"half a track in", 0, Case::in, 1, 1},
        {"and on to track 1", 0, Case::in, 1, 2},
        {"seek to 20", 0, Case::seek, 20, 40},
        {"seek to 39", 0, Case::seek, 39, 78},
        {"in past track 39", 0, Case::in, 6, 79},
        {"recalibrated from the inner stop", 0, Case::recal, 0, 0},
        {"drive 2 steps on its own", 1, Case::seek, 12, 24},
        {"drive 2 recalibrated", 1, Case::recal, 0, 0},
    };
    for (const Case& c : cases) {
        // Taken before the move, to show afterwards that the drive not selected stayed where it
        // was.
        const int other = disk_status(machine).drive[1 - c.drive].head;
        switch (c.how) {
        case Case::recal: EXPECT_EQ(0, recalibrate(c.drive)) << c.what; break;
        case Case::seek:
            // step() moves the head without a word to the seek routine, and the routines keep one
            // track number for two drives, so the true track is put in before each seek.
            poke(at::curtrk, uint8_t(disk_status(machine).drive[c.drive].track)); // where the routines left it
            poke(at::drive, c.drive == 0 ? 0x10 : 0x80);
            poke(at::track, uint8_t(c.n));
            EXPECT_EQ(0, run(at::seek)) << c.what;
            break;
        case Case::in: step(c.drive, c.n, true); break;
        case Case::out: step(c.drive, c.n, false); break;
        }
        const DiskStatus s = disk_status(machine);
        EXPECT_EQ(c.head, s.drive[c.drive].head) << c.what;
        EXPECT_EQ(c.head / 2, s.drive[c.drive].track) << c.what;
        EXPECT_TRUE(s.drive[c.drive].motor) << c.what;
        EXPECT_FALSE(s.drive[1 - c.drive].motor) << c.what;
        EXPECT_EQ(other, s.drive[1 - c.drive].head) << c.what << ": the other drive moved";
    }
    run(at::power_off);
    EXPECT_FALSE(disk_status(machine).drive[1].motor);
}

TEST_F(DiskControllerTest, SectorsBuiltByTheLibraryReadFromBothDrives)
{
    const std::vector<uint8_t> one = library_disk(1), two = library_disk(40);
    ASSERT_TRUE(disk_insert(machine, 0, one));
    ASSERT_TRUE(disk_insert(machine, 1, two));
    // Leaves last_drive at 1, so the first read below, on drive 0, recalibrates that drive once
    // more.
    recalibrate(0);
    recalibrate(1);
    struct Case {
        int drive, track, sector;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, 0, "the directory"},
        {0, 0, 15, "the map"},
        {0, 0, 1, "an empty directory sector"},
        {0, 1, 0, "a file's first sector"},
        {0, 1, 5, "the last slot, rewritten"},
        {0, 1, 13, "after a rewritten sector: its lead-in cut"},
        {1, 1, 0, "the other drive"},
        {0, 4, 9, "a file's sector further in"},
        {0, 39, 5, "never written, on the last track"},
        {1, 3, 2, "the other drive, further in"},
        {0, 2, 11, "back out on drive 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(0, read(c.drive, c.track, c.sector)) << c.what;
        EXPECT_EQ(library_sector(c.drive ? two : one, c.track, c.sector), sector_read()) << c.what;
        EXPECT_EQ(c.track, disk_status(machine).drive[c.drive].track) << c.what;
    }
    EXPECT_NE(library_sector(one, 1, 0), library_sector(two, 1, 0)) << "the disks differ";
    // Sectors run from 0 to 15. The routine gives up its search with 9, its code for a sector not
    // found; 0 means it succeeded.
    EXPECT_EQ(9, read(0, 6, 16)) << "no sector 16";
    EXPECT_FALSE(disk_changed(machine, 0)) << "reading changes nothing";
    EXPECT_EQ(one, disk(0));
}

TEST_F(DiskControllerTest, ASectorWrittenWithTimedPulsesLiesWhereTheDosPutsIt)
{
    std::vector<uint8_t> expected = library_disk(3);
    ASSERT_TRUE(disk_insert(machine, 0, expected));
    recalibrate(0);
    struct Case {
        int track, sector;
        const char* what;
    };
    const Case cases[] = {
        {0, 15, "the map"},
        {3, 2, "a sector in the middle of a track"},
        {5, 5, "the last slot: its sum past the records"},
        {5, 11, "between two rewritten sectors"},
        {39, 0, "the first slot of the last track"},
    };
    for (const Case& c : cases) {
        // The seed is different for each case, 5 * 16 + 11 = 91 for track 5, sector 11, so data
        // landing in another case's sector would be noticed.
        const Bytes data = program_bytes(128, unsigned(c.track * 16 + c.sector));
        EXPECT_EQ(0, write(0, c.track, c.sector, data)) << c.what;
        // The same write is made by the library on the copy kept here. It builds up over the
        // cases, so each comparison covers the whole disk with all the writes so far, and the loop
        // at the end can use it too.
        ASSERT_TRUE(disk_write_sector(disk_ring(expected, c.track), c.track, c.sector, data.data())) << c.what;
        EXPECT_TRUE(disk_changed(machine, 0)) << c.what;
        // Taking the image clears the changed mark, so the mark must be checked as set before this
        // and as clear after it.
        EXPECT_EQ(dsk_write(expected), disk_take_image(machine, 0)) << c.what;
        EXPECT_FALSE(disk_changed(machine, 0)) << c.what << ": taken";
        EXPECT_EQ(0, read(0, c.track, c.sector)) << c.what;
        EXPECT_EQ(data, sector_read()) << c.what;
    }
    // Every other sector as it was.
    for (int t : {0, 3, 5, 39})
        for (int s = 0; s < 16; ++s) {
            ASSERT_EQ(0, read(0, t, s)) << t << "/" << s;
            EXPECT_EQ(library_sector(expected, t, s), sector_read()) << t << "/" << s;
        }
}

TEST_F(DiskControllerTest, AWholeTrackWrittenAtOnceFormatsIt)
{
    ASSERT_TRUE(disk_insert(machine, 0, disk_blank(false)));
    recalibrate(0);
    // INIT's track 7 in memory, written wherever the disk happens to be.
    std::vector<uint8_t> formatted = disk_blank(false);
    // Only track 7 is laid out; the rest stays blank, so the comparison below also fails if the
    // routine writes on a neighbouring track.
    disk_format_track(disk_ring(formatted, 7), 7);
    std::memcpy(machine.board.memory + at::track_buffer, disk_ring(formatted, 7), disk_track_bytes);
    poke(at::count, uint8_t(disk_track_bytes));
    poke(at::count + 1, uint8_t(disk_track_bytes >> 8));
    for (int pass = 0; pass < 2; ++pass) {
        // Set again on every pass, because the read of track 6 at the end of the loop leaves 6
        // here. The drive is still the one that recalibrate(0) chose.
        poke(at::track, 7);
        EXPECT_EQ(0, run(at::write_track)) << "pass " << pass;
        // The routine may start anywhere on the ring, while the library starts at its first byte;
        // the images agree because they do not depend on where on the ring the track begins.
        EXPECT_EQ(dsk_write(formatted), disk_take_image(machine, 0)) << "pass " << pass;
        for (int s = 0; s < 16; ++s) {
            EXPECT_EQ(0, read(0, 7, s)) << "pass " << pass << ", sector " << s;
            EXPECT_EQ(Bytes(128, 0), sector_read());
        }
        EXPECT_EQ(9, read(0, 6, 0)) << "track 6 was not formatted";
        // The second pass formats the track again, from wherever the disk
        // has turned to, over what the first one left.
    }
}

TEST_F(DiskControllerTest, AnEmptyDriveGivesNoPulsesAndAProtectedDiskIsNotWritten)
{
    recalibrate(0);
    EXPECT_EQ(9, read(0, 0, 0)) << "no disk: the sector is not found";
    // Bit 7 of port 0x13 is the write-protect line: clear for writable, set for protected. This
    // relies on the read having left the drive selected, since with none selected the port gives
    // 0xFF, as the end of the test shows.
    EXPECT_EQ(0x7F, test_port_in(machine, host, 0x13)) << "an empty drive's sensor sees light: writable";
    EXPECT_EQ(9, write(0, 0, 0, Bytes(128, 1))) << "nor found to be written";
    EXPECT_FALSE(disk_status(machine).drive[0].present);

    std::vector<uint8_t> d = library_disk(5);
    // The first byte of a disk holds its flags. It is set before the copy is taken, so the later
    // comparison includes the flag.
    d[0] |= disk_flag_protected;
    const std::vector<uint8_t> before = d;
    ASSERT_TRUE(disk_insert(machine, 0, d));
    EXPECT_EQ(0, read(0, 1, 0)) << "a protected disk reads";
    EXPECT_EQ(0xFF, test_port_in(machine, host, 0x13)) << "its notch covered";
    // 4 is the routine's code for a protected disk, told apart from the 9 of a sector that is not
    // found.
    EXPECT_EQ(4, write(0, 1, 0, Bytes(128, 1))) << "the routine sees the notch";
    // Makes the routine go on in spite of the notch, so that what stops the write is the drive and
    // not the software. Its result is then 0, though nothing reaches the disk.
    poke(at::force, 1);
    EXPECT_EQ(0, write(0, 1, 0, Bytes(128, 1))) << "pulses sent regardless";
    poke(at::track, 2);
    poke(at::count, 200);
    poke(at::count + 1, 0);
    EXPECT_EQ(0, run(at::write_track));
    EXPECT_EQ(before, disk(0)) << "the covered notch blocks the write current";
    EXPECT_FALSE(disk_changed(machine, 0));
    EXPECT_TRUE(disk_status(machine).drive[0].write_protected);
    run(at::power_off);
    EXPECT_EQ(0xFF, test_port_in(machine, host, 0x13)) << "no drive selected: the line is not driven";
}

// A snapshot taken while the routine reads the disk: restored into a
// machine just powered on, it goes on reading and comes to where the
// machine that never stopped comes.
TEST_F(DiskControllerTest, ASnapshotTakenWhileTheDiskTurnsGoesOnReading)
{
    std::vector<uint8_t> d = library_disk(9);
    ASSERT_TRUE(disk_insert(machine, 0, d));
    ASSERT_TRUE(disk_insert(machine, 1, library_disk(10)));
    Z80State& cpu = machine.board.cpu;
    // Started by hand and not with run(), which would go on to the HALT: the snapshot has to fall
    // in the middle of the reading.
    cpu.pc = at::read_disk;
    cpu.regs.word[6] = 0xF000;
    for (int i = 0; i < 157; ++i) vz_run_frame(machine, host);
    ASSERT_TRUE(disk_status(machine).drive[0].motor);
    const SnapshotRom rom_id = snapshot_rom(rom, false, "halt.rom");
    const std::vector<uint8_t> file = snapshot_write(machine, rom_id, "");
    // The running sum at the moment of the snapshot; a different one 300 frames on proves that the
    // routine was still at work.
    const unsigned sum_then = peek16(at::sum);
    for (int i = 0; i < 300; ++i) vz_run_frame(machine, host);
    const Bytes params(machine.board.memory + 0x8040, machine.board.memory + 0x8060);
    const uint64_t ticks = machine.clock.ticks;
    EXPECT_NE(sum_then, peek16(at::sum)) << "sectors were read after the snapshot";
    EXPECT_EQ(0u, peek16(at::errors));
    EXPECT_GE(peek(at::track), 1) << "on to later tracks";

    // A fresh machine with empty drives, so the disks, the routine's progress and the clock can
    // only come from the snapshot.
    power_on(true);
    auto s = std::make_unique<Snapshot>();
    std::string error;
    ASSERT_TRUE(snapshot_read(file.data(), file.size(), *s, error)) << error;
    ASSERT_TRUE(snapshot_apply(machine, *s, rom, CommandPrompt{}, error)) << error;
    EXPECT_EQ(d, disk(0)) << "the disk came back";
    // Must come before more frames are run: saved at once, the restored machine has to give the
    // same file byte for byte.
    EXPECT_EQ(file, snapshot_write(machine, rom_id, "")) << "restoring is not the inverse of saving";
    // As many frames as the first machine ran after its snapshot, so the clock and the 32 bytes
    // from 0x8040 can be compared exactly.
    for (int i = 0; i < 300; ++i) vz_run_frame(machine, host);
    EXPECT_EQ(ticks, machine.clock.ticks);
    EXPECT_EQ(params, Bytes(machine.board.memory + 0x8040, machine.board.memory + 0x8060));
}

TEST_F(DiskControllerTest, ASnapshotFromAMachineWithoutDisksRestores)
{
    power_on(false);
    // A mark to show that the memory came from the snapshot, as the machine is powered on again
    // before the restore.
    machine.board.memory[0xA000] = 0x42;
    const SnapshotRom rom_id = snapshot_rom(rom, false, "halt.rom");
    const std::vector<uint8_t> file = snapshot_write(machine, rom_id, "");
    power_on(true);
    ASSERT_TRUE(disk_insert(machine, 1, library_disk(1)));
    // Leaves drive 2 with a disk in and its motor running, so the restore has something to undo.
    recalibrate(1);
    auto s = std::make_unique<Snapshot>();
    std::string error;
    ASSERT_TRUE(snapshot_read(file.data(), file.size(), *s, error)) << error;
    ASSERT_TRUE(snapshot_apply(machine, *s, rom, CommandPrompt{}, error)) << error;
    EXPECT_EQ(0x42, machine.board.memory[0xA000]);
    const DiskStatus status = disk_status(machine);
    EXPECT_TRUE(status.fitted);
    EXPECT_FALSE(status.drive[1].present) << "as the machine it was taken on: no disks";
    EXPECT_FALSE(status.drive[1].motor);
    EXPECT_EQ(0, status.drive[1].head);
}

// What the host does: images in and out, the changed mark, eject, status.
TEST_F(DiskControllerTest, TheHostPutsDisksInAndTakesThemOut)
{
    Bytes image;
    std::string error;
    ASSERT_TRUE(disk_fs_build({disk_file('T', "HI", 0x7AE9, program_bytes(10, 1))}, image, error)) << error;
    // The image itself is good; only the length passed is short, so the refusal rests on the size.
    EXPECT_FALSE(disk_insert_image(machine, 0, image.data(), 100, false, error));
    EXPECT_EQ("too small for a disk image: 100 bytes, less than two tracks", error);
    // Drives are numbered from 0 in calls and from 1 in messages, so index 2 is reported as drive
    // 3.
    EXPECT_FALSE(disk_insert_image(machine, 2, image.data(), image.size(), false, error));
    EXPECT_EQ("there is no drive 3", error);
    EXPECT_FALSE(disk_insert(machine, 0, Bytes(100, 0))) << "not a disk";
    EXPECT_FALSE(disk_status(machine).drive[0].present) << "nothing went in";
    ASSERT_TRUE(disk_insert_image(machine, 1, image.data(), image.size(), true, error)) << error;
    DiskStatus status = disk_status(machine);
    EXPECT_TRUE(status.drive[1].present);
    EXPECT_TRUE(status.drive[1].write_protected);
    EXPECT_FALSE(status.drive[1].changed);
    EXPECT_EQ(image, disk_take_image(machine, 1)) << "out as it went in";
    disk_eject(machine, 1);
    EXPECT_FALSE(disk_status(machine).drive[1].present);
    EXPECT_TRUE(disk_take_image(machine, 1).empty());

    // A write in progress when the disk is taken out ends there: its bytes
    // so far are on the disk taken out, and the next disk is not touched.
    ASSERT_TRUE(disk_insert_image(machine, 0, image.data(), image.size(), false, error)) << error;
    recalibrate(0);
    poke(at::drive, 0x10);
    poke(at::track, 0);
    // 0x1000 bytes, low byte first. At 8 * 114 = 912 cycles a byte that is about 3.7 million
    // cycles, roughly one and a half turns, so the routine is still writing when the ten frames
    // are over.
    poke(at::count, 0);
    poke(at::count + 1, 0x10);
    std::memset(machine.board.memory + at::track_buffer, 0x5A, 0x1000);
    Z80State& cpu = machine.board.cpu;
    cpu.pc = at::write_track;
    cpu.regs.word[6] = 0xF000;
    // recalibrate() ended in a HALT; without this the CPU would stay there and the write would not
    // begin.
    cpu.status = 0;
    for (int i = 0; i < 10; ++i) vz_run_frame(machine, host);
    ASSERT_TRUE(disk_status(machine).drive[0].writing);
    EXPECT_TRUE(disk_changed(machine, 0));
    // A copy, because the insert below replaces the disk in the drive.
    const std::vector<uint8_t> written = disk(0);
    ASSERT_TRUE(disk_insert(machine, 0, disk_blank(false)));
    EXPECT_FALSE(disk_status(machine).drive[0].writing) << "the write ended with the old disk";
    EXPECT_EQ(disk_blank(false), disk(0));
    size_t marked = 0;
    // Counts from past the header, so only bytes on the rings are looked at. The check is a lower
    // bound, since how many bytes got written depends on how long the routine took to reach the
    // track and start.
    for (size_t i = disk_media_header; i < written.size(); ++i) marked += written[i] == 0x5A;
    EXPECT_GT(marked, 500u) << "the old disk took the bytes written";

    power_on(false);
    EXPECT_FALSE(disk_insert_image(machine, 0, image.data(), image.size(), false, error));
    EXPECT_EQ("no disk controller is fitted", error);
    EXPECT_FALSE(disk_status(machine).fitted);
}

} // namespace
