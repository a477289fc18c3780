// What the front end says about a tape: the window's title while a tape plays
// or just after, the name of the program it carries, and why a file could not
// be put on the tape. The core reports the tape's state (cas_status) and a
// drop's result; the words are the front end's.
#pragma once
#include <string>

#include "cas.h"
#include "typing.h"

// The window title, in UTF-8: the program's name (or `file_name` when the
// tape gives none) and type, and the progress in percent while it plays
// ("Tallix — HELLO (BASIC) loading 42 %"); once the tape has ended
// (progress 100) its addresses instead ("Tallix — HELLO (BASIC, 7AE9–7B09)").
std::string tape_title(const TapeStatus& tape, const std::string& file_name);

// The program's name as the tape's header gives it (characters outside
// printable ASCII as '?'); empty when no header is known or it has no name.
std::string tape_program_name(const TapeStatus& tape);

// Why a drop's bytes were not put on the tape, for the line after the file's
// name ("not loaded: not a .VZ program file (bad header or size)"); what a
// load that went ahead does, for `loaded`.
const char* drop_result_text(DropResult r);
