// Outcomes as the front ends tell them: each verdict's exit status, notes and
// last words kept in order when one outcome follows another, and what goes to
// the window's band and to standard error (with the program's one prefix),
// all of it or, for a program quiet when all goes well, only the trouble.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outcome.h"
#include "user_message.h"

namespace {

TEST(OutcomeTest, EachVerdictHasItsExitStatus)
{
    EXPECT_EQ(0, exit_ok);
    EXPECT_EQ(1, exit_failed);
    EXPECT_EQ(2, exit_refused);
    EXPECT_EQ(exit_ok, Outcome::done().exit_status());
    EXPECT_EQ(exit_failed, Outcome::failed("B", "l").exit_status());
    EXPECT_EQ(exit_refused, Outcome::refused("B", "l").exit_status());
    EXPECT_TRUE(Outcome::done("B", "l").ok());
    EXPECT_FALSE(Outcome::failed("B", "l").ok());
}

TEST(OutcomeTest, ThenKeepsEveryNoteInOrderAndTheLastWord)
{
    Outcome o = Outcome::done();
    o.note("N1", "note 1");
    Outcome next = Outcome::failed("W2", "word 2");
    next.notes.insert(next.notes.begin(), {"N2", "note 2"});
    o.then(Outcome::done()); // done with nothing to say changes nothing
    EXPECT_EQ(1u, o.notes.size());
    o.then(Outcome::done("W1", "word 1"));
    EXPECT_EQ("W1", o.word.band);
    o.then(next);
    EXPECT_EQ(Verdict::failed, o.verdict);
    EXPECT_EQ("word 2", o.word.line);
    std::vector<std::string> notes;
    for (const Message& m : o.notes) notes.push_back(m.line);
    EXPECT_EQ((std::vector<std::string>{"note 1", "word 1", "note 2"}), notes);
    // A done outcome after a failure with nothing to say keeps the failure.
    o.then(Outcome::done());
    EXPECT_EQ(Verdict::failed, o.verdict);
}

TEST(OutcomeTest, TellingGoesToTheBandAndStandardError)
{
    std::vector<std::string> band;
    set_band_sink([&](const std::string& text) { band.push_back(text); });
    Outcome saved = Outcome::done("SAVED X", "SAVED X in /here");
    saved.note("WARNING", "x: a note");
    Outcome refused = Outcome::refused("NOT LOADED: Y", "y: not loaded: why");
    refused.note("", "y: a line only");

    testing::internal::CaptureStderr();
    tell(saved);
    tell_trouble(saved);
    tell_trouble(refused);
    const std::string err = testing::internal::GetCapturedStderr();
    set_band_sink(nullptr);
    EXPECT_EQ("tallix: x: a note\ntallix: SAVED X in /here\n"
              "tallix: x: a note\n"
              "tallix: y: a line only\ntallix: y: not loaded: why\n",
              err);
    EXPECT_EQ((std::vector<std::string>{"WARNING", "SAVED X", "WARNING", "NOT LOADED: Y"}), band);
}

} // namespace
