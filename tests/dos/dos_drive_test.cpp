// The drives, the stepper and time (drive.asm), through the jump table:
// PWRON selecting drive DK and PWROFF both, with the latch's copy; STPIN and
// STPOUT moving the head two half-steps a track, with the phase left on and
// the stop at track 0; the head recalibrated when the other drive is
// chosen; DLY's milliseconds counted in cycles.
#include <gtest/gtest.h>

#include "dos_machine.h"
#include "z80emu.h"

using DosDriveTest = DosMachine;

TEST_F(DosDriveTest, PwronSelectsDriveDkAndPwroffTurnsBothOff)
{
    insert_blank(0);
    insert_blank(1);
    call_dos(PWRON);
    EXPECT_TRUE(disk_status(machine).drive[0].motor);
    EXPECT_FALSE(disk_status(machine).drive[1].motor);
    EXPECT_EQ(field(dos_field::lthcpy), 0x10 | 0x40 | 0x01) << "drive 1, not writing, phase 0";
    set_field(dos_field::dk, 0x80);
    call_dos(PWRON);
    EXPECT_FALSE(disk_status(machine).drive[0].motor);
    EXPECT_TRUE(disk_status(machine).drive[1].motor);
    EXPECT_EQ(field(dos_field::lthcpy), 0x80 | 0x40 | 0x01);
    call_dos(PWROFF);
    EXPECT_FALSE(disk_status(machine).drive[0].motor);
    EXPECT_FALSE(disk_status(machine).drive[1].motor);
    EXPECT_EQ(field(dos_field::lthcpy), 0x40);
}

TEST_F(DosDriveTest, StepsAreTwoHalfStepsATrackAndStopAtTrackZero)
{
    insert_blank(0);
    call_dos(PWRON);
    set_field(dos_field::trck, 0);
    set_field(dos_field::sctr, 0);
    call_dos(IDAM); // the head recalibrated, on track 0 (no sector there)
    EXPECT_EQ(disk_status(machine).drive[0].head, 0);
    struct Step {
        uint16_t routine;
        uint8_t tracks;
        int track;
    };
    const Step steps[] = {{STPIN, 5, 5}, {STPIN, 0, 5}, {STPOUT, 2, 3}, {STPIN, 36, 39}, {STPOUT, 39, 0},
                          {STPIN, 1, 1}, {STPOUT, 6, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.routine == STPIN ? 1 : -1) + " x " + std::to_string(s.tracks));
        const DosRegs r = call_dos(s.routine, {0, uint16_t(s.tracks << 8), 0, 0});
        EXPECT_EQ(r.bc >> 8, 0) << "B counted down";
        EXPECT_EQ(field(dos_field::dtrck), s.track);
        EXPECT_EQ(disk_status(machine).drive[0].head, 2 * s.track);
        EXPECT_EQ(field(dos_field::phase), s.track % 2 ? 4 : 1) << "phase 2 on an odd track, 0 on an even one";
        EXPECT_EQ(field(dos_field::lthcpy), 0x10 | 0x40 | field(dos_field::phase));
    }
}

// One track number serves both drives: the head of the drive not used
// last is brought back to track 0 before it seeks.
TEST_F(DosDriveTest, TheOtherDrivesHeadIsRecalibratedFirst)
{
    std::vector<uint8_t> d = disk_blank(false);
    for (int t = 0; t < 40; ++t) disk_format_track(disk_ring(d, t), t);
    insert(0, d);
    insert(1, d);
    call_dos(PWRON);
    set_field(dos_field::trck, 30);
    set_field(dos_field::sctr, 2);
    EXPECT_EQ(call_dos(IDAM).a(), 0);
    EXPECT_EQ(disk_status(machine).drive[0].head, 60);
    set_field(dos_field::dk, 0x80);
    call_dos(PWRON);
    set_field(dos_field::trck, 10);
    EXPECT_EQ(call_dos(IDAM).a(), 0);
    EXPECT_EQ(field(dos_field::idread), 10);
    EXPECT_EQ(disk_status(machine).drive[1].head, 20);
    EXPECT_EQ(disk_status(machine).drive[0].head, 60) << "drive 1's head stays";
    EXPECT_EQ(field(dos_field::headdrv), 0x80);
    set_field(dos_field::dk, 0x10);
    call_dos(PWRON);
    set_field(dos_field::trck, 31);
    EXPECT_EQ(call_dos(IDAM).a(), 0);
    EXPECT_EQ(field(dos_field::idread), 31);
    EXPECT_EQ(disk_status(machine).drive[0].head, 62);
}

// DLY waits BC milliseconds of 3,549 cycles: counted instruction by
// instruction from the call to the return.
TEST_F(DosDriveTest, DlyWaitsBcMilliseconds)
{
    for (uint16_t ms : {0, 1, 50, 1000}) {
        SCOPED_TRACE(ms);
        Z80State& cpu = board.cpu;
        const Z80State basic = cpu;
        board.memory[0x8FFF] = 0x76;
        cpu.regs.word[6] = 0x8FFD;
        board.memory[0x8FFD] = 0xFF;
        board.memory[0x8FFE] = 0x8F;
        cpu.regs.word[0] = ms;
        cpu.pc = DLY;
        cpu.iff1 = cpu.iff2 = 0;
        long cycles = 0;
        while (cpu.pc != 0x8FFF) cycles += z80emulate(&cpu, 0, &machine);
        EXPECT_EQ(cpu.regs.word[0], 0);
        cpu = basic;
        // The jump, the test for 0 and the return around the milliseconds.
        EXPECT_EQ(cycles, 3549L * ms + (ms ? 10 + 4 + 4 + 5 + 10 : 10 + 4 + 4 + 11));
    }
}
