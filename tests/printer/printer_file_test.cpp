// The printer's output file on the host: text appended after what the file
// holds, the window's file named once, failed writes told once without
// stopping the printing, and bytes beyond the buffer counted as lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "printer_helpers.h"

namespace fs = std::filesystem;

namespace {

TEST_F(PrinterFileTest, AppendsTextAfterWhatTheFileHolds)
{
    const fs::path file = dir / "PRINTER.TXT";
    std::ofstream(file) << "kept\n";
    // With no path set, flush succeeds and the text is dropped: "lost" does not turn up in the
    // file once a path is given.
    print(bytes("lost\r")); // nowhere to print yet
    EXPECT_TRUE(printer->flush());
    printer->set_path(file.string(), false);
    // 0x8A becomes the left half block and 0x0D a newline, so this adds "10 ", the block and a
    // line end.
    print({'1', '0', ' ', 0x8A, 0x0D});
    EXPECT_TRUE(printer->flush());
    EXPECT_EQ("kept\n10 \u258C\n", contents(file));
    print({0x0A, 0xC1}); // the line feed belongs to the return already written
    EXPECT_TRUE(printer->flush());
    // 0x07 gives no text, and a flush with nothing to write still succeeds.
    print({0x07});
    EXPECT_TRUE(printer->flush());
    EXPECT_EQ("kept\n10 \u258C\nA", contents(file));
}

TEST_F(PrinterFileTest, TheWindowsFileIsNamedOnceWhenFirstPrintedTo)
{
    const fs::path file = dir / "PRINTER.TXT";
    // True asks for the line on standard error that names the file. The tests that count error
    // lines pass false, so that this line does not add to their count.
    printer->set_path(file.string(), true);
    testing::internal::CaptureStderr();
    print({0x07}); // nothing to show yet
    printer->flush();
    // The file is created only when there is text for it, not by set_path or by a code that shows
    // nothing.
    EXPECT_FALSE(fs::exists(file));
    print(bytes("A"));
    printer->flush();
    print(bytes("B"));
    printer->flush();
    const std::string err = testing::internal::GetCapturedStderr();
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
    // The reasons are the system's own error texts as Linux words them.
    const Case cases[] = {
        {"missing folder", dir / "none" / "PRINTER.TXT", "No such file or directory"},
        {"a folder", dir / "folder", "Is a directory"},
        {"full disk", "/dev/full", "No space left on device"},
    };
    for (const Case& c : cases) {
        // /dev/full is a Linux device that refuses each write as if the disk had no room; the case
        // is skipped where it does not exist.
        if (!fs::exists("/dev/full") && c.path == "/dev/full") continue;
        // A new printer for each case, since one that has already told its failure would stay
        // silent in the next.
        printer = std::make_unique<PrinterFile>();
        printer->set_path(c.path.string(), false);
        testing::internal::CaptureStderr();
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
    fs::create_directory(dir / "later");
    // This success makes the printer ready to tell a failure again, hence two lines in all: one
    // before the folder exists and one after it is gone.
    print(bytes("kept\r"));
    EXPECT_TRUE(printer->flush());
    // Removing the folder makes the next flush fail only because the file is opened anew by then;
    // a handle kept open would still take the text.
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
    // Nothing is flushed in between, so the last 5 codes find the buffer full. Each 'x' gives one
    // byte of text, which lets the file's size be compared with buffer_size.
    for (size_t i = 0; i < PrinterFile::buffer_size + 5; ++i) printer->put('x');
    EXPECT_TRUE(printer->flush());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("5 printed characters lost")) << err;
    EXPECT_EQ(PrinterFile::buffer_size, fs::file_size(file));
}

} // namespace
