// The converter's disk commands: `tallix --convert DISK.dsk` lists a disk
// image's directory and free sectors, `tallix --convert DISK.dsk FOLDER`
// extracts its files (programs as .VZ files, data files as text), and
// `tallix --convert --new DISK.dsk FILE.vz ...` builds a new disk holding
// programs, laid out as the machine's DOS lays out the disks it writes.
// convert.cpp hands the arguments over when they name a disk.
#pragma once

// Whether the arguments after --convert are for a disk: --new, or a file
// named .dsk (capitals or not). --help is left to the converter, which shows
// these commands beside the tape ones.
bool convert_disk_wanted(int argc, char** argv);

// Runs a disk command; `argc`/`argv` are the arguments after --convert.
// Returns the exit status (outcome.h): 0 when all was done; 1 when the disk
// is damaged (its directory, its map or a file's chain cannot be read, or a
// file's type is none of T, B and D), a file could not be extracted, or an
// output is already there or could not be written; 2 for a bad command line or an input that cannot be used (not a
// disk image, not a .VZ program, programs that do not fit one disk).
int convert_disk_main(int argc, char** argv);

// The disk commands' part of the converter's usage text.
extern const char convert_disk_usage[];
