// The machine kept for a resume: the snapshots the window keeps in the user's
// state folder when it closes and before a reset, so that a slip loses
// nothing. They are named after the local time they were kept,
// resume-YYYYMMDD-HHMMSS.vzs (resume-YYYYMMDD-HHMMSS-2.vzs, -3, ... for more
// in the same second); the newest is the one F9 and --resume restore, and
// only the last few are kept. Files of any other name in the folder are never
// read, renamed or deleted here.
#pragma once
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

// How many kept snapshots stay; older ones are deleted.
constexpr size_t resume_snapshots_kept = 5;

// When a snapshot was kept, as its name says: the local time, and its number
// within that second (1 for the plain name). Stamps order as the snapshots
// were kept.
struct ResumeStamp {
    std::string when; // "YYYYMMDD-HHMMSS"
    int number = 1;
    auto operator<=>(const ResumeStamp&) const = default;
};

// The stamp of a local time.
ResumeStamp resume_stamp_at(const std::tm& local);
// The stamp of the time now.
ResumeStamp resume_stamp_now();

// The file name of a stamp: resume-YYYYMMDD-HHMMSS.vzs, or with -N before the
// extension from the second one in a second on.
std::string resume_name(const ResumeStamp& stamp);
// Reads a stamp back from a file name; false for any name resume_name does
// not make.
bool resume_stamp_of(const std::string& name, ResumeStamp& stamp);

// The stamp the next snapshot is kept under, given the time now and the
// stamps of those already kept (oldest first): now, unless the newest is as
// late or later (two in one second, or the host's clock put back), when it
// is the newest's with the next number, so that the new one is the newest.
ResumeStamp next_resume_stamp(const ResumeStamp& now, const std::vector<ResumeStamp>& kept);

// The names of the snapshots kept in `folder`, oldest first; none when the
// folder does not exist.
std::vector<std::string> kept_resume_snapshots(const std::string& folder);
// The full path of the newest of them; empty when there is none.
std::string newest_resume_snapshot(const std::string& folder);

// Where the next snapshot is to be kept in `folder` at the time `now`: the
// folder is made when missing. Empty, with `error` one line saying why, when
// there is no folder or it cannot be made.
std::string next_resume_path(const std::string& folder, const ResumeStamp& now, std::string& error);

// Deletes the kept snapshots in `folder` but the newest `keep`.
void prune_resume_snapshots(const std::string& folder, size_t keep = resume_snapshots_kept);

// Why there is nothing to resume from `folder`, for messages: none kept
// there, or no folder to keep them in.
std::string nothing_to_resume_reason(const std::string& folder);
