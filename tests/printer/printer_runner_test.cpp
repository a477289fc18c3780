// The runner's --printer end to end through the built program: what a
// program prints appended to the file, a second --printer taking what comes
// after it, and a file that cannot be written failing with one line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "printer_helpers.h"

namespace fs = std::filesystem;

#ifdef TALLIX_PROGRAM

namespace {

class PrinterRunnerTest : public PrinterFileTest {
protected:
    // Runs tallix --headless with `args` in the temporary directory; its
    // standard error lands in err.
    int run(const std::vector<std::string>& args)
    {
        std::string cmd = "cd '" + dir.string() + "' && '" TALLIX_PROGRAM "' --headless";
        for (const std::string& a : args) cmd += " '" + a + "'";
        cmd += " 2> stderr.txt";
        const int status = std::system(cmd.c_str());
        err = contents(dir / "stderr.txt");
        fs::remove(dir / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void put_rom(const std::vector<uint8_t>& rom)
    {
        std::ofstream(dir / "p.rom", std::ios::binary)
            .write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
    }

    std::string err;
};

TEST_F(PrinterRunnerTest, PrinterOptionAppendsWhatTheProgramPrints)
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
    bool a_tail = false;
    for (size_t k = 1; k < PRINTED.size(); ++k)
        a_tail = a_tail || a + b == text_of(std::vector<uint8_t>(PRINTED.begin() + static_cast<long>(k), PRINTED.end()));
    EXPECT_TRUE(a_tail) << a << "|" << b;
}

TEST_F(PrinterRunnerTest, UnwritablePrinterFileFailsWithOneLine)
{
    put_rom(printing_rom(PRINTED));
    EXPECT_EQ(1, run({"--rom", "p.rom", "--printer", "none/out.txt", "--frames", "30"}));
    EXPECT_EQ("tallix: cannot write the printer's output to none/out.txt: No such file or directory\n", err);

    if (fs::exists("/dev/full")) {
        EXPECT_EQ(1, run({"--rom", "p.rom", "--printer", "/dev/full", "--frames", "30", "--screen-text", "s.txt"}));
        EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
        EXPECT_NE(std::string::npos, err.find("No space left on device")) << err;
        EXPECT_TRUE(fs::exists(dir / "s.txt")) << "the steps after a failed print still run";
    }
}

} // namespace

#endif // TALLIX_PROGRAM
