// Outcomes: their exit statuses, and telling them through user_message.
#include "outcome.h"

#include <utility>

#include "user_message.h"

// Builds outcomes, chains them and tells them. Steps are joined with then(), which keeps messages
// in the order they arose; tell() and tell_trouble() then pass notes before the last word to
// user_message, and the verdict gives the exit status.
int Outcome::exit_status() const
{
    switch (verdict) {
    case Verdict::done: return exit_ok;
    case Verdict::failed: return exit_failed;
    case Verdict::refused: return exit_refused;
    }
    return exit_failed;
}

Outcome Outcome::done(std::string band, std::string line)
{
    Outcome o;
    o.word = {std::move(band), std::move(line)};
    return o;
}

Outcome Outcome::failed(std::string band, std::string line)
{
    Outcome o;
    o.verdict = Verdict::failed;
    o.word = {std::move(band), std::move(line)};
    return o;
}

Outcome Outcome::refused(std::string band, std::string line)
{
    Outcome o;
    o.verdict = Verdict::refused;
    o.word = {std::move(band), std::move(line)};
    return o;
}

Outcome& Outcome::note(std::string band, std::string line)
{
    notes.push_back({std::move(band), std::move(line)});
    return *this;
}

// Done "A" followed by failed "B" with note "n" ends as failed, notes A, n, word B.
Outcome& Outcome::then(Outcome next)
{
    // Done with nothing to say: our verdict and our word stand.
    const bool silent = next.ok() && next.word.empty();
    // Our word must go in before next's notes, or the user would read them out of order.
    if (!silent && !word.empty()) notes.push_back(std::move(word));
    for (Message& m : next.notes) notes.push_back(std::move(m));
    // A silent success doesn't clear an earlier failure, though its notes have been taken over.
    if (silent) return *this;
    verdict = next.verdict;
    word = std::move(next.word);
    return *this;
}

namespace {

void tell_message(const Message& m)
{
    // Skips the empty word of a silent outcome.
    if (!m.empty()) user_message(m.band, m.line);
}

} // namespace

void tell(const Outcome& o)
{
    for (const Message& m : o.notes) tell_message(m);
    tell_message(o.word);
}

void tell_trouble(const Outcome& o)
{
    for (const Message& m : o.notes) tell_message(m);
    if (!o.ok()) tell_message(o.word);
}
