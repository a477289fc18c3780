// Expansions through their interface, with two small devices of the tests'
// own: one shaped like a disk controller (four ports from 0x10, an 8 KB ROM
// at 0x4000 and a medium the host puts in) and one with a register in the
// cartridge area. The processor reads the ROM, talks to the ports and reads
// and writes the medium, the user's reset resets the devices, and each
// device's state goes into a snapshot chunk of its own and comes back; a
// snapshot taken with other expansions (or another ROM in one) is refused
// with one line and changes nothing.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "snapshot.h"

namespace {

// The controller-shaped device: two registers on ports 0x10 and 0x11; the
// medium's bytes on port 0x12, at a position that moves on with every byte;
// port 0x13 sets the position and reads how many writes the device has
// taken.
struct PortDeviceState {
    uint8_t reg[3]; // reg[2] is the position in the medium
    uint8_t writes;
};

void port_device_reset(VzExpansion& e)
{
    PortDeviceState& s = vz_expansion_state<PortDeviceState>(e);
    s.reg[0] = 0x5A;
    s.reg[1] = 0;
    s.reg[2] = 0;
    s.writes = 0;
}

uint8_t port_device_in(VzMachine&, VzExpansion& e, uint8_t port)
{
    PortDeviceState& s = vz_expansion_state<PortDeviceState>(e);
    switch (port & 3) {
    case 2: {
        const uint8_t at = s.reg[2]++;
        return at < e.media[0].size() ? e.media[0][at] : 0xFF;
    }
    case 3: return s.writes;
    default: return s.reg[port & 3];
    }
}

void port_device_out(VzMachine&, VzExpansion& e, uint8_t port, uint8_t value)
{
    PortDeviceState& s = vz_expansion_state<PortDeviceState>(e);
    switch (port & 3) {
    case 2: {
        const uint8_t at = s.reg[2]++;
        if (at < e.media[0].size()) e.media[0][at] = value;
        break;
    }
    case 3: s.reg[2] = value; break;
    default: s.reg[port & 3] = value; break;
    }
    ++s.writes;
}

void port_device_save(const VzExpansion& e, std::vector<uint8_t>& out)
{
    const PortDeviceState& s = vz_expansion_state<PortDeviceState>(e);
    out.insert(out.end(), s.reg, s.reg + 3);
    out.push_back(s.writes);
    out.insert(out.end(), e.media[0].begin(), e.media[0].end());
}

bool port_device_restore(VzExpansion& e, const uint8_t* data, size_t size, std::string& error)
{
    if (size < 4) return error = "the device's state is " + std::to_string(size) + " bytes, not 4 or more", false;
    PortDeviceState& s = vz_expansion_state<PortDeviceState>(e);
    std::memcpy(s.reg, data, 3);
    s.writes = data[3];
    e.media[0].assign(data + 4, data + size);
    return true;
}

const VzExpansionKind port_device = {
    "test controller", {'T', 'C', 'T', 'L'}, 0x10, 0x13, 0x4000, 0x2000, port_device_reset, port_device_in,
    port_device_out, nullptr, nullptr, port_device_save, port_device_restore, false,
};

// The same device as one a snapshot may lack: restored from a snapshot
// taken without it, it starts afresh.
const VzExpansionKind optional_device = {
    "optional controller", {'T', 'O', 'P', 'T'}, 0x10, 0x13, 0, 0, port_device_reset, port_device_in,
    port_device_out, nullptr, nullptr, port_device_save, port_device_restore, true,
};

// The register device: one byte at 0x6000 that reads back what was written
// there, plus one; the rest of the cartridge area reads its image.
struct RegisterState {
    uint8_t value;
};

uint8_t register_read(VzMachine& m, VzExpansion& e, uint16_t address)
{
    if (address == 0x6000) return static_cast<uint8_t>(vz_expansion_state<RegisterState>(e).value + 1);
    return m.board.memory[address];
}

void register_write(VzMachine&, VzExpansion& e, uint16_t address, uint8_t value)
{
    if (address == 0x6000) vz_expansion_state<RegisterState>(e).value = value;
}

const VzExpansionKind register_device = {
    "test register", {'T', 'R', 'E', 'G'}, 0, 0, 0, 0, nullptr, nullptr, nullptr, register_read, register_write,
    nullptr, nullptr, false,
};

// An 8 KB ROM image with a byte pattern: its first and last bytes tell it
// from the unused space.
std::vector<uint8_t> controller_rom(uint8_t seed)
{
    std::vector<uint8_t> rom(0x2000);
    for (size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<uint8_t>(i * 7 + seed);
    return rom;
}

// Reads the cartridge area and the ports and stores what it saw from 0x8000:
//   ld a,(4000h) ; ld (8000h),a      the device's ROM
//   ld a,(5FFFh) ; ld (8001h),a      its last byte
//   ld a,(6000h) ; ld (8002h),a      past it
//   ld a,99h ; ld (4000h),a          a write the ROM ignores
//   ld a,(4000h) ; ld (8003h),a
//   ld a,42h ; out (11h),a           a register
//   in a,(11h) ; ld (8004h),a
//   in a,(10h) ; ld (8005h),a        the register reset set
//   in a,(13h) ; ld (8006h),a        writes taken
//   in a,(14h) ; ld (8007h),a        a port nobody answers
//   halt
TestRom reading_rom()
{
    TestRom rom;
    rom.at(0x0000, {0x3A, 0x00, 0x40, 0x32, 0x00, 0x80, 0x3A, 0xFF, 0x5F, 0x32, 0x01, 0x80, 0x3A, 0x00, 0x60,
                    0x32, 0x02, 0x80, 0x3E, 0x99, 0x32, 0x00, 0x40, 0x3A, 0x00, 0x40, 0x32, 0x03, 0x80, 0x3E,
                    0x42, 0xD3, 0x11, 0xDB, 0x11, 0x32, 0x04, 0x80, 0xDB, 0x10, 0x32, 0x05, 0x80, 0xDB, 0x13,
                    0x32, 0x06, 0x80, 0xDB, 0x14, 0x32, 0x07, 0x80, 0x76});
    return rom;
}

class ExpansionTest : public MachineTest {
protected:
    // Powers on with `rom` and the expansions given, in slot order.
    void fit(const TestRom& rom, const std::vector<VzFit>& fits)
    {
        VzConfig config = test_config(rom.bytes);
        size_t slot = 0;
        for (const VzFit& f : fits) config.expansions[slot++] = f;
        test_power_on(machine, config);
    }
    const PortDeviceState& controller() const
    {
        return vz_expansion_state<PortDeviceState>(machine.expansions[0]);
    }
    std::vector<uint8_t> seen() const { return std::vector<uint8_t>(m.memory + 0x8000, m.memory + 0x8008); }

    const std::vector<uint8_t> image = controller_rom(3);
};

TEST_F(ExpansionTest, TheProcessorReadsTheRomAndTalksToThePorts)
{
    const TestRom rom = reading_rom();
    struct Case {
        const char* what;
        bool fitted;
        std::vector<uint8_t> seen;
    };
    const Case cases[] = {
        {"nothing fitted", false, {0x7F, 0x7F, 0x7F, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"the controller", true,
         {image[0], image[0x1FFF], 0x7F, image[0], 0x42, 0x5A, 1, 0xFF}},
    };
    for (const Case& c : cases) {
        if (c.fitted) fit(rom, {{&port_device, image.data()}});
        else fit(rom, {});
        frame();
        EXPECT_EQ(c.seen, seen()) << c.what;
    }
}

TEST_F(ExpansionTest, AFittedDeviceAnswersItsRegistersInTheCartridgeArea)
{
    TestRom rom;
    // ld a,30h ; ld (6000h),a ; ld a,(6000h) ; ld (8000h),a ; ld a,(6001h) ; ld (8001h),a ; halt
    rom.at(0x0000, {0x3E, 0x30, 0x32, 0x00, 0x60, 0x3A, 0x00, 0x60, 0x32, 0x00, 0x80, 0x3A, 0x01, 0x60, 0x32,
                    0x01, 0x80, 0x76});
    fit(rom, {{&register_device, nullptr}});
    frame();
    EXPECT_EQ(0x31, m.memory[0x8000]);
    EXPECT_EQ(0x7F, m.memory[0x8001]) << "the rest of the area reads its image";
    EXPECT_EQ(0x30, vz_expansion_state<RegisterState>(machine.expansions[0]).value);
}

// The devices share the machine's reset line; their ROMs stay.
TEST_F(ExpansionTest, ResetResetsTheDevices)
{
    fit(reading_rom(), {{&port_device, image.data()}});
    EXPECT_EQ(0x5A, controller().reg[0]) << "reset at power-on";
    port_out(0x10, 0x11);
    port_out(0x12, 0x22);
    EXPECT_EQ(0x11, controller().reg[0]);
    EXPECT_EQ(2, port_in(0x13));
    vz_reset(machine);
    EXPECT_EQ(0x5A, controller().reg[0]);
    EXPECT_EQ(0, controller().reg[2]);
    EXPECT_EQ(0, port_in(0x13));
    EXPECT_EQ(0, std::memcmp(m.memory + 0x4000, image.data(), image.size()));
    EXPECT_EQ(0x7F, read(0x6000));
}

// The host puts a medium into the device; the processor reads and writes it
// through the device, a reset leaves it in, the snapshot keeps it (as the
// device saves it) and a power-on takes it out.
TEST_F(ExpansionTest, TheDevicesMediumIsReadWrittenAndKept)
{
    TestRom rom;
    // ld a,1 ; out (13h),a ; in a,(12h) ; ld (8000h),a ; in a,(12h) ; ld (8001h),a
    // ld a,0EEh ; out (12h),a ; halt
    rom.at(0x0000, {0x3E, 0x01, 0xD3, 0x13, 0xDB, 0x12, 0x32, 0x00, 0x80, 0xDB, 0x12, 0x32, 0x01, 0x80, 0x3E, 0xEE,
                    0xD3, 0x12, 0x76});
    fit(rom, {{&port_device, image.data()}});
    EXPECT_FALSE(vz_insert_media(machine, register_device, {1})) << "no such device fitted";
    ASSERT_TRUE(vz_insert_media(machine, port_device, {10, 11, 12, 13, 14}));
    frame();
    EXPECT_EQ(11, m.memory[0x8000]);
    EXPECT_EQ(12, m.memory[0x8001]);
    const std::vector<uint8_t> written = {10, 11, 12, 0xEE, 14};
    EXPECT_EQ(written, machine.expansions[0].media[0]);

    const SnapshotRom rom_id = snapshot_rom(rom.bytes, false, "test.rom");
    const std::vector<uint8_t> file = snapshot_write(machine, rom_id, "");
    vz_reset(machine);
    EXPECT_EQ(written, machine.expansions[0].media[0]) << "a reset leaves the medium in";
    fit(rom, {{&port_device, image.data()}});
    EXPECT_TRUE(machine.expansions[0].media[0].empty()) << "a power-on starts without one";
    auto s = std::make_unique<Snapshot>();
    std::string error;
    ASSERT_TRUE(snapshot_read(file.data(), file.size(), *s, error)) << error;
    ASSERT_TRUE(snapshot_apply(machine, *s, rom.bytes, CommandPrompt{}, error)) << error;
    EXPECT_EQ(written, machine.expansions[0].media[0]);
    EXPECT_EQ(4, controller().reg[2]);
    EXPECT_EQ(14, port_in(0x12));
}

// A device holds a medium in each of its units; the host puts each in by
// its number, and a unit the interface does not have is refused.
TEST_F(ExpansionTest, EachUnitHoldsAMediumOfItsOwn)
{
    fit(reading_rom(), {{&port_device, image.data()}});
    ASSERT_TRUE(vz_insert_media(machine, port_device, {1, 2}, 0));
    ASSERT_TRUE(vz_insert_media(machine, port_device, {3, 4, 5}, 1));
    EXPECT_FALSE(vz_insert_media(machine, port_device, {6}, vz_expansion_media)) << "no such unit";
    EXPECT_EQ((std::vector<uint8_t>{1, 2}), machine.expansions[0].media[0]);
    EXPECT_EQ((std::vector<uint8_t>{3, 4, 5}), machine.expansions[0].media[1]);
    ASSERT_TRUE(vz_insert_media(machine, port_device, {}, 0));
    EXPECT_TRUE(machine.expansions[0].media[0].empty()) << "taken out";
    EXPECT_EQ(3u, machine.expansions[0].media[1].size()) << "the other unit keeps its medium";
    fit(reading_rom(), {{&port_device, image.data()}});
    EXPECT_TRUE(machine.expansions[0].media[1].empty()) << "a power-on empties every unit";
}

// A snapshot that lacks a device of an optional kind restores, the device
// reset and empty as on the machine the snapshot came from; one that lacks
// a device of any other kind is refused (SnapshotsOfOtherExpansionsAre...).
TEST_F(ExpansionTest, AnOptionalDeviceTheSnapshotLacksStartsAfresh)
{
    const SnapshotRom rom_id = snapshot_rom(reading_rom().bytes, false, "test.rom");
    fit(reading_rom(), {});
    port_out(0x20, 0x08);
    const std::vector<uint8_t> without = snapshot_write(machine, rom_id, "");

    fit(reading_rom(), {{&optional_device, nullptr}});
    port_out(0x10, 0x77);
    ASSERT_TRUE(vz_insert_media(machine, optional_device, {9, 9}, 1));
    auto s = std::make_unique<Snapshot>();
    std::string error;
    ASSERT_TRUE(snapshot_read(without.data(), without.size(), *s, error)) << error;
    ASSERT_TRUE(snapshot_apply(machine, *s, reading_rom().bytes, CommandPrompt{}, error)) << error;
    EXPECT_EQ(0x5A, controller().reg[0]) << "reset";
    EXPECT_EQ(0, controller().writes);
    EXPECT_TRUE(machine.expansions[0].media[1].empty()) << "nothing in it";
    EXPECT_EQ(0x08, m.video_bank) << "the rest of the machine restored";
    EXPECT_EQ(0x5A, port_in(0x10)) << "the device goes on answering";
}

// A device's state travels in its own chunk and comes back; the restored
// machine goes on talking to it.
TEST_F(ExpansionTest, TheSnapshotKeepsEachDevicesState)
{
    const SnapshotRom rom_id = snapshot_rom(reading_rom().bytes, false, "test.rom");
    fit(reading_rom(), {{&port_device, image.data()}, {&register_device, nullptr}});
    port_out(0x10, 0x77);
    port_out(0x11, 0x66);
    test_write(machine, host, 0x6000, 0x12);
    const std::vector<uint8_t> file = snapshot_write(machine, rom_id, "");
    const std::string bytes(file.begin(), file.end());
    EXPECT_NE(std::string::npos, bytes.find("EXP ")) << "the expansions are listed";
    EXPECT_NE(std::string::npos, bytes.find("TCTL")) << "the controller's chunk";
    EXPECT_NE(std::string::npos, bytes.find("TREG")) << "the register's chunk (empty)";

    // Into a machine with the same expansions, doing something else.
    fit(reading_rom(), {{&port_device, image.data()}, {&register_device, nullptr}});
    port_out(0x12, 0x55);
    auto s = std::make_unique<Snapshot>();
    std::string error;
    ASSERT_TRUE(snapshot_read(file.data(), file.size(), *s, error)) << error;
    ASSERT_EQ(2u, s->expansions.size());
    ASSERT_TRUE(snapshot_apply(machine, *s, reading_rom().bytes, CommandPrompt{}, error)) << error;
    EXPECT_EQ(0x77, controller().reg[0]);
    EXPECT_EQ(0x66, controller().reg[1]);
    EXPECT_EQ(0, controller().reg[2]);
    EXPECT_EQ(2, controller().writes);
    EXPECT_EQ(file, snapshot_write(machine, rom_id, "")) << "restoring is not the inverse of saving";
    EXPECT_EQ(0x77, port_in(0x10));
    EXPECT_EQ(2, port_in(0x13));

    // A machine without expansions writes no expansion chunks at all.
    fit(reading_rom(), {});
    const std::vector<uint8_t> plain = snapshot_write(machine, rom_id, "");
    EXPECT_EQ(std::string::npos, std::string(plain.begin(), plain.end()).find("EXP "));
}

TEST_F(ExpansionTest, SnapshotsOfOtherExpansionsAreRefusedAndChangeNothing)
{
    const SnapshotRom rom_id = snapshot_rom(reading_rom().bytes, false, "test.rom");
    const std::vector<uint8_t> other_image = controller_rom(9);
    fit(reading_rom(), {{&port_device, image.data()}});
    port_out(0x10, 0x77);
    const std::vector<uint8_t> with_controller = snapshot_write(machine, rom_id, "");
    fit(reading_rom(), {});
    const std::vector<uint8_t> without = snapshot_write(machine, rom_id, "");
    // The controller's chunk cut to three bytes, the file sealed again.
    std::vector<uint8_t> cut = with_controller;
    const size_t at = std::string(cut.begin(), cut.end()).rfind("TCTL"); // the chunk, after the list
    ASSERT_NE(std::string::npos, at);
    cut[at + 4] = 3;
    cut.erase(cut.begin() + static_cast<long>(at + 8 + 3));
    for (int i = 0; i < 4; ++i) cut[12 + i] = static_cast<uint8_t>(cut.size() >> (8 * i));
    const uint32_t crc = crc32(cut.data(), cut.size() - 4);
    for (int i = 0; i < 4; ++i) cut[cut.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));

    struct Case {
        const char* what;
        const std::vector<uint8_t>& file;
        std::vector<VzFit> machine_has;
        const char* message;
    };
    const Case cases[] = {
        {"a device this machine lacks", with_controller, {},
         "taken with an expansion this machine does not have fitted (TCTL)"},
        {"a device the snapshot lacks", without, {{&port_device, image.data()}},
         "taken without the test controller this machine has fitted"},
        {"another ROM in the device", with_controller, {{&port_device, other_image.data()}},
         "taken with another ROM in the test controller than this machine's"},
        {"the device refuses its chunk", cut, {{&port_device, image.data()}},
         "the TCTL chunk: the device's state is 3 bytes, not 4 or more"},
    };
    for (const Case& c : cases) {
        fit(reading_rom(), c.machine_has);
        if (!c.machine_has.empty()) port_out(0x11, 0x33);
        const std::vector<uint8_t> before = snapshot_write(machine, rom_id, "");
        auto s = std::make_unique<Snapshot>();
        std::string error;
        ASSERT_TRUE(snapshot_read(c.file.data(), c.file.size(), *s, error)) << c.what << ": " << error;
        EXPECT_FALSE(snapshot_apply(machine, *s, reading_rom().bytes, CommandPrompt{}, error)) << c.what;
        EXPECT_EQ(c.message, error) << c.what;
        EXPECT_EQ(before, snapshot_write(machine, rom_id, "")) << c.what << ": the machine changed";
    }
}

// The expansion chunks as the reader checks them: an EXP chunk that lists a
// device whose chunk is missing, or the same device twice.
TEST_F(ExpansionTest, TheReaderChecksTheExpansionList)
{
    const SnapshotRom rom_id = snapshot_rom(reading_rom().bytes, false, "test.rom");
    fit(reading_rom(), {{&port_device, image.data()}});
    const std::vector<uint8_t> good = snapshot_write(machine, rom_id, "");
    const auto resealed = [](std::vector<uint8_t> f) {
        for (int i = 0; i < 4; ++i) f[12 + i] = static_cast<uint8_t>(f.size() >> (8 * i));
        const uint32_t crc = crc32(f.data(), f.size() - 4);
        for (int i = 0; i < 4; ++i) f[f.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
        return f;
    };
    const size_t tag = std::string(good.begin(), good.end()).rfind("TCTL");
    std::vector<uint8_t> renamed = good;
    renamed[tag] = 'X';
    std::vector<uint8_t> twice = good;
    const size_t list = std::string(twice.begin(), twice.end()).find("EXP ");
    twice[list + 4] = 1 + 2 * 36;
    twice[list + 8] = 2;
    const std::vector<uint8_t> entry(twice.begin() + static_cast<long>(list + 9),
                                     twice.begin() + static_cast<long>(list + 9 + 36));
    twice.insert(twice.begin() + static_cast<long>(list + 9 + 36), entry.begin(), entry.end());
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* message;
    };
    const Case cases[] = {
        {"its chunk missing", resealed(renamed), "it has no TCTL chunk for the expansion its EXP chunk lists"},
        {"listed twice", resealed(twice), "the EXP chunk lists the TCTL expansion twice"},
    };
    for (const Case& c : cases) {
        auto s = std::make_unique<Snapshot>();
        std::string error;
        EXPECT_FALSE(snapshot_read(c.file.data(), c.file.size(), *s, error)) << c.what;
        EXPECT_EQ(c.message, error) << c.what;
    }
}

} // namespace
