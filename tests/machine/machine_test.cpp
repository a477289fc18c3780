// The machine record, its bus and frame execution: power-on and reset, the
// memory map, the keyboard window, banks, joystick and light pen, and small
// Z80 programs run frame by frame (keyboard scan, sync bit, banks, cycle
// counting, the skip window). The save trap: save_trap_test.cpp; the
// speaker: speaker_test.cpp; where saved programs go on the host: tests/host.
#include <cstring>
#include <string>

#include "machine_fixture.h"
#include "vz.h"

namespace {

// ---- power-on and reset -------------------------------------------------

TEST_F(MachineTest, PowerOnZeroesRamAndVideoAndFillsTheUnusedSpace)
{
    TestRom rom;
    for (int i = 0; i < 16384; ++i) rom.bytes[i] = static_cast<uint8_t>(i * 13 + 5);
    power_on(rom);
    EXPECT_EQ(0, std::memcmp(m.memory, rom.bytes, sizeof rom.bytes));
    for (uint32_t a : {0x4000u, 0x5555u, 0x67FFu}) EXPECT_EQ(0x7F, read(static_cast<uint16_t>(a))) << a;
    for (uint32_t a = 0x7800; a <= 0xFFFF; ++a) ASSERT_EQ(0, m.memory[a]) << a;
    for (uint8_t b : m.video_ram) ASSERT_EQ(0, b);
    EXPECT_EQ(0xFF, m.output_latch);
    EXPECT_EQ(0x08, m.video_bank);
    EXPECT_EQ(0, m.cpu.pc);
    EXPECT_EQ(0, std::memcmp(m.font, fontrom.data(), sizeof m.font));
}

// A tester's fill: any byte, or random bytes that a seed repeats; power-on
// and reset both use it, and the unused space stays as it is.
TEST_F(MachineTest, ChosenMemoryFillAppliesAtPowerOnAndReset)
{
    TestRom rom;
    power_on(rom, {false, 0xE5, 0});
    for (uint32_t a : {0x7800u, 0x9000u, 0xFFFFu}) EXPECT_EQ(0xE5, read(static_cast<uint16_t>(a))) << a;
    EXPECT_EQ(0xE5, m.video_ram[0]);
    EXPECT_EQ(0xE5, m.video_ram[8191]);
    EXPECT_EQ(0x7F, read(0x4000));

    auto random_ram = [&](uint32_t seed, bool reset) {
        power_on(rom, {true, 0, seed});
        if (reset) {
            std::memset(m.memory + 0x7800, 0, 0x8800);
            vz_reset(machine);
        }
        return std::string(reinterpret_cast<const char*>(m.memory + 0x7800), 0x8800);
    };
    const std::string a = random_ram(7, false);
    EXPECT_EQ(a, random_ram(7, true)) << "the same seed, the same pattern";
    EXPECT_NE(a, random_ram(8, false));
    int distinct[256] = {};
    for (char c : a) distinct[static_cast<uint8_t>(c)] = 1;
    int values = 0;
    for (int d : distinct) values += d;
    EXPECT_GT(values, 250) << "bytes of every kind";
    EXPECT_EQ(0x7F, read(0x67FF));
}

// The user's reset: everything a program set is gone, the typing stops and
// the save routine's window is closed; the clock and a playing tape go on.
TEST_F(MachineTest, ResetRefillsRamAndVideoKeepsRomAndStopsTheTyping)
{
    TestRom rom;
    for (int i = 0; i < 16384; ++i) rom.bytes[i] = static_cast<uint8_t>(i ^ 0x5A);
    power_on(rom);
    std::memset(m.memory + 0x7800, 0x11, 0x8800);
    std::memset(m.video_ram, 0x22, sizeof m.video_ram);
    m.key_matrix[1] = 0x10;
    m.key_matrix[8] = hostkey::escape;
    m.vkey_matrix[3] = 0x01;
    m.output_latch = 0x08;
    m.video_bank = 0x1F;
    m.cpu.pc = 0x1234;
    std::strcpy(m.vkey_text, "RUN\n");
    m.vkey_text_len = 4;
    m.vkey_text_pos = 2;
    machine.typing.keydown = 1;
    machine.typing.held = 5;
    machine.clock.ticks = 123456;
    machine.clock.skip_open = true;
    machine.clock.skip_uncounted = 999;
    const uint8_t data[3] = {1, 2, 3};
    ASSERT_TRUE(cas_set_data(machine.tape, "X", 0xF0, 0x7AE9, 3, data));
    machine.tape.start_tick = 100;

    vz_reset(machine);

    EXPECT_EQ(0, std::memcmp(m.memory, rom.bytes, sizeof rom.bytes));
    for (uint32_t a = 0x7800; a <= 0xFFFF; ++a) ASSERT_EQ(0, m.memory[a]) << a;
    for (uint8_t b : m.video_ram) ASSERT_EQ(0, b);
    for (size_t r = 0; r < vz_key_rows; ++r) {
        EXPECT_EQ(0, m.key_matrix[r]);
        EXPECT_EQ(0, m.vkey_matrix[r]);
    }
    EXPECT_EQ(0xFF, m.output_latch);
    EXPECT_EQ(0x08, m.video_bank);
    EXPECT_EQ(0, m.cpu.pc);
    EXPECT_EQ(0, m.vkey_text_len);
    EXPECT_EQ(0, m.vkey_text_pos);
    EXPECT_FALSE(emu_vkey_busy(machine));
    EXPECT_FALSE(machine.clock.skip_open);
    EXPECT_EQ(0u, machine.clock.skip_uncounted);
    EXPECT_EQ(123456u, machine.clock.ticks);
    EXPECT_EQ(100u, machine.tape.start_tick);
}

// ---- memory map ---------------------------------------------------------

TEST_F(MachineTest, WritesBelowTheKeyboardWindowChangeNothing)
{
    const uint8_t rom_byte = m.memory[0x3000];
    write(0x3000, 0x41);
    write(0x6000, 0x41);
    write(0x67FF, 0x41);
    EXPECT_EQ(rom_byte, m.memory[0x3000]);
    EXPECT_EQ(0x7F, m.memory[0x6000]);
    EXPECT_EQ(0x7F, m.memory[0x67FF]);
    write(0x7800, 0x41);
    EXPECT_EQ(0x41, read(0x7800));
}

TEST_F(MachineTest, WordAccessesDecodeEachByteOnItsOwn)
{
    TestRom rom;
    rom.bytes[0] = 0xC3;
    power_on(rom);
    m.memory[0xFFFF] = 0x12;
    EXPECT_EQ(0xC312, emu_read_word(&machine, 0xFFFF)); // high byte from ROM at 0x0000
    EXPECT_EQ(0xC312, emu_fetch_word(&machine, 0xFFFF));

    m.video_ram[0x7FF] = 0xAB; // bank 0, last byte of the window
    m.memory[0x7800] = 0xCD;
    EXPECT_EQ(0xCDAB, emu_read_word(&machine, 0x77FF));

    emu_write_word(&machine, 0xFFFF, 0x3456); // high byte would land on ROM
    EXPECT_EQ(0x56, m.memory[0xFFFF]);
    EXPECT_EQ(0xC3, m.memory[0x0000]);
}

// ---- keyboard window ----------------------------------------------------

TEST_F(MachineTest, KeyboardValues)
{
    struct Case {
        const char* what;
        uint8_t row_keys[vz_key_rows]; // key_matrix
        uint8_t typed_row;     // vkey_matrix row used
        uint8_t typed_bits;
        uint16_t address;
        uint8_t expected;      // bits 0-6 of the value; bit 7 is the sync bit
    };
    const Case cases[] = {
        {"T in row 0", {0x01}, 0, 0, 0x68FE, 0x7E},
        {"T seen with every row selected", {0x01}, 0, 0, 0x6800, 0x7E},
        {"T not seen in row 1", {0x01}, 0, 0, 0x68FD, 0x7F},
        {"ESCAPE in row 1 (CTRL)", {0, 0, 0, 0, 0, 0, 0, 0, hostkey::escape}, 0, 0, 0x68FD, 0x7B},
        {"ESCAPE in row 5 (minus)", {0, 0, 0, 0, 0, 0, 0, 0, hostkey::escape}, 0, 0, 0x68DF, 0x7B},
        {"ESCAPE not in row 2", {0, 0, 0, 0, 0, 0, 0, 0, hostkey::escape}, 0, 0, 0x68FB, 0x7F},
        {"BACKSPACE in row 4 (M)", {0, 0, 0, 0, 0, 0, 0, 0, hostkey::backspace}, 0, 0, 0x68EF, 0x5F},
        {"BACKSPACE in row 1 (CTRL)", {0, 0, 0, 0, 0, 0, 0, 0, hostkey::backspace}, 0, 0, 0x68FD, 0x7B},
        {"both in rows 1 and 4", {0, 0, 0, 0, 0, 0, 0, 0, hostkey::escape | hostkey::backspace}, 0, 0, 0x68ED, 0x5B},
        {"INSERT in row 7 (L)", {0, 0, 0, 0, 0, 0, 0, 0, 0, hostkey::insert}, 0, 0, 0x687F, 0x7D},
        {"INSERT in row 1 (CTRL)", {0, 0, 0, 0, 0, 0, 0, 0, 0, hostkey::insert}, 0, 0, 0x68FD, 0x7B},
        {"INSERT not in row 4", {0, 0, 0, 0, 0, 0, 0, 0, 0, hostkey::insert}, 0, 0, 0x68EF, 0x7F},
        {"typed A beside host S in row 1", {0, 0x02}, 1, 0x10, 0x68FD, 0x6D},
        {"joystick keys are not matrix keys", {0, 0, 0, 0, 0, 0, 0, 0, 0xAF, stick::all}, 0, 0, 0x6800, 0x7F},
    };
    for (const Case& c : cases) {
        std::memcpy(m.key_matrix, c.row_keys, sizeof m.key_matrix);
        std::memset(m.vkey_matrix, 0, sizeof m.vkey_matrix);
        m.vkey_matrix[c.typed_row] |= c.typed_bits;
        machine.clock.slice_cycles = 10000;
        EXPECT_EQ(0x80 | c.expected, read(c.address)) << c.what;
    }
}

TEST_F(MachineTest, SyncBitIsLowForTheFirst7280CyclesOfAFrame)
{
    machine.clock.slice_cycles = 0;
    EXPECT_EQ(0x7F, read(0x6800));
    machine.clock.slice_cycles = 7279;
    EXPECT_EQ(0x7F, read(0x6800));
    machine.clock.slice_cycles = 7280;
    EXPECT_EQ(0xFF, read(0x6800));
}

TEST_F(MachineTest, CassetteBitFollowsThePlayingTape)
{
    // No tape: bit 6 is 1. A tape in its header: bit 6 is 0 while the signal
    // is high. Past its end the tape stops itself.
    machine.clock.slice_cycles = 10000;
    EXPECT_EQ(0x40, read(0x6800) & 0x40);
    const uint8_t data[3] = {1, 2, 3};
    ASSERT_TRUE(cas_set_data(machine.tape, "X", 0xF0, 0x7AE9, 3, data));
    uint64_t& ticks = machine.clock.ticks;
    ticks = 100;
    machine.tape.start_tick = 100;
    ticks += 7000ull * cas_unit_cycles + cas_unit_cycles / 2; // first unit of the leader: high
    EXPECT_EQ(0x00, read(0x6800) & 0x40);
    ticks += 1000ull * 48 * cas_unit_cycles;
    read(0x6800);
    EXPECT_EQ(0u, machine.tape.start_tick);
    EXPECT_EQ(0x40, read(0x6800) & 0x40);
}

// ---- ports ---------------------------------------------------------------

TEST_F(MachineTest, BankPortSelectsTheVideoWindow)
{
    port_out(0x20, 0x0B);
    EXPECT_EQ(0x0B, m.video_bank);
    write(0x7000, 0x55);
    EXPECT_EQ(0x55, m.video_ram[6144]);
    port_out(0xDE, 0x09);
    write(0x77FF, 0x66);
    EXPECT_EQ(0x66, m.video_ram[4095]);
    EXPECT_EQ(0x66, read(0x77FF));
    port_out(0x21, 0x00);
    EXPECT_EQ(0x09, m.video_bank);
}

// Two sticks on one port, chosen by the port's address lines: A0 low the
// first stick and fire, A1 low its second button, A2 low the second stick and
// fire, A3 low its second button. Bits 6 and 7 read 0: programs compare
// INP(43) with 59 (left) and 55 (right) and INP(39) with 47 (the button).
TEST_F(MachineTest, JoystickPort)
{
    struct Case {
        uint8_t port;
        uint8_t stick1, stick2;
        uint8_t expected;
    };
    const Case cases[] = {
        {0x2E, 0, 0, 63},                                    // idle
        {0x2E, stick::up, 0, 0x3E},
        {0x2E, stick::down | stick::right, 0, 0x35},
        {0x2E, stick::left | stick::fire, 0, 0x2B},
        {0x2E, 0, stick::all, 63},                           // the other stick
        {0x2D, stick::second, 0, 0x2F},
        {0x2D, stick::up | stick::fire, 0, 63},              // A1 reads only the second button
        {0x2C, stick::fire | stick::second, 0, 0x2F},        // both lines together
        {0x2B, 0, stick::left, 59},                          // INP(43)
        {0x2B, 0, stick::right, 55},
        {0x2B, stick::all, 0, 63},
        {0x2B, 0, stick::fire, 0x2F},
        {0x27, 0, stick::second, 47},                        // INP(39)
        {0x27, 0, stick::fire | stick::up, 63},
        {0x27, stick::second, 0, 63},
        {0x2A, stick::up, stick::down, 0x3C},                // both sticks at once
        {0x20, stick::all, stick::all, 0x20},
        {0x2F, stick::all, stick::all, 63},                  // nothing selected
        {0x2E, hostkey::escape | hostkey::backspace, 0, 63}, // not joystick keys
        {0x30, stick::all, stick::all, 0xFF},                // not the joystick
    };
    for (const Case& c : cases) {
        m.key_matrix[stick1_row] = c.stick1;
        m.key_matrix[stick2_row] = c.stick2;
        EXPECT_EQ(c.expected, port_in(c.port))
            << std::hex << int(c.port) << " " << int(c.stick1) << " " << int(c.stick2);
    }
}

TEST_F(MachineTest, LightPen)
{
    EXPECT_EQ(0xFF, port_in(0x40)); // button up
    machine.light_pen_button = true;
    EXPECT_EQ(0xBF, port_in(0x40)); // no focused window
    host.pointer_state = {true, 512, 10, 512, 384};
    EXPECT_EQ(0xBF, port_in(0x4F)); // outside the window

    // Top-left cell: row 0, half 0, so the beam passes it at cycles
    // 43225 / 2 + 94 = 21706 to 21729. Its pixel is the top two bits of byte 0.
    host.pointer_state = {true, 0, 0, 512, 384};
    m.video_ram[0] = 0x40; // pixel value 1: green in colour set 0, seen
    m.output_latch = 0x00;
    struct Case {
        uint32_t cycles;
        uint8_t expected;
    };
    for (const Case& c : {Case{21705, 0xBF}, Case{21706, 0x3F}, Case{21729, 0x3F}, Case{21730, 0xBF}}) {
        machine.clock.slice_cycles = c.cycles;
        EXPECT_EQ(c.expected, port_in(0x40)) << c.cycles;
    }
    machine.clock.slice_cycles = 21710;
    m.output_latch = latch::colour_set; // value 1 in colour set 1 is cyan: seen
    EXPECT_EQ(0x3F, port_in(0x40));
    m.video_ram[0] = 0xC0; // value 3, orange: not seen
    EXPECT_EQ(0xBF, port_in(0x40));
    // The pen reads the first 2 KB whatever bank the processor has selected.
    m.video_ram[0] = 0x40;
    m.video_bank = 0x0B;
    EXPECT_EQ(0x3F, port_in(0x40));

    // A pointer in the lower right: x 500 of 512 -> px 250, half 125; y 380 of
    // 384 -> py 190, row 63: start = (1365*63 + 43225)/2 + 125 + 94.
    host.pointer_state = {true, 500, 380, 512, 384};
    m.video_ram[32 * 63 + 250 / 8] = 0x10; // element 125 & 3 = 1: bits 5-4 of the byte hold value 1
    m.output_latch = 0x00;
    machine.clock.slice_cycles = (1365 * 63 + 43225) / 2 + 125 + 94;
    EXPECT_EQ(0x3F, port_in(0x40));
}

// ---- programs run frame by frame ------------------------------------------

TEST_F(MachineTest, ProgramScansTheKeyboardAndSeesTheSyncBit)
{
    TestRom rom;
    rom.at(0x0000, {
                       0x21, 0x00, 0x80,       // ld hl,8000h
                       0x3A, 0xFE, 0x68,       // ld a,(68FEh)   row 0
                       0x77, 0x23,             // ld (hl),a ; inc hl
                       0x3A, 0xFD, 0x68,       // ld a,(68FDh)   row 1
                       0x77, 0x23,             //
                       0x3A, 0x00, 0x68,       // ld a,(6800h)   all rows
                       0x77, 0x23,             //
                       0x06, 0x00,             // ld b,0
                       0x10, 0xFE,             // djnz $         about 3300 cycles each
                       0x10, 0xFE, 0x10, 0xFE, //
                       0x3A, 0x00, 0x68,       // ld a,(6800h)   now past the sync pulse
                       0x77,                   // ld (hl),a
                       0x76,                   // halt
                   });
    power_on(rom);
    m.key_matrix[0] = 0x01;  // T
    m.key_matrix[1] = 0x02;  // S
    m.vkey_matrix[1] = 0x10; // A, typed
    frame();
    EXPECT_EQ(0x7E, m.memory[0x8000]);
    EXPECT_EQ(0x6D, m.memory[0x8001]);
    EXPECT_EQ(0x6C, m.memory[0x8002]);
    EXPECT_EQ(0xEC, m.memory[0x8003]);
}

TEST_F(MachineTest, ProgramSwitchesBanksThroughThePorts)
{
    TestRom rom;
    rom.at(0x0000, {
                       0x3E, 0x0B, 0xD3, 0x20,       // ld a,0Bh ; out (20h),a   bank 3
                       0x3E, 0x55, 0x32, 0x00, 0x70, // ld a,55h ; ld (7000h),a
                       0x3E, 0x09, 0xD3, 0xDE,       // ld a,09h ; out (0DEh),a  bank 1
                       0x3E, 0x66, 0x32, 0xFF, 0x77, // ld a,66h ; ld (77FFh),a
                       0x3A, 0x00, 0x70,             // ld a,(7000h)
                       0x32, 0x00, 0x80,             // ld (8000h),a
                       0x3E, 0x00, 0xD3, 0x21,       // out (21h),a: no such port
                       0x76,
                   });
    power_on(rom);
    m.video_ram[2048] = 0x99;
    frame();
    EXPECT_EQ(0x09, m.video_bank);
    EXPECT_EQ(0x55, m.video_ram[6144]);
    EXPECT_EQ(0x66, m.video_ram[4095]);
    EXPECT_EQ(0x99, m.memory[0x8000]);
}

TEST_F(MachineTest, SliceRunsAtLeastItsBudgetAndKeepsTheOvershoot)
{
    struct Case {
        uint8_t fill;
        uint32_t cycles;
    };
    // NOP (4 cycles; past the ROM the fill 7Fh is LD A,A, also 4) and INC (HL)
    // (11 cycles: 6453 of them make 70,983).
    for (const Case& c : {Case{0x00, 70980}, Case{0x34, 70983}}) {
        TestRom rom;
        rom.fill(c.fill);
        power_on(rom);
        machine.clock.ticks = 5;
        const uint16_t sp = m.cpu.regs.word[6];
        frame();
        EXPECT_EQ(sp, m.cpu.regs.word[6]) << "interrupts are off after reset: the frame's is not taken";
        EXPECT_EQ(c.cycles, machine.clock.slice_cycles);
        EXPECT_EQ(5u + c.cycles, machine.clock.ticks);
    }
}

TEST_F(MachineTest, FrameEndsWithTheInterrupt)
{
    TestRom rom;
    rom.at(0x0000, {0xED, 0x56, 0xFB, 0x76}); // im 1 ; ei ; halt
    rom.at(0x0038, {0x3E, 0x5A, 0x32, 0x00, 0x80, 0x76}); // ld a,5Ah ; ld (8000h),a ; halt
    power_on(rom);
    m.cpu.regs.word[6] = 0x9000; // SP
    frame();
    EXPECT_EQ(0x0038, m.cpu.pc);
    EXPECT_EQ(0x9000 - 2, m.cpu.regs.word[6]);
    frame();
    EXPECT_EQ(0x5A, m.memory[0x8000]);
}

// The skip window: 0x34C2 opens it uncounted, everything inside is uncounted,
// the instruction at 0x3508 closes it and is counted.
TEST_F(MachineTest, SkipWindowCountsNoTime)
{
    TestRom rom;
    rom.at(0x0000, {0x21, 0x00, 0x00, 0xC3, 0xC2, 0x34}); // ld hl,0 ; jp 34C2h   20 cycles
    for (uint16_t a = 0x34C2; a <= 0x3508; ++a) rom.bytes[a] = 0x00; // nops
    rom.at(0x3509, {0x23, 0x18, 0xFD});                    // loop: inc hl ; jr loop (6 + 12)
    power_on(rom);
    frame();
    // Counted: the two instructions before, the nop at 0x3508 and the turns
    // of the loop, the last perhaps without its jump; the 70 nops inside
    // the window (280 cycles) are not.
    const uint32_t turns = m.cpu.regs.word[2];
    const uint32_t counted = machine.clock.slice_cycles;
    EXPECT_TRUE(counted == 24 + 18 * turns || counted == 24 + 18 * turns - 12) << counted << " " << turns;
    EXPECT_GE(counted, vz_frame_cycles);
    EXPECT_EQ(counted, machine.clock.ticks);
    EXPECT_FALSE(machine.clock.skip_open);
}

// BREAK inside the window leaves the save routine without passing 0x3508.
// The window then ends as soon as interrupts are back on (BASIC runs with them
// on, the tape routines never do); with interrupts kept off it ends after the
// time the longest possible save needs. Either way the slice then counts its
// budget and ends.
TEST_F(MachineTest, SkipWindowLeftOpenStillEnds)
{
    // jp 34C2h with HL = 0 and interrupts off, as the save routine runs.
    const std::initializer_list<uint8_t> enter = {0xF3, 0x21, 0x00, 0x00, 0xC3, 0xC2, 0x34}; // 4 + 10 + 10 cycles
    {
        SCOPED_TRACE("interrupts turned back on");
        TestRom rom;
        rom.at(0x0000, enter);
        rom.at(0x34C2, {0x00, 0xFB, 0x23, 0x18, 0xFD}); // nop ; ei ; loop: inc hl ; jr loop (18 cycles)
        power_on(rom);
        frame();
        EXPECT_FALSE(machine.clock.skip_open);
        EXPECT_GE(machine.clock.slice_cycles, vz_frame_cycles);
        EXPECT_LT(machine.clock.ticks, 2 * vz_frame_cycles);
        // Every turn of the loop after the ei was counted: the window closed
        // at once rather than after its limit.
        const uint32_t turns = m.cpu.regs.word[2];
        EXPECT_NEAR(24 + 18.0 * turns, machine.clock.slice_cycles, 18);
    }
    {
        // Deep in a window (the limit is billions of cycles away from its
        // start): 18,000 cycles before the limit, with interrupts off.
        SCOPED_TRACE("interrupts kept off");
        TestRom rom;
        rom.at(0x0000, {0xF3, 0x21, 0x00, 0x00, 0x23, 0x18, 0xFD}); // di ; ld hl,0 ; loop: inc hl ; jr loop
        power_on(rom);
        machine.clock.skip_open = true;
        machine.clock.skip_uncounted = vz_skip_limit_cycles - 18000;
        frame();
        EXPECT_FALSE(machine.clock.skip_open);
        EXPECT_GE(machine.clock.slice_cycles, vz_frame_cycles);
        EXPECT_LT(machine.clock.ticks, 2 * vz_frame_cycles);
        // The window took exactly its limit's last 18,000 cycles, then the
        // slice counted its budget.
        const uint32_t turns = m.cpu.regs.word[2];
        EXPECT_NEAR(14 + 18.0 * turns, 18000.0 + machine.clock.slice_cycles, 18);
    }
}

} // namespace
