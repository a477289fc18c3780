// The disk tests' Z80 routines (disk_routines.asm, assembled by the build)
// for every test that drives the controller the machine's way: their entry
// points and parameters, the assembled bytes, and the same bytes as a .VZ
// machine-code program a drop or CLOAD loads (with a RET in front, where
// CLOAD starts a program, so the machine comes back to READY and BASIC
// calls the routines with USR), with the runner's steps that have BASIC
// write a sector through them.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disk_format.h"
#include "dsk_image.h"

namespace disk_routine {

// Entry points; each ends with HALT, interrupts off.
constexpr uint16_t recalibrate = 0x8000, seek = 0x8003, read_sector = 0x8006, write_sector = 0x8009,
                   write_track = 0x800C, read_disk = 0x800F, step = 0x8012, power_off = 0x8015;
// Parameters and results.
constexpr uint16_t drive = 0x8040, track = 0x8041, sector = 0x8042, result = 0x8043, curtrk = 0x8044, force = 0x8046,
                   halfs = 0x8047, dir = 0x8048, count = 0x804A, errors = 0x804C, passes = 0x804E, sum = 0x8050,
                   sbuf = 0x8100, track_buffer = 0x9000;
// Where the .VZ program starts: its RET, just before the routines.
constexpr uint16_t program_start = 0x7FFF;

inline const std::vector<uint8_t>& bytes()
{
    static const std::vector<uint8_t> b = [] {
        std::ifstream in(DISK_ROUTINES_FILE, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return b;
}

// The routines as a .VZ machine-code program named DISKIO.
inline std::vector<uint8_t> program()
{
    std::vector<uint8_t> file = {'V', 'Z', 'F', '0', 'D', 'I', 'S', 'K', 'I', 'O'};
    file.resize(4 + 17, 0);
    file.push_back(0xF1);
    file.push_back(static_cast<uint8_t>(program_start));
    file.push_back(static_cast<uint8_t>(program_start >> 8));
    file.push_back(0xC9); // RET: back to READY
    file.insert(file.end(), bytes().begin(), bytes().end());
    return file;
}

// The bytes runner_write_steps writes: 0, 3, 6, ... (their low bytes).
inline std::vector<uint8_t> runner_sector_bytes()
{
    std::vector<uint8_t> b(128);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 3);
    return b;
}

// The runner's steps that load the routines from DISKIO.VZ in its folder
// and have BASIC write sector `s` of track `t` on the drive with select bit
// `select` (0x10 drive 1, 0x80 drive 2): a FOR loop POKEs the sector's
// bytes (given the frames it takes to finish before the next line is
// typed), POKEs set the drive, track and sector, and USR calls the routine.
inline std::vector<std::string> runner_write_steps(int select, int t, int s)
{
    return {"--load", "DISKIO.VZ", "--type", "FORI=0TO127:POKE33024+I,I*3AND255:NEXT\\n", "--frames", "300", "--type",
            "POKE32832," + std::to_string(select) + ":POKE32833," + std::to_string(t) + ":POKE32834," +
                std::to_string(s) + "\\n",
            "--type", "POKE30862,9:POKE30863,128:X=USR(0)\\n", "--frames", "100"};
}

// What a .DSK file `image` holds once the machine has written `data` into
// sector `s` of track `t`: the disk read from it, the sector rewritten as the
// DOS's WRITE leaves it, written out in the common layout.
inline std::vector<uint8_t> with_sector(const std::vector<uint8_t>& image, int t, int s,
                                        const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> disk;
    std::string error;
    if (!dsk_read(image.data(), image.size(), false, disk, error)) return {};
    if (!disk_write_sector(disk_ring(disk, t), t, s, data.data())) return {};
    return dsk_write(disk);
}

} // namespace disk_routine
