// Messages for the user: standard error always, the window's band when the
// window program has installed it.
#include "user_message.h"

#include <cstdio>
#include <utility>

namespace {
std::function<void(const std::string&)> band_sink;
}

void set_band_sink(std::function<void(const std::string&)> sink) { band_sink = std::move(sink); }

void report_line(const std::string& line) { std::fprintf(stderr, "tallix: %s\n", line.c_str()); }

void user_message(const std::string& band, const std::string& line)
{
    if (!line.empty()) report_line(line);
    if (band_sink && !band.empty()) band_sink(band);
}

std::string base_name(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
