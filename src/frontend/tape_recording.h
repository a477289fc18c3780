// A tape recorder on the cassette port: what the machine sends to the
// cassette (the save routine's signal on latch bits 1 and 2) rendered as
// 44,100 samples a second in the machine's own time, counted in every cycle
// the processor runs (the save routine's uncounted stretch too, so a save
// sounds as long as on the machine), and made into an 8-bit mono WAV file
// like the converter's, which a real machine loads. The session's host feeds
// it the output's changes from inside the frame; the session starts, stops
// and names the recordings (F8, --record-tape).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TapeRecording {
public:
    static constexpr uint32_t rate = 44100;
    // The longest recording, as long as a recording plays (30 minutes).
    static constexpr size_t max_samples = size_t{rate} * 30 * 60;

    bool on() const { return on_; }
    const std::string& path() const { return path_; }
    // The file's name is the host's to keep: a file already at it is never
    // replaced (F8), or is (the runner's --record-tape).
    bool keeps_files() const { return keep_files_; }

    // Starts a recording for `path` with the output standing at `level`
    // (vz_cassette_level_of). Room for the longest recording is made now,
    // so the frames never wait for memory.
    void start(std::string path, bool keep_files, int level);

    // The session brackets every frame with the machine's run cycles
    // (vz_run_cycles) at its start and end; between them the host hands on
    // each change of the output (VzHost::cassette_output). A power-on or a
    // restored snapshot between frames starts the cycles anew; the tape
    // runs on where it was.
    void frame_begins(uint64_t run_cycles);
    void output(uint64_t cycle, int level);
    void frame_ends(uint64_t run_cycles);

    // What a stopped recording holds.
    struct Take {
        std::vector<uint8_t> wav; // the whole file
        double seconds = 0;
        bool silent = false; // the output never moved while it recorded
        bool cut = false;    // it ran past max_samples, and stops there
    };
    // Stops the recording; its file's bytes.
    Take stop();

private:
    // Renders the output up to `cycles` since the recording started.
    void advance(uint64_t cycles);

    bool on_ = false;
    bool keep_files_ = false;
    std::string path_;
    int level_ = 0;
    bool moved_ = false;
    bool cut_ = false;
    uint64_t frame_start_ = 0;  // run cycles when the frame began
    uint64_t frame_offset_ = 0; // the recording's cycles when the frame began
    // Time in cycles times the sample rate, so a sample lasts exactly the
    // processor's rate: what the current sample has gathered of the level
    // (+1 or -1 a unit) and how far it reaches.
    uint64_t rendered_ = 0;
    uint64_t sample_end_ = 0;
    int64_t gathered_ = 0;
    std::vector<uint8_t> file_; // the WAV header's room, then the samples
};
