// The window's status file, for scripts and tests: when TALLIX_STATUS_FILE
// names a file, the text screen and the loop's state (frames, clock, pause,
// zoom, sound, key mode, title, message, keys) are written there every frame and at
// the end, replaced whole each time so a reader never sees half of it.
// Written every frame, a script that watches it sees the machine's clock
// within a frame (it times key presses by it).
#pragma once
#include <string>

struct Window;

class StatusFile {
public:
    // Takes the file's name from the environment.
    StatusFile();
    bool on() const { return !path_.empty() && !failed_; }
    // Writes the window's state; a file that cannot be written is told once
    // and not written again.
    void write(const Window& w);

private:
    std::string path_;
    bool failed_ = false;
};
