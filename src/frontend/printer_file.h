// The printer's paper on the host: a text file that what the machine prints
// is appended to. Bytes arrive from inside the processor slice and are only
// buffered there; between frames they are turned into UTF-8 text and appended
// to the file, so nothing already in it is ever lost.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "printer.h"

class PrinterFile {
public:
    // Where the text goes from now on. With `announce`, the first time
    // anything is printed one line on standard error names the file.
    void set_path(std::string path, bool announce);
    bool has_path() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

    // One printed byte, from the emulation path: kept in a fixed buffer, no
    // allocation and no file access. Without a file it is dropped.
    void put(uint8_t code)
    {
        if (path_.empty()) return;
        if (pending_size_ < sizeof pending_) pending_[pending_size_++] = code;
        else ++overflowed_;
    }

    // Appends the text of the buffered bytes to the file (opened and closed
    // again each time). A failure to write (the folder read-only, the disk
    // full) is told once in one line until a write succeeds again; the text
    // of the failed write is lost, the file keeps what it had. Returns false
    // when this flush failed.
    bool flush();

    // True once any flush has failed.
    bool ever_failed() const { return ever_failed_; }

    // Bytes a frame can print are far fewer (an OUT takes 11 of a frame's
    // 70,980 cycles); the room is for fast-forwarded frames between flushes.
    static constexpr size_t buffer_size = 65536;

private:
    std::string path_;
    bool announce_ = false;
    bool announced_ = false;
    bool failing_ = false;
    bool ever_failed_ = false;
    PrinterText text_;
    size_t pending_size_ = 0;
    uint64_t overflowed_ = 0;
    uint8_t pending_[buffer_size];
};
