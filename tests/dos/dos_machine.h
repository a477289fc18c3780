// Tallix DOS running in-process: the machine with the disk controller fitted
// and the DOS in its ROM, Tallix BASIC (paced or fast, as the ROM tests run
// it) at 0x0000. The fixture types through the typing engine and reads the
// screen as the ROM tests do (rom_machine.h), puts disks in the drives and
// takes them out, runs machine code that calls the DOS's jump table, and
// finds the DOS's routines and work area by the assembler's symbol table.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../rom/rom_machine.h"
#include "disk_controller.h"
#include "disk_format.h"
#include "disk_fs.h"
#include "dsk_image.h"
#include "tallix_dos.h"

// The DOS's symbols (pasmo's table, read as the ROM tests read BASIC's).
inline const std::map<std::string, unsigned>& dos_symbols()
{
    static const std::map<std::string, unsigned> symbols = read_symbols_file(TALLIX_DOS_SYMBOLS_FILE);
    return symbols;
}
inline unsigned dos_symbol(const char* name)
{
    const auto it = dos_symbols().find(name);
    EXPECT_NE(it, dos_symbols().end()) << name;
    return it == dos_symbols().end() ? 0 : it->second;
}

// A BASIC file's bytes as a program at 0x7AE9 holds them: the lines given
// as (number, tokenised text), linked, ended by a 0 link.
inline std::vector<uint8_t> basic_program(const std::vector<std::pair<unsigned, std::string>>& lines)
{
    std::vector<uint8_t> bytes;
    unsigned at = 0x7AE9;
    for (const auto& [number, text] : lines) {
        const unsigned next = at + 4 + static_cast<unsigned>(text.size()) + 1;
        for (unsigned v : {next & 0xFF, next >> 8, number & 0xFF, number >> 8}) bytes.push_back(uint8_t(v));
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        at = next;
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// The work area's fields, offsets from IY (the machine's documented ones
// and the DOS's own, equates.asm).
namespace dos_field {
constexpr int fnam = 1, type = 9, dk = 11, sctr = 17, trck = 18, retry = 19, dtrck = 20, nsct = 21, ntrk = 22,
              dbfr = 49, lthcpy = 51, mapadr = 52, phase = 56, oldrst = 68, headdrv = 70, idread = 71,
              secbuf = 76, secdata = 100, mapbuf = 230, size = 310;
} // namespace dos_field

// A disk built by the converter's builder from `files`.
inline std::vector<uint8_t> built(const std::vector<DiskFsFile>& files)
{
    std::vector<uint8_t> disk;
    std::string error;
    EXPECT_TRUE(disk_fs_build_disk(files, disk, error)) << error;
    return disk;
}

// One data byte of sector `s` of track `t` changed behind its sum's back.
inline void damage_sector(std::vector<uint8_t>& disk, int t, int s)
{
    uint8_t data[128];
    DiskSectorPlace place;
    ASSERT_EQ(disk_read_sector(disk_ring(disk, t), t, s, data, &place), DiskSectorRead::ok);
    disk_ring(disk, t)[(place.dam + 4 + 10) % disk_ring_bytes] ^= 0x01;
}

inline DiskFsFile disk_file(uint8_t type, const std::string& name, uint16_t start, std::vector<uint8_t> bytes)
{
    DiskFsFile f;
    f.type = type;
    f.name = name;
    f.start = start;
    f.bytes = std::move(bytes);
    return f;
}

// A host that counts the instructions run at one address (a routine's
// entry, a loop's top) while the frames it is handed run.
class PcCounter final : public VzHost {
public:
    uint16_t at = 0;
    int count = 0;
    bool tracing() override { return at != 0; }
    void trace(const VzMachine&, uint16_t pc) override { count += pc == at; }
};

// Registers handed to a DOS routine and back.
struct DosRegs {
    uint16_t af = 0, bc = 0, de = 0, hl = 0;
    uint8_t a() const { return uint8_t(af >> 8); }
    bool carry() const { return af & 0x01; }
    bool zero() const { return af & 0x40; }
};

class DosMachine : public RomMachine {
protected:
    void SetUp() override
    {
        power_on_with_drive();
        frames(100);
    }
    // The machine powered on afresh with the controller and the DOS.
    void power_on_with_drive(const uint8_t* dos = tallix_dos)
    {
        VzConfig config = test_config(tested_rom(), prompt);
        config.expansions[0] = {&disk_controller, dos};
        test_power_on(machine, config);
    }

    // A disk into drive 0 or 1.
    void insert(int drive, std::vector<uint8_t> disk) { ASSERT_TRUE(disk_insert(machine, drive, std::move(disk))); }
    void insert_blank(int drive, bool write_protected = false) { insert(drive, disk_blank(write_protected)); }
    void insert_files(int drive, const std::vector<DiskFsFile>& files)
    {
        std::vector<uint8_t> disk;
        std::string error;
        ASSERT_TRUE(disk_fs_build_disk(files, disk, error)) << error;
        insert(drive, std::move(disk));
    }
    const std::vector<uint8_t>& disk(int drive) const { return machine.expansions[0].media[drive]; }

    // Runs frames until BASIC waits for a command again, for at most
    // `seconds` of the machine's time: long enough for INIT's two minutes.
    void until_ready(int seconds)
    {
        for (int i = 0; i < 50 * seconds; ++i) {
            frames(1);
            if (emu_waiting_for_key(board, machine.prompt)) return;
        }
        ADD_FAILURE() << "BASIC did not come back to its prompt within " << seconds << " s\n" << screen();
    }
    // Types a command and waits (up to `seconds`) until BASIC wants the next.
    void command(const std::string& line, int seconds = 30)
    {
        ASSERT_TRUE(emu_vkey_type(machine, line.data(), line.size()));
        while (emu_vkey_busy(machine)) frames(1);
        until_ready(seconds);
        frames(5);
    }
    // The rows after the last row equal to `typed` (from the top for an
    // empty one: after a CLS), up to the next READY.
    std::vector<std::string> after(const std::string& typed) const
    {
        std::vector<std::string> rows;
        int start = 0;
        for (int r = 0; r < 16 && !typed.empty(); ++r)
            if (row(r) == typed) start = r + 1;
        for (int r = start; r < 16 && row(r) != "READY"; ++r) rows.push_back(row(r));
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        return rows;
    }

    // The work area (IY) and its fields.
    uint16_t area() const { return board.cpu.regs.word[5]; }
    uint8_t field(int offset) const { return board.memory[uint16_t(area() + offset)]; }
    void set_field(int offset, uint8_t v) { board.memory[uint16_t(area() + offset)] = v; }
    uint16_t field16(int offset) const { return uint16_t(field(offset) | field(offset + 1) << 8); }
    uint8_t* sector_data() { return board.memory + field16(dos_field::dbfr); }

    // Calls a DOS routine as machine code does, interrupts off: the
    // registers given, IY the DOS's, its return to a HALT at 0x8FFF on a
    // stack of its own. Runs until it returns (for at most `seconds` of the
    // machine's time), then puts BASIC back where it was, waiting at its
    // prompt. Out: the registers it returned with.
    using Regs = DosRegs;
    Regs call_dos(uint16_t entry, Regs in = {}, int seconds = 10)
    {
        Z80State& cpu = board.cpu;
        const Z80State basic = cpu;
        board.memory[0x8FFF] = 0x76;
        board.memory[0x8FFD] = 0xFF;
        board.memory[0x8FFE] = 0x8F;
        cpu.regs.word[6] = 0x8FFD;
        cpu.regs.word[0] = in.bc;
        cpu.regs.word[1] = in.de;
        cpu.regs.word[2] = in.hl;
        cpu.regs.word[3] = in.af;
        cpu.pc = entry;
        cpu.status = 0;
        cpu.iff1 = cpu.iff2 = 0;
        for (int i = 0; i < 50 * seconds && !(cpu.status & Z80_STATUS_HALTED); ++i) frames(1);
        EXPECT_TRUE(cpu.status & Z80_STATUS_HALTED) << "the routine at " << std::hex << entry << " did not return";
        Regs out{cpu.regs.word[3], cpu.regs.word[0], cpu.regs.word[1], cpu.regs.word[2]};
        cpu = basic;
        return out;
    }
    // The jump table's entries (dos.asm).
    static constexpr uint16_t PWRON = 0x4008, PWROFF = 0x400B, ERROR = 0x400E, RDMAP = 0x4011, CLEAR = 0x4014,
                              SVMAP = 0x4017, INIT = 0x401A, CSI = 0x401D, HEX = 0x4020, IDAM = 0x4023,
                              CREATE = 0x4026, MAP = 0x4029, SEARCH = 0x402C, FIND = 0x402F, WRITE = 0x4032,
                              READ = 0x4035, DLY = 0x4038, STPIN = 0x403B, STPOUT = 0x403E, DKLOAD = 0x4041,
                              SAVEOB = 0x4044;
};
