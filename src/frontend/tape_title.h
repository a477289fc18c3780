// What the window says about a tape: its title while a tape plays or just
// after, and the name of the program it carries. The core reports the tape's
// state (cas_status); the words are the window's.
#pragma once
#include <string>

#include "cas.h"

// The window title, in UTF-8: the program's name (or `file_name` when the
// tape gives none) and type, and the progress in percent while it plays
// ("Tallix — HELLO (BASIC) loading 42 %"); once the tape has ended
// (progress 100) its addresses instead ("Tallix — HELLO (BASIC, 7AE9–7B09)").
std::string tape_title(const TapeStatus& tape, const std::string& file_name);

// The program's name as the tape's header gives it (characters outside
// printable ASCII as '?'); empty when no header is known or it has no name.
std::string tape_program_name(const TapeStatus& tape);
