// The synthesised cassette signal, checked by a decoder written here from the
// tape's timing rules alone (983-cycle units; a 1 bit is three short pulses,
// a 0 bit a short pulse then a long one; bits most significant first), and
// the tape's end with and without reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cas.h"

namespace {

constexpr uint64_t unit = 983;

// The tape under test; each test sets it up with cas_set_data.
VzTape tape;

// Plays the whole tape by sampling the middle of every unit, and turns the
// high pulses back into bytes. Stops when the tape says it has ended.
struct Playback {
    std::vector<uint8_t> bytes;
    uint64_t first_high_unit = 0;
    uint64_t units_played = 0;
};

Playback play_tape()
{
    Playback out;
    std::vector<int> pulses; // widths of high pulses, in units
    int high_run = 0;
    bool seen_high = false;
    tape.start_tick = 1;
    for (uint64_t u = 0; tape.start_tick != 0; ++u) {
        const int level = cas_read(tape, u * unit + unit / 2);
        if (tape.start_tick == 0) {
            out.units_played = u;
            break;
        }
        if (level) {
            if (!seen_high) out.first_high_unit = u;
            seen_high = true;
            ++high_run;
        } else if (high_run) {
            pulses.push_back(high_run);
            high_run = 0;
        }
    }
    uint8_t byte = 0;
    int bits = 0;
    for (size_t i = 0; i < pulses.size();) {
        EXPECT_EQ(pulses[i], 1) << "every bit starts with a short pulse";
        int bit;
        if (i + 1 < pulses.size() && pulses[i + 1] == 2) {
            bit = 0;
            i += 2;
        } else {
            EXPECT_TRUE(i + 2 < pulses.size() && pulses[i + 1] == 1 && pulses[i + 2] == 1);
            bit = 1;
            i += 3;
        }
        byte = static_cast<uint8_t>(byte << 1 | bit);
        if (++bits == 8) {
            out.bytes.push_back(byte);
            bits = 0;
        }
    }
    EXPECT_EQ(bits, 0) << "tape ended inside a byte";
    return out;
}

void check_end_to_end(const std::string& name, uint8_t type, uint16_t start, size_t len)
{
    SCOPED_TRACE("name '" + name + "', " + std::to_string(len) + " bytes");
    std::vector<uint8_t> data(len);
    for (size_t i = 0; i < len; ++i) data[i] = static_cast<uint8_t>(i * 31 + (i >> 7));
    ASSERT_TRUE(cas_set_data(tape, name.c_str(), type, start, static_cast<uint16_t>(len), data.data()));

    const Playback played = play_tape();
    EXPECT_EQ(played.first_high_unit, 7000u) << "leading silence";
    EXPECT_EQ(tape.progress, 100);

    // Read the stream the way a loader would.
    const std::vector<uint8_t>& b = played.bytes;
    size_t p = 0;
    for (; p < 128; ++p) ASSERT_EQ(b.at(p), 0x80) << "leader byte " << p;
    for (; p < 133; ++p) ASSERT_EQ(b.at(p), 0xFE) << "sync byte " << p;
    EXPECT_EQ(b.at(p++), type);
    std::string got_name;
    while (got_name.size() < 17) {
        const uint8_t c = b.at(p++);
        if (c == 0) break;
        got_name += static_cast<char>(c);
    }
    EXPECT_EQ(got_name, name);
    const uint16_t got_start = static_cast<uint16_t>(b.at(p) | b.at(p + 1) << 8);
    const uint16_t got_end = static_cast<uint16_t>(b.at(p + 2) | b.at(p + 3) << 8);
    EXPECT_EQ(got_start, start);
    EXPECT_EQ(got_end, static_cast<uint16_t>(start + len));
    uint16_t sum = 0;
    for (int i = 0; i < 4; ++i) sum = static_cast<uint16_t>(sum + b.at(p + i));
    p += 4;
    ASSERT_EQ(b.size(), p + len + 2) << "the trailing zero is never played";
    EXPECT_TRUE(std::equal(data.begin(), data.end(), b.begin() + static_cast<long>(p)));
    for (size_t i = 0; i < len; ++i) sum = static_cast<uint16_t>(sum + data[i]);
    EXPECT_EQ(b[p + len] | b[p + len + 1] << 8, sum);

    // The tape ends exactly after the last unit of the checksum.
    const uint64_t header = 134 + (name.size() < 17 ? name.size() + 1 : 17);
    const uint64_t total_units = 7000 + 48 * header + 11 + 48 * (len + 6);
    EXPECT_EQ(played.units_played, total_units);
    EXPECT_EQ(cas_tape_cycles(tape), total_units * unit);
    EXPECT_TRUE(tape.heard_end) << "the whole tape was read";
    tape.start_tick = 1;
    cas_read(tape, total_units * unit - 1);
    EXPECT_NE(tape.start_tick, 0u) << "still playing in the last unit";
    cas_read(tape, total_units * unit);
    EXPECT_EQ(tape.start_tick, 0u);
    EXPECT_EQ(tape.progress, 100);
}

TEST(CasTest, DecodesBackToTheProgram)
{
    check_end_to_end("", 0xF0, 0x7AE9, 3);
    check_end_to_end("SEVENTEEN CHARS!!", 0xF1, 0x8000, 100);
    check_end_to_end("BIGGAME", 0xF0, 0x7AE9, 30 * 1024);
}

TEST(CasTest, StreamLayout)
{
    const uint8_t data[] = {1, 2, 3};
    ASSERT_TRUE(cas_set_data(tape, "", 0xF0, 0x7AE9, 3, data));
    EXPECT_EQ(tape.name_len, 1);
    EXPECT_EQ(tape.data_len, 5);
    EXPECT_EQ(tape.stream[133], 0xF0);
    EXPECT_EQ(tape.stream[134], 0);
    EXPECT_EQ(tape.stream[135] | tape.stream[136] << 8, 0x7AE9); // start right after the lone zero
    EXPECT_EQ(tape.stream[137] | tape.stream[138] << 8, 0x7AEC);
    EXPECT_EQ(tape.stream[142], 0xCF); // checksum 0x02CF, little-endian
    EXPECT_EQ(tape.stream[143], 0x02);
    EXPECT_EQ(tape.stream[144], 0x00);

    ASSERT_TRUE(cas_set_data(tape, "ABCDEFGHIJKLMNOPQRSTUV", 0xF1, 0x1234, 3, data));
    EXPECT_EQ(tape.name_len, 17);
    EXPECT_EQ(tape.stream[150], 'Q');
    EXPECT_EQ(tape.stream[151] | tape.stream[152] << 8, 0x1234); // no terminator after 17 characters
}

TEST(CasTest, SilenceGapAndProgress)
{
    const uint8_t data[] = {1, 2, 3};
    ASSERT_TRUE(cas_set_data(tape, "", 0xF0, 0x7AE9, 3, data));
    tape.start_tick = 1;
    tape.progress = 42;
    EXPECT_EQ(cas_read(tape, 0), 0);
    EXPECT_EQ(tape.progress, 42) << "elapsed 0 changes nothing";
    EXPECT_EQ(cas_read(tape, 6880999), 0);
    EXPECT_EQ(tape.progress, 0);
    EXPECT_EQ(cas_read(tape, 6881000), 1) << "first unit of the leader's 1 bit";

    const uint64_t header_units = 48 * 135;
    const uint64_t gap_start = 7000 + header_units;
    // In the gap the progress stays where the header took it: a title
    // showing it never drops back to 0 % there.
    for (uint64_t u = gap_start; u < gap_start + 11; ++u) {
        EXPECT_EQ(cas_read(tape, u * unit), 0);
        EXPECT_EQ(tape.progress, 135 * 100 / (135 + 5));
    }
    EXPECT_EQ(cas_read(tape, (gap_start + 11) * unit), 1) << "body starts with a pulse";
    EXPECT_EQ(tape.progress, 135 * 100 / (135 + 5));
    EXPECT_NE(tape.start_tick, 0u);
}

// The end of the tape without reads (a program that never looks at the
// keyboard window): the same final state as a read past the end, at the same
// moment, but not marked as heard. Reads mark the tape heard only from its
// last byte on.
TEST(CasTest, EndsAfterItsLastUnitWhetherReadOrNot)
{
    const uint8_t data[] = {1, 2, 3};
    ASSERT_TRUE(cas_set_data(tape, "AB", 0xF0, 0x7AE9, 3, data));
    const uint64_t length = cas_tape_cycles(tape);
    const uint64_t last_byte = length - 48 * unit;
    EXPECT_FALSE(tape.heard_end);

    tape.start_tick = 1;
    tape.progress = 42;
    cas_check_end(tape, length - 1);
    EXPECT_EQ(tape.start_tick, 1u);
    EXPECT_EQ(tape.progress, 42) << "nothing changes before the end";
    cas_check_end(tape, length);
    EXPECT_EQ(tape.start_tick, 0u);
    EXPECT_EQ(tape.progress, 100);
    EXPECT_FALSE(tape.heard_end);

    struct Read {
        uint64_t elapsed;
        bool heard;
    };
    for (const Read& r : {Read{last_byte - 1, false}, Read{last_byte, true}, Read{length + 5 * unit, true}}) {
        ASSERT_TRUE(cas_set_data(tape, "AB", 0xF0, 0x7AE9, 3, data));
        tape.start_tick = 1;
        cas_read(tape, r.elapsed);
        EXPECT_EQ(tape.heard_end, r.heard) << "read at " << r.elapsed << " of " << length;
    }
}

TEST(CasTest, RefusesAStreamThatWouldNotFit)
{
    static uint8_t data[65535];
    const char* name = "SEVENTEEN CHARS!!";
    EXPECT_EQ(cas_stream_size(name, 65378), 65536u);
    ASSERT_TRUE(cas_set_data(tape, "X", 0xF0, 0, 10, data));
    EXPECT_FALSE(cas_set_data(tape, name, 0xF1, 0, 65379, data));
    EXPECT_EQ(tape.name_len, 2) << "a refused program changes nothing";
    EXPECT_EQ(tape.stream[134], 'X');
    EXPECT_TRUE(cas_set_data(tape, name, 0xF1, 0, 65378, data));
    EXPECT_EQ(tape.name_len, 17);
}

} // namespace
