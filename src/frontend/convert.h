// `tallix --convert IN OUT`: turns a .VZ program into a tape recording (WAV)
// a real machine can load, or a recording into .VZ files with our own
// decoder, without running the machine. Arguments that name a disk image go
// to the disk commands (convert_disk.h).
#pragma once

// `argc`/`argv` are the arguments after --convert. Returns the exit status:
// 0 when everything found was written, 1 when the recording held no good
// program (or only some) or an output could not be written, 2 for a bad
// command line or an input that is neither a program nor a recording (the
// disk commands' statuses are alike; convert_disk.h).
int convert_main(int argc, char** argv);
