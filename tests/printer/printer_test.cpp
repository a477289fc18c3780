// The printer: the machine's codes as UTF-8 text, the ports as a machine-code
// program drives them (busy line polled, data written, a strobe after it),
// the output file on the host (appending, failures told once), and the
// runner's --printer end to end through the built program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../common/test_machine.h"
#include "host.h"
#include "printer.h"
#include "printer_file.h"

namespace fs = std::filesystem;

namespace {

// Runs the codes through one PrinterText, so a carriage return is still remembered when the line
// feed after it arrives. A fresh state for each code would turn CR LF into two new lines.
std::string text_of(const std::vector<uint8_t>& codes)
{
    PrinterText state;
    std::string out;
    for (uint8_t c : codes) {
        // The buffer gets no closing zero, so the count returned by printer_text decides how much
        // is appended; a count of 0 adds nothing.
        char utf8[printer_text_max];
        out.append(utf8, printer_text(state, c, utf8));
    }
    return out;
}

std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(PrinterText, MachineCodesBecomeUtf8Text)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> codes;
        std::string expected;
    };
    // In the graphics rows the low four bits pick the quarters: 8 upper left, 4 upper right, 2
    // lower left, 1 lower right. So 0x8C (8 + 4) is the upper half, and 0x9F prints like 0x8F
    // because the colour bits are ignored. Inverse codes keep their low six bits, with 0x40 added
    // below 0x20: 0xC1 gives 1, then 0x41, 'A', while 0xE1 gives 0x21, '!'. In the line rows a
    // return swallows just the one line feed directly after it.
    const Case cases[] = {
        {"a line", bytes("HELLO 10\r"), "HELLO 10\n"},
        {"CR LF is one new line", {'A', 0x0D, 0x0A, 'B'}, "A\nB"},
        {"LF alone", {'A', 0x0A, 'B'}, "A\nB"},
        {"two CRs, an empty line", {0x0D, 0x0D}, "\n\n"},
        {"CR LF LF", {0x0D, 0x0A, 0x0A}, "\n\n"},
        {"LF CR", {0x0A, 0x0D}, "\n\n"},
        {"LF after CR and a character", {0x0D, 'X', 0x0A}, "\nX\n"},
        {"lower case and punctuation", bytes("a~{|}`_^@"), "a~{|}`_^@"},
        {"graphics: none, each quarter, halves",
         {0x80, 0x88, 0x84, 0x82, 0x81, 0x8C, 0x83, 0x8A, 0x85},
         " \u2598\u259D\u2596\u2597\u2580\u2584\u258C\u2590"},
        {"graphics: diagonals, three quarters, full",
         {0x89, 0x86, 0x8E, 0x8D, 0x8B, 0x87, 0x8F},
         "\u259A\u259E\u259B\u259C\u2599\u259F\u2588"},
        {"graphics in other colours", {0x9F, 0xA5, 0xBA}, "\u2588\u2590\u258C"},
        {"inverse letters, signs and digits", {0xC1, 0xDA, 0xC0, 0xDB, 0xDF, 0xE0, 0xE1, 0xF0, 0xF9, 0xFF},
         "AZ@[_ !09?"},
        {"control codes print nothing", {0x00, 0x07, 0x08, 0x09, 0x0C, 0x15, 0x1B, 0x1C, 0x1F, 0x7F}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, text_of(c.codes)) << c.what;

    // Printable ASCII has to pass unchanged. The range stops at 0x7E because 0x7F counts as a
    // control code and prints nothing.
    std::vector<uint8_t> ascii;
    std::string expected;
    for (int c = 0x20; c <= 0x7E; ++c) {
        ascii.push_back(static_cast<uint8_t>(c));
        expected += static_cast<char>(c);
    }
    EXPECT_EQ(expected, text_of(ascii));
}

// Whatever came before, a code gives at most one well-formed character, and
// only line feed and carriage return give a new line.
TEST(PrinterText, EveryCodeGivesOneWellFormedCharacterAtMost)
{
    for (int before = 0; before < 256; ++before) {
        for (int code = 0; code < 256; ++code) {
            // A new state for each of the 65,536 pairs, so a result depends on the code before it
            // and on nothing from an earlier pair.
            PrinterText state;
            char utf8[printer_text_max];
            // The output of this first call is overwritten; it is made for what it leaves in the
            // state.
            printer_text(state, static_cast<uint8_t>(before), utf8);
            const size_t n = printer_text(state, static_cast<uint8_t>(code), utf8);
            ASSERT_LE(n, printer_text_max);
            if (n == 0) continue;
            const auto lead = static_cast<uint8_t>(utf8[0]);
            // The length that the first byte announces in UTF-8: 0xE2, which starts the block
            // graphics, means three bytes. A first byte from 0x80 to 0xBF is a continuation byte
            // and gives 0, which can't equal n here, so the assertion fails.
            const size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
            ASSERT_EQ(length, n) << before << " " << code;
            for (size_t i = 1; i < n; ++i) ASSERT_EQ(0x80, static_cast<uint8_t>(utf8[i]) & 0xC0);
            if (utf8[0] == '\n') {
                EXPECT_TRUE(code == 0x0A || code == 0x0D) << code;
            }
            // Codes without output have already left the loop body, so coming here with LF after
            // CR means the line feed printed something.
            if (code == 0x0A && before == 0x0D) ADD_FAILURE() << "CR LF gave two new lines";
        }
    }
}

// ---- the ports --------------------------------------------------------------

class PrintingHost final : public VzHost {
public:
    void printer_byte(uint8_t code) override { printed.push_back(code); }

    std::vector<uint8_t> printed;
};

// Waits for the busy line to read 0, prints the zero-terminated text at 0100h
// one character a frame (writing each to port 0Eh and then strobing on port
// 0Dh, as some programs do), then halts.
std::vector<uint8_t> printing_rom(const std::vector<uint8_t>& text)
{
    // Everything outside the code and the text is halt (0x76), so a processor that strays from the
    // program stops instead of running on.
    std::vector<uint8_t> rom(vz_rom_size, 0x76);
    // The relative jumps count from the next instruction: jr nz,loop sits at 0008h, so its 0xFA
    // (-6) leads from 000Ah to 0004h. A change in the length of the code means new offsets and a
    // new address in jp loop. The delay needs ld a,b and or c because dec bc sets no flags; it
    // overwrites A, which is loaded again for the next character.
    const uint8_t code[] = {
        0xF3,             // di
        0x21, 0x00, 0x01, // ld hl,0100h
        0xDB, 0x00,       // loop: in a,(00h)
        0xE6, 0x01,       // and 1           busy?
        0x20, 0xFA,       // jr nz,loop
        0x7E,             // ld a,(hl)
        0xB7,             // or a
        0x28, 0x10,       // jr z,done
        0xD3, 0x0E,       // out (0Eh),a     the character
        0xD3, 0x0D,       // out (0Dh),a     a strobe on the next port
        0x23,             // inc hl
        0x01, 0x00, 0x10, // ld bc,1000h     about a frame and a half
        0x0B,             // wait: dec bc
        0x78,             // ld a,b
        0xB1,             // or c
        0x20, 0xFB,       // jr nz,wait
        0xC3, 0x04, 0x00, // jp loop
        0x76,             // done: halt
    };
    std::copy(std::begin(code), std::end(code), rom.begin());
    std::copy(text.begin(), text.end(), rom.begin() + 0x100);
    // This zero ends the printing, so the text must not hold a code 0x00 itself. An empty text
    // makes the program halt without printing.
    rom[0x100 + text.size()] = 0x00;
    return rom;
}

// Carriage return and line feed fall in different frames, so the runner's
// file shows whether the conversion remembers the return between flushes.
const std::vector<uint8_t> PRINTED = {'H', 'I', 0x0D, 0x0A, 0x8F, 0xC1, 0x07, '!', 0x0D};
// PRINTED after conversion: CR gives the new line and the LF after it nothing, 0x8F is the full
// block, 0xC1 is 'A', 0x07 leaves no trace, and the last CR ends the line.
const std::string PRINTED_TEXT = "HI\n\u2588A!\n";

class PrinterPorts : public ::testing::Test {
protected:
    void power_on(const std::vector<uint8_t>& rom) { test_power_on(machine, rom.data()); }

    PrintingHost host;
    std::unique_ptr<VzMachine> owned = test_machine();
    VzMachine& machine = *owned;
};

TEST_F(PrinterPorts, BusyLineReadsReadyAndOnlyTheDataPortPrints)
{
    power_on(printing_rom({}));
    struct Read {
        uint8_t port;
        uint8_t expected;
    };
    for (const Read& r : {Read{0x00, 0xFE}, Read{0x01, 0xFF}, Read{0x0D, 0xFF}, Read{0x0E, 0xFF}, Read{0x10, 0xFF}})
        EXPECT_EQ(r.expected, test_port_in(machine, host, r.port)) << int(r.port);

    const uint8_t quiet_ports[] = {0x00, 0x0D, 0x0F, 0x1E, 0x8E, 0xFE};
    for (uint8_t p : quiet_ports) test_port_out(machine, host, p, 'X');
    EXPECT_TRUE(host.printed.empty());
    test_port_out(machine, host, 0x0E, 'A');
    test_port_out(machine, host, 0x0E, 'A');
    test_port_out(machine, host, 0x0E, 0xC1);
    EXPECT_EQ((std::vector<uint8_t>{'A', 'A', 0xC1}), host.printed);
}

TEST_F(PrinterPorts, ProgramPrintsEachCharacterOnce)
{
    power_on(printing_rom(PRINTED));
    for (int frame = 0; frame < 30; ++frame) vz_run_frame(machine, host);
    EXPECT_EQ(PRINTED, host.printed);
}

// ---- the output file ----------------------------------------------------------

class PrinterFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the directory's name over the X's, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/tallix-printer-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A file that can't be opened reads as an empty string, so a test that needs to tell missing
    // from empty has to ask fs::exists.
    std::string contents(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Hands over the codes without flushing; a test must call flush before it looks at the file.
    void print(const std::vector<uint8_t>& codes)
    {
        for (uint8_t c : codes) printer->put(c);
    }

    fs::path dir;
    // Held by pointer so that a test can swap in a new printer, with no failure already told and
    // no return remembered.
    std::unique_ptr<PrinterFile> printer = std::make_unique<PrinterFile>();
};

TEST_F(PrinterFileTest, AppendsTextAfterWhatTheFileHolds)
{
    const fs::path file = dir / "PRINTER.TXT";
    // The temporary stream closes at the end of this statement, so the line is on disk before the
    // printer appends to the file.
    std::ofstream(file) << "kept\n";
    print(bytes("lost\r")); // nowhere to print yet
    // Having no path is not a failure: flush returns true, and the text is dropped rather than
    // kept for the path set next.
    EXPECT_TRUE(printer->flush());
    printer->set_path(file.string(), false);
    print({'1', '0', ' ', 0x8A, 0x0D});
    EXPECT_TRUE(printer->flush());
    EXPECT_EQ("kept\n10 \u258C\n", contents(file));
    // The conversion state has to survive flush: the return went out with the previous one, so
    // this line feed adds nothing and 'A' directly follows the new line.
    print({0x0A, 0xC1}); // the line feed belongs to the return already written
    EXPECT_TRUE(printer->flush());
    print({0x07});
    EXPECT_TRUE(printer->flush());
    EXPECT_EQ("kept\n10 \u258C\nA", contents(file));
}

TEST_F(PrinterFileTest, TheWindowsFileIsNamedOnceWhenFirstPrintedTo)
{
    const fs::path file = dir / "PRINTER.TXT";
    printer->set_path(file.string(), true);
    testing::internal::CaptureStderr();
    // The bell code converts to no text, and without text the file is neither created nor
    // announced.
    print({0x07}); // nothing to show yet
    printer->flush();
    EXPECT_FALSE(fs::exists(file));
    print(bytes("A"));
    printer->flush();
    print(bytes("B"));
    printer->flush();
    const std::string err = testing::internal::GetCapturedStderr();
    // Comparing all of standard error shows that the second flush with text did not repeat the
    // message.
    EXPECT_EQ("tallix: the printer's output is appended to " + file.string() + "\n", err);
    EXPECT_EQ("AB", contents(file));
}

TEST_F(PrinterFileTest, FailedWritesAreToldOnceAndNeverStopThePrinting)
{
    struct Case {
        const char* what;
        fs::path path;
        const char* reason;
    };
    fs::create_directory(dir / "folder");
    // The first two paths fail because of what is at the path. /dev/full can be opened but refuses
    // the data with "no space", so it covers an error that shows up only when writing.
    const Case cases[] = {
        {"missing folder", dir / "none" / "PRINTER.TXT", "No such file or directory"},
        {"a folder", dir / "folder", "Is a directory"},
        {"full disk", "/dev/full", "No space left on device"},
    };
    for (const Case& c : cases) {
        if (!fs::exists("/dev/full") && c.path == "/dev/full") continue;
        // A new printer for each case, as one that had already told a failure would stay silent
        // about the next.
        printer = std::make_unique<PrinterFile>();
        printer->set_path(c.path.string(), false);
        testing::internal::CaptureStderr();
        // All three flushes must return false, although just the first one writes a line to
        // standard error.
        for (int i = 0; i < 3; ++i) {
            print(bytes("LINE\r"));
            EXPECT_FALSE(printer->flush()) << c.what;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << c.what << ": " << err;
        EXPECT_NE(std::string::npos, err.find("cannot write the printer's output to " + c.path.string() + ": " +
                                              c.reason))
            << c.what << ": " << err;
        EXPECT_TRUE(printer->ever_failed());
    }

    // Once the file can be written again, printing reaches it; a later
    // failure is told again.
    const fs::path later = dir / "later" / "P.TXT";
    printer = std::make_unique<PrinterFile>();
    printer->set_path(later.string(), false);
    testing::internal::CaptureStderr();
    print(bytes("gone\r"));
    printer->flush();
    // The same printer goes on with the same path, so the next flush succeeds only if it tries the
    // file again after a failure.
    fs::create_directory(dir / "later");
    print(bytes("kept\r"));
    EXPECT_TRUE(printer->flush());
    // Removing the folder makes the next flush fail only if it opens the path anew; a file kept
    // open could still be written after its removal. The successful flush in between is what
    // allows the second message, hence two lines.
    fs::remove_all(dir / "later");
    print(bytes("gone\r"));
    printer->flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(2, std::count(err.begin(), err.end(), '\n')) << err;
}

TEST_F(PrinterFileTest, BytesBeyondTheBufferAreCountedAsLost)
{
    const fs::path file = dir / "P.TXT";
    printer->set_path(file.string(), false);
    testing::internal::CaptureStderr();
    // With no flush in between, the first buffer_size codes are kept and the 5 after them dropped.
    // Since 'x' is one byte of text, the file's size equals the number of codes kept.
    for (size_t i = 0; i < PrinterFile::buffer_size + 5; ++i) printer->put('x');
    // Lost characters are reported on standard error but don't count as a failed write, so flush
    // still returns true.
    EXPECT_TRUE(printer->flush());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("5 printed characters lost")) << err;
    EXPECT_EQ(PrinterFile::buffer_size, fs::file_size(file));
}

// ---- the runner -----------------------------------------------------------------

#ifdef TALLIX_PROGRAM

class PrinterRunner : public PrinterFileTest {
protected:
    // Runs tallix --headless with `args` in the temporary directory; its
    // standard error lands in err.
    int run(const std::vector<std::string>& args)
    {
        // The cd makes relative names in `args` land in the temporary directory. Each argument is
        // put in single quotes for the shell, so it must not contain one itself. TALLIX_PROGRAM
        // has to be a string literal to join with its neighbours.
        std::string cmd = "cd '" + dir.string() + "' && '" TALLIX_PROGRAM "' --headless";
        for (const std::string& a : args) cmd += " '" + a + "'";
        cmd += " 2> stderr.txt";
        const int status = std::system(cmd.c_str());
        err = contents(dir / "stderr.txt");
        fs::remove(dir / "stderr.txt");
        // The exit status has a meaning only after a normal exit; anything else, including a
        // failed system call, gives -1, which no exit status can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void put_rom(const std::vector<uint8_t>& rom)
    {
        // The stream is a temporary and closes with this statement, so the ROM is complete before
        // the program reads it.
        std::ofstream(dir / "p.rom", std::ios::binary)
            .write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
    }

    std::string err;
};

TEST_F(PrinterRunner, PrinterOptionAppendsWhatTheProgramPrints)
{
    put_rom(printing_rom(PRINTED));
    std::ofstream(dir / "out.txt") << "earlier\n";
    ASSERT_EQ(0, run({"--rom", "p.rom", "--printer", "out.txt", "--frames", "30"})) << err;
    EXPECT_EQ("earlier\n" + PRINTED_TEXT, contents(dir / "out.txt"));
    EXPECT_EQ("", err);

    // Printing before --printer goes nowhere; a second --printer takes what
    // is printed from there on.
    ASSERT_EQ(0, run({"--rom", "p.rom", "--frames", "4", "--printer", "a.txt", "--frames", "4", "--printer",
                      "b.txt", "--frames", "30"}))
        << err;
    const std::string a = contents(dir / "a.txt"), b = contents(dir / "b.txt");
    EXPECT_FALSE(a.empty());
    EXPECT_FALSE(b.empty());
    // Where the output splits depends on timing, so no fixed text is expected for either file.
    // Together they must equal the conversion of some tail of PRINTED: nothing lost or doubled at
    // the switch. k starts at 1 because at least one character has to be printed, and lost, before
    // the first --printer.
    bool a_tail = false;
    for (size_t k = 1; k < PRINTED.size(); ++k)
        a_tail = a_tail || a + b == text_of(std::vector<uint8_t>(PRINTED.begin() + static_cast<long>(k), PRINTED.end()));
    EXPECT_TRUE(a_tail) << a << "|" << b;
}

TEST_F(PrinterRunner, UnwritablePrinterFileFailsWithOneLine)
{
    put_rom(printing_rom(PRINTED));
    EXPECT_EQ(1, run({"--rom", "p.rom", "--printer", "none/out.txt", "--frames", "30"}));
    // The program prints over many frames, yet the whole of standard error is this one line, and
    // the failure shows in the exit status of 1.
    EXPECT_EQ("tallix: cannot write the printer's output to none/out.txt: No such file or directory\n", err);

    if (fs::exists("/dev/full")) {
        // --screen-text comes after the frames in which printing fails, so its file shows whether
        // the remaining steps were carried out.
        EXPECT_EQ(1, run({"--rom", "p.rom", "--printer", "/dev/full", "--frames", "30", "--screen-text", "s.txt"}));
        EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
        EXPECT_NE(std::string::npos, err.find("No space left on device")) << err;
        EXPECT_TRUE(fs::exists(dir / "s.txt")) << "the steps after a failed print still run";
    }
}

#endif

} // namespace
