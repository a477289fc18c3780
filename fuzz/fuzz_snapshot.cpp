// Fuzz target: the snapshot reader. Any bytes are read as a snapshot file,
// once as they are and once with the length field and the CRC made to match
// (so that changes reach the chunks behind the checksum). A refused file
// gives one line and leaves the machine alone; an accepted one is put into
// the machine, which must write the same snapshot back and run a frame. The
// machine has the disk controller fitted (without a ROM), so that the
// controller's own chunk is read too, and the host's chunk naming the disks'
// files is read as a restore reads it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "checksum.h"
#include "disk_controller.h"
#include "disk_files.h"
#include "fuzz_check.h"
#include "host.h"
#include "snapshot.h"
#include "tallix_rom.h"
#include "vz_machine.h"

namespace {

const SnapshotRom& built_in()
{
    static const SnapshotRom rom = snapshot_rom(tallix_rom_2_1, true, "Tallix BASIC 2.1");
    return rom;
}

VzMachine machine;
VzSilentHost host;

void try_snapshot(const uint8_t* data, size_t size)
{
    static bool booted = false;
    if (!booted) {
        VzConfig config;
        config.rom = tallix_rom_2_1;
        config.expansions[0] = {&disk_controller, nullptr};
        vz_power_on(machine, config);
        booted = true;
    }
    auto s = std::make_unique<Snapshot>();
    std::string error;
    const std::vector<uint8_t> before = snapshot_write(machine, built_in(), "");
    if (!snapshot_read(data, size, *s, error)) {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        FUZZ_CHECK(snapshot_write(machine, built_in(), "") == before);
        return;
    }
    // The machine has only the disk controller, which a snapshot may lack: a
    // snapshot refused names some expansion, and the machine is left alone.
    if (!snapshot_apply(machine, *s, tallix_rom_2_1, CommandPrompt{}, error)) {
        FUZZ_CHECK(!s->expansions.empty());
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        FUZZ_CHECK(snapshot_write(machine, built_in(), "") == before);
        return;
    }
    DiskFiles files;
    const Outcome told = files.restored(machine, s->unknown);
    FUZZ_CHECK(told.ok());
    for (const Message& m : told.notes) FUZZ_CHECK(!m.band.empty() && m.line.find('\n') == std::string::npos);
    const std::vector<uint8_t> again = snapshot_write(machine, s->rom, s->tape_file);
    auto back = std::make_unique<Snapshot>();
    FUZZ_CHECK(snapshot_read(again.data(), again.size(), *back, error));
    vz_run_frame(machine, host);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try_snapshot(data, size);
    if (size >= 20) {
        std::vector<uint8_t> sealed(data, data + size);
        const uint32_t n = static_cast<uint32_t>(size);
        for (int i = 0; i < 4; ++i) sealed[12 + i] = static_cast<uint8_t>(n >> (8 * i));
        const uint32_t crc = crc32(sealed.data(), size - 4);
        for (int i = 0; i < 4; ++i) sealed[size - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
        try_snapshot(sealed.data(), sealed.size());
    }
    return 0;
}
