// A host for in-process tests of a running machine: no pointer, no files to
// find, saves accepted and dropped, messages ignored.
#pragma once
#include "host.h"

class QuietHost final : public VzHost {
public:
    HostPointer pointer() override { return {false, 0, 0, 0, 0}; }
    bool file_exists(const char*) override { return false; }
    bool write_file(const char*, const uint8_t*, size_t) override { return true; }
    void message(const char*) override {}
};
