// The printer's ports as a machine-code program drives them: the busy line
// polled, the data written, a strobe after it; each character printed once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../common/test_machine.h"
#include "host.h"
#include "printer_helpers.h"

namespace {

// Keeps the codes in the order the machine hands them over, before any conversion to text.
class PrintingHost final : public VzHost {
public:
    void printer_byte(uint8_t code) override { printed.push_back(code); }

    std::vector<uint8_t> printed;
};

class PrinterPortsTest : public ::testing::Test {
protected:
    void power_on(const std::vector<uint8_t>& rom) { test_power_on(machine, rom.data()); }

    PrintingHost host;
    std::unique_ptr<VzMachine> owned = test_machine();
    // Bound to *owned, so it must stay declared after it.
    VzMachine& machine = *owned;
};

TEST_F(PrinterPortsTest, BusyLineReadsReadyAndOnlyTheDataPortPrints)
{
    power_on(printing_rom({}));
    struct Read {
        uint8_t port;
        uint8_t expected;
    };
    // Ready is bit 0 of port 0x00 reading 0, with the other bits 1: 0xFE.
    for (const Read& r : {Read{0x00, 0xFE}, Read{0x01, 0xFF}, Read{0x0D, 0xFF}, Read{0x0E, 0xFF}, Read{0x10, 0xFF}})
        EXPECT_EQ(r.expected, test_port_in(machine, host, r.port)) << int(r.port);

    // 0x1E and 0x8E differ from 0x0E only in the high four bits, so a partial decode would print
    // here.
    const uint8_t quiet_ports[] = {0x00, 0x0D, 0x0F, 0x1E, 0x8E, 0xFE};
    for (uint8_t p : quiet_ports) test_port_out(machine, host, p, 'X');
    EXPECT_TRUE(host.printed.empty());
    test_port_out(machine, host, 0x0E, 'A');
    test_port_out(machine, host, 0x0E, 'A');
    test_port_out(machine, host, 0x0E, 0xC1);
    EXPECT_EQ((std::vector<uint8_t>{'A', 'A', 0xC1}), host.printed);
}

TEST_F(PrinterPortsTest, ProgramPrintsEachCharacterOnce)
{
    power_on(printing_rom(PRINTED));
    // The 9 codes take about a frame and a half each, some 14 frames; the program then halts and
    // the rest print nothing.
    for (int frame = 0; frame < 30; ++frame) vz_run_frame(machine, host);
    EXPECT_EQ(PRINTED, host.printed);
}

} // namespace
