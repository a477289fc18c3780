// Fuzz target: the window's settings file. Any bytes are read as the file:
// every value that comes out lies in its range, every problem names a line
// of the input, and what the program would write back is plain text that
// reads back as the same settings, with a problem only for each setting it
// does not know.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<SettingsProblem> problems;
    const Settings s = parse_settings(text, problems);
    FUZZ_CHECK(s.volume >= 0 && s.volume <= settings_max_volume);
    FUZZ_CHECK(s.zoom >= settings_min_zoom && s.zoom <= settings_max_zoom);
    FUZZ_CHECK((s.window_width == 0 && s.window_height == 0) ||
               (s.window_width >= settings_min_width && s.window_width <= settings_max_side &&
                s.window_height >= settings_min_height && s.window_height <= settings_max_side));
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const SettingsProblem& p : problems) FUZZ_CHECK(p.line >= 1 && static_cast<size_t>(p.line) <= lines);

    const std::string written = format_settings(s);
    for (const char c : written) FUZZ_CHECK(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20);
    std::vector<SettingsProblem> again;
    FUZZ_CHECK(parse_settings(written, again) == s);
    FUZZ_CHECK(again.size() == s.others.size());
    return 0;
}
