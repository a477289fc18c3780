// The printer's output file: buffered bytes turned into text and appended
// between frames, with one message for the user when writing fails.
#include "printer_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "user_message.h"

namespace {

// Appends `text` to the file at `path`; on failure `error` says why.
bool append_text(const std::string& path, const std::string& text, std::string& error)
{
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    const size_t written = std::fwrite(text.data(), 1, text.size(), f);
    // Taken at once, because the flush and close below may change errno; the first failure is the
    // one reported.
    int saved = written == text.size() ? 0 : errno;
    if (std::fflush(f) != 0 && saved == 0) saved = errno;
    // Closing comes even after a failed write, so the handle is released on both outcomes.
    if (std::fclose(f) != 0 && saved == 0) saved = errno;
    // A short write that left errno at 0 must still count as a failure.
    if (written != text.size() && saved == 0) saved = EIO;
    if (saved != 0) {
        error = std::strerror(saved);
        return false;
    }
    return true;
}

} // namespace

// Bytes still buffered go to the new path at the next flush. Clearing failing_ lets a failure
// there be told afresh, while ever_failed_ stays set.
void PrinterFile::set_path(std::string path, bool announce)
{
    path_ = std::move(path);
    announce_ = announce;
    announced_ = false;
    failing_ = false;
}

bool PrinterFile::flush()
{
    if (pending_size_ == 0 && overflowed_ == 0) return true;
    std::string text;
    text.reserve(pending_size_);
    for (size_t i = 0; i < pending_size_; ++i) {
        char utf8[printer_text_max];
        text.append(utf8, printer_text(text_, pending_[i], utf8));
    }
    // Emptied before the write is tried, so put() has room again even while the file cannot be
    // written.
    pending_size_ = 0;
    // put() keeps the earliest bytes: 65,540 between two flushes leave 65,536 to write and 4
    // counted here.
    if (overflowed_ != 0) {
        user_message("PRINTER: " + std::to_string(overflowed_) + " CHARACTERS LOST",
                     std::to_string(overflowed_) + " printed characters lost: printed faster than " + path_ +
                         " was written");
        overflowed_ = 0;
    }
    // The file is not opened, and failing_ keeps its value.
    if (text.empty()) return true; // control codes only
    if (announce_ && !announced_) {
        announced_ = true;
        user_message("PRINTING TO " + base_name(path_), "the printer's output is appended to " + path_);
    }
    std::string error;
    if (!append_text(path_, text, error)) {
        if (!failing_)
            user_message("PRINTER: CANNOT WRITE " + base_name(path_) + ": " + error,
                         "cannot write the printer's output to " + path_ + ": " + error +
                             " (printing goes on, but is not kept until it can be written)");
        failing_ = true;
        ever_failed_ = true;
        return false;
    }
    failing_ = false;
    return true;
}
