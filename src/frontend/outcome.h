// What became of something the user asked for (a load, a restore, a save, a
// ROM file), as one value the window and the runner both take: whether it was
// done, and what the user is told about it, the short text for the window's
// band with the full line for standard error. The program's exit statuses are
// here too, so every front end ends with the same status for the same kind of
// trouble.
#pragma once
#include <string>
#include <vector>

// The statuses every part of the program exits with.
constexpr int exit_ok = 0;
constexpr int exit_failed = 1;  // something could not be done: a step could not finish, an output could not
                                // be written, the window could not be set up
constexpr int exit_refused = 2; // a bad command line, or an input file that cannot be used

// How it went.
enum class Verdict {
    done,    // done as asked (notes may say what was amiss on the way)
    failed,  // tried, and it did not work out (nothing loaded from a tape, a file not written)
    refused, // not even tried: the file or the request cannot be used; nothing changed
};

// One thing the user is told: `band` in the window (short, in the machine's
// characters: capitals, digits and its symbols), `line` on standard error
// (after the program's prefix). Either may be empty.
struct Message {
    std::string band;
    std::string line;
    bool empty() const { return band.empty() && line.empty(); }
};

struct Outcome {
    Verdict verdict = Verdict::done;
    std::vector<Message> notes; // told on the way, whatever the verdict (a file cut short, a reset to load)
    Message word;               // the last word: why it failed or was refused, or what was done

    bool ok() const { return verdict == Verdict::done; }
    // The status a program ends with when this is its last outcome.
    int exit_status() const;

    static Outcome done(std::string band = {}, std::string line = {});
    static Outcome failed(std::string band, std::string line);
    static Outcome refused(std::string band, std::string line);

    // Adds a note before the last word.
    Outcome& note(std::string band, std::string line);
    // This outcome followed by `next`: its notes after ours, then its verdict
    // and its last word instead of ours (ours becomes a note), unless it was
    // done with nothing to say.
    Outcome& then(Outcome next);
};

// Tells the notes and the last word: standard error and the window's band.
void tell(const Outcome& o);
// Tells the notes, and the last word only when it was not done: a program
// that is quiet when all goes well (the runner) leaves out what was done.
void tell_trouble(const Outcome& o);
