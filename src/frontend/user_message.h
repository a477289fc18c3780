// Telling the user what happened. Every program of the front end writes its
// lines on standard error ("tallix: ..."); the window program also shows a
// short text in the window's message band, so a user who started it from a
// desktop icon and never sees standard error learns of a failed save or a
// refused file all the same.
#pragma once
#include <functional>
#include <string>

// Where the window's band texts go; none (the runner, the converter) by default.
void set_band_sink(std::function<void(const std::string&)> sink);

// One line on standard error, prefixed "tallix: ".
void report_line(const std::string& line);

// `band` in the window (when there is one), `line` on standard error (when
// not empty). The band shows the machine's characters: capitals, digits and
// its symbols.
void user_message(const std::string& band, const std::string& line);

// A line for standard error that also goes into the band in capitals.
inline void user_message(const std::string& line) { user_message(line, line); }

// The file name part of a path ("notes.txt" of "/home/u/notes.txt").
std::string base_name(const std::string& path);
