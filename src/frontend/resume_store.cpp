// The kept snapshots' names and their folder: stamps made from the local
// time and read back from names, the newest found, the folder made, the
// oldest deleted.
#include "resume_store.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

constexpr char name_start[] = "resume-";
constexpr char name_end[] = ".vzs";
constexpr size_t when_size = 15; // YYYYMMDD-HHMMSS

bool all_digits(const std::string& s, size_t from, size_t count)
{
    // The caller must make sure that from + count stays within the string; resume_stamp_of does so
    // by cutting out exactly 15 characters first.
    for (size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The kept snapshots in `folder` with their stamps, oldest first.
std::vector<std::pair<ResumeStamp, std::string>> kept_in(const std::string& folder)
{
    std::vector<std::pair<ResumeStamp, std::string>> kept;
    if (folder.empty()) return kept;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing: the loop ends and
    // the list holds what was found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        ResumeStamp stamp;
        std::error_code type_ec;
        // resume_stamp_of fills the stamp before it is stored, and a directory that merely bears
        // such a name is passed over.
        if (resume_stamp_of(name, stamp) && it->is_regular_file(type_ec)) kept.emplace_back(stamp, name);
    }
    // Pairs compare by stamp first, and the number compares as a number: -2 comes before -10,
    // where sorting the names as text would reverse them.
    std::sort(kept.begin(), kept.end());
    return kept;
}

} // namespace

ResumeStamp resume_stamp_at(const std::tm& local)
{
    char when[32];
    // Fixed widths with leading zeros make text order the order in time. tm counts years from 1900
    // and months from 0, so tm_year 124, tm_mon 0, tm_mday 5 gives 20240105.
    std::snprintf(when, sizeof when, "%04d%02d%02d-%02d%02d%02d", std::clamp(local.tm_year + 1900, 0, 9999),
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return {when, 1};
}

ResumeStamp resume_stamp_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return resume_stamp_at(local);
}

std::string resume_name(const ResumeStamp& stamp)
{
    std::string name = name_start + stamp.when;
    if (stamp.number > 1) name += "-" + std::to_string(stamp.number);
    return name + name_end;
}

bool resume_stamp_of(const std::string& name, ResumeStamp& stamp)
{
    // sizeof counts the closing zero, hence the - 1: 7 and 4 characters, so the shortest name
    // accepted has 7 + 15 + 4 = 26.
    const size_t start = sizeof name_start - 1, end = sizeof name_end - 1;
    if (name.size() < start + when_size + end || name.compare(0, start, name_start) != 0 ||
        name.compare(name.size() - end, end, name_end) != 0)
        return false;
    const std::string when = name.substr(start, when_size);
    if (!all_digits(when, 0, 8) || when[8] != '-' || !all_digits(when, 9, 6)) return false;
    // What stands between the time and the extension: a 29-character name leaves 29 - 4 - 7 - 15 =
    // 3, such as "-12".
    const std::string rest = name.substr(start + when_size, name.size() - end - start - when_size);
    int number = 1;
    if (!rest.empty()) {
        // "-N" with N from 2, written as resume_name writes it: no leading
        // zero, and short enough to be a number.
        if (rest.size() < 2 || rest.size() > 10 || rest[0] != '-' || rest[1] == '0' ||
            !all_digits(rest, 1, rest.size() - 1))
            return false;
        // At most nine digits get here, so the value fits an int and stoi cannot throw.
        number = std::stoi(rest.substr(1));
        if (number < 2) return false;
    }
    // Written only on success; a refused name leaves the caller's stamp as it was.
    stamp = {when, number};
    return true;
}

ResumeStamp next_resume_stamp(const ResumeStamp& now, const std::vector<ResumeStamp>& kept)
{
    // Only the last entry is looked at, so the list must be sorted. With the newest at 120500
    // number 2 and the clock back at 120000 the same day, the result is 120500 number 3.
    if (kept.empty() || kept.back().when < now.when) return now;
    return {kept.back().when, kept.back().number + 1};
}

std::vector<std::string> kept_resume_snapshots(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& [stamp, name] : kept_in(folder)) names.push_back(name);
    return names;
}

std::string newest_resume_snapshot(const std::string& folder)
{
    const auto kept = kept_in(folder);
    return kept.empty() ? std::string() : folder + "/" + kept.back().second;
}

std::string next_resume_path(const std::string& folder, const ResumeStamp& now, std::string& error)
{
    if (folder.empty()) {
        error = nothing_to_resume_reason(folder);
        return {};
    }
    std::error_code ec;
    // Makes missing parent folders too; a folder that already exists is no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the folder " + folder + ": " + ec.message();
        return {};
    }
    std::vector<ResumeStamp> stamps;
    for (const auto& [stamp, name] : kept_in(folder)) stamps.push_back(stamp);
    return folder + "/" + resume_name(next_resume_stamp(now, stamps));
}

void prune_resume_snapshots(const std::string& folder, size_t keep)
{
    const auto kept = kept_in(folder);
    // Also guards the unsigned subtraction below, which would wrap round with fewer files than
    // `keep`. With 7 kept and keep 5, entries 0 and 1 go, the oldest.
    if (kept.size() <= keep) return;
    std::error_code ec;
    for (size_t i = 0; i < kept.size() - keep; ++i) std::filesystem::remove(folder + "/" + kept[i].second, ec);
}

std::string nothing_to_resume_reason(const std::string& folder)
{
    if (folder.empty()) return "no folder to keep the machine in: neither XDG_STATE_HOME nor HOME is set";
    return "no machine kept to resume in " + folder;
}
