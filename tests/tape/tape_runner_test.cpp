// Tape recordings end to end through the built tallix program: recordings
// made by the tests' own recorder, at the usual rates and sample sizes and
// spoilt the ways real ones are, and in every format, load on Tallix BASIC
// through the runner's --load and the program lists and runs; a damaged one
// says what is wrong and loads nothing; --convert turns programs into
// recordings and back; what CSAVE sends to the cassette, recorded by
// --record-tape, loads back.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "test_recording.h"

namespace fs = std::filesystem;
using namespace tape_test;

#ifdef TALLIX_PROGRAM

namespace {

class TapeRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tallix-tape-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    void put(const std::string& name, const Bytes& bytes)
    {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    }
    Bytes get(const std::string& name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Runs tallix with `args` in the temporary directory.
    int run(const std::vector<std::string>& args)
    {
        std::string cmd = "cd '" + dir.string() + "' && '" TALLIX_PROGRAM "'";
        for (const std::string& a : args) cmd += " '" + a + "'";
        cmd += " > stdout.txt 2> stderr.txt";
        const int status = std::system(cmd.c_str());
        const Bytes o = get("stdout.txt"), e = get("stderr.txt");
        out.assign(o.begin(), o.end());
        err.assign(e.begin(), e.end());
        fs::remove(dir / "stdout.txt");
        fs::remove(dir / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Loads `file` on Tallix BASIC, then LIST and RUN; the screen as text.
    int load_list_run(const std::string& file)
    {
        return run({"--headless", "--frames", "100", "--load", file, "--type", "LIST\\nRUN\\n", "--screen-text", "-"});
    }

    fs::path dir;
    std::string out, err;
};

// The screen after LIST and RUN of the counting program.
bool listed_and_ran(const std::string& screen)
{
    for (const char* line : {"10 FOR I=1 TO 3", "20 PRINT I*7", "30 NEXT", "RUN", " 7 ", " 14 ", " 21 "})
        if (screen.find(line) == std::string::npos) return false;
    return screen.find("FOUND HELLO") != std::string::npos;
}

// Every usual rate, both sample sizes, and the ways real recordings are off:
// a speed 5% either way, noise, a DC offset, the polarity turned over, a
// second channel, a leader of any length, the pause after the name, the
// sound of a tape recorder.
TEST_F(TapeRunnerTest, RecordingsLoadOnOurBasicAndTheProgramListsAndRuns)
{
    const Recording cases[] = {
        {11025, 8, false, 1.00, 0.0, 0.0, false, 255},
        {11025, 16, false, 1.05, 0.25, 0.0, true, 255},
        {11025, 8, true, 0.95, 0.2, -0.2, false, 128},
        {22050, 8, false, 0.95, 0.25, 0.0, false, 255},
        {22050, 16, true, 1.00, 0.0, 0.3, true, 20},
        {44100, 8, false, 1.05, 0.2, -0.25, true, 255},
        {44100, 16, false, 0.95, 0.25, 0.15, false, 600},
        {48000, 8, true, 1.05, 0.0, 0.0, true, 255},
        {48000, 16, false, 1.00, 0.25, -0.3, false, 128},
        // Upside down, the long high after the name of pauses that once
        // wrapped the loader's pulse count round.
        {22050, 16, false, 1.00, 0.1, 0.0, true, 255, 5000},
        {22050, 8, false, 1.05, 0.1, 0.0, true, 255, 2300},
        {44100, 16, false, 0.95, 0.1, 0.0, false, 255, 2300},
        // A tape recorder's soft edges and drifting level.
        {.rate = 22050, .bits = 16, .speed = 1.05, .noise = 0.1, .dc = 0.1, .inverted = true, .lowpass_hz = 2500,
         .highpass_hz = 100},
        {.rate = 11025, .bits = 8, .stereo = true, .speed = 0.95, .noise = 0.05, .lowpass_hz = 3000, .highpass_hz = 50},
    };
    for (const Recording& r : cases) {
        put("tape.wav", record({counting_program()}, r));
        EXPECT_EQ(0, load_list_run("tape.wav")) << describe(r) << "\n" << err;
        EXPECT_TRUE(listed_and_ran(out)) << describe(r) << ":\n" << out;
        EXPECT_EQ("", err) << describe(r);
    }
}

// A recording of the program and of its .VZ file converted by --convert both
// load the same way.
TEST_F(TapeRunnerTest, ConvertedFileLoadsLikeTheProgram)
{
    put("hello.vz", vz_bytes(counting_program()));
    for (const char* rate : {"11025", "44100"}) {
        ASSERT_EQ(0, run({"--convert", "hello.vz", "hello.wav", "--rate", rate, "--force"})) << err;
        ASSERT_EQ(0, load_list_run("hello.wav")) << err;
        EXPECT_TRUE(listed_and_ran(out)) << rate << ":\n" << out;
    }
}

// The converter's recording made into FLAC, Ogg Vorbis and MP3 by
// libsndfile loads on our BASIC through --load like the WAV it came from,
// and --convert decodes each to the program file it was made from.
TEST_F(TapeRunnerTest, EveryFormatLoadsLikeTheWavItWasMadeFrom)
{
    put("hello.vz", vz_bytes(counting_program()));
    ASSERT_EQ(0, run({"--convert", "hello.vz", "hello.wav"})) << err;
    SF_INFO in_info{};
    SNDFILE* in = sf_open((dir / "hello.wav").c_str(), SFM_READ, &in_info);
    ASSERT_NE(nullptr, in);
    std::vector<short> samples(static_cast<size_t>(in_info.frames));
    sf_readf_short(in, samples.data(), in_info.frames);
    sf_close(in);
    const struct {
        const char* name;
        int format;
    } formats[] = {
        {"hello.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"hello.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"hello.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const auto& f : formats) {
        SF_INFO info{};
        info.samplerate = in_info.samplerate;
        info.channels = 1;
        info.format = f.format;
        SNDFILE* made = sf_open((dir / f.name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(nullptr, made) << f.name << ": " << sf_strerror(nullptr);
        sf_writef_short(made, samples.data(), in_info.frames);
        sf_close(made);
        EXPECT_EQ(0, load_list_run(f.name)) << f.name << "\n" << err;
        EXPECT_TRUE(listed_and_ran(out)) << f.name << ":\n" << out;
        EXPECT_EQ("", err) << f.name;
        ASSERT_EQ(0, run({"--convert", f.name, "out.vz", "--force"})) << f.name << ": " << err;
        EXPECT_EQ(vz_bytes(counting_program()), get("out.vz")) << f.name;
    }
}

// .VZ -> .wav -> .VZ gives the same file back, byte for byte, for BASIC and
// machine code, empty and 17-character names, short and long programs, at
// the default rate (44,100 Hz, 8-bit mono) and at the ends of --rate.
TEST_F(TapeRunnerTest, ConvertRoundTripGivesIdenticalFiles)
{
    Program code;
    code.type = 0xF1;
    code.name = "SEVENTEEN LETTERS";
    code.start = 0x8000;
    for (int i = 0; i < 6000; ++i) code.data.push_back(static_cast<uint8_t>(i * 7 + i / 256));
    Program nameless = counting_program();
    nameless.name = "";
    const Program programs[] = {counting_program(), code, nameless};
    for (const Program& p : programs) {
        for (const char* rate : {"", "8000", "96000"}) {
            put("in.vz", vz_bytes(p));
            std::vector<std::string> args = {"--convert", "in.vz", "tape.wav", "--force"};
            if (*rate) args.insert(args.end(), {"--rate", rate});
            ASSERT_EQ(0, run(args)) << err;
            const Bytes wav = get("tape.wav");
            ASSERT_GT(wav.size(), 44u);
            const uint32_t want_rate = *rate ? static_cast<uint32_t>(std::stoul(rate)) : 44100;
            const Bytes format = wav_file(1, want_rate, 8, {});
            EXPECT_EQ(Bytes(format.begin() + 8, format.begin() + 36), Bytes(wav.begin() + 8, wav.begin() + 36))
                << "8-bit mono at " << want_rate;
            ASSERT_EQ(0, run({"--convert", "tape.wav", "out.vz", "--force"})) << err;
            EXPECT_EQ(vz_bytes(p), get("out.vz")) << p.name << " at " << want_rate;
            EXPECT_EQ("", err);
        }
    }
    // What was found is said on standard output.
    EXPECT_EQ("out.vz: BASIC program \"\" 7AE9-7B09 (32 bytes)\n", out);
}

// An output already there is kept unless --force is given: the conversion
// says so in one line and fails, and the file is untouched.
TEST_F(TapeRunnerTest, ConvertKeepsAnOutputThatIsThereUnlessForced)
{
    put("in.vz", vz_bytes(counting_program()));
    put("tape.wav", {'m', 'i', 'n', 'e'});
    EXPECT_EQ(1, run({"--convert", "in.vz", "tape.wav"}));
    EXPECT_EQ("tallix: tape.wav: already there, not replaced (--force replaces it)\n", err);
    EXPECT_EQ((Bytes{'m', 'i', 'n', 'e'}), get("tape.wav"));
    ASSERT_EQ(0, run({"--convert", "in.vz", "tape.wav", "--force"})) << err;
    put("out.vz", {'k', 'e', 'e', 'p'});
    EXPECT_EQ(1, run({"--convert", "tape.wav", "out.vz"}));
    EXPECT_EQ((Bytes{'k', 'e', 'e', 'p'}), get("out.vz"));
    ASSERT_EQ(0, run({"--convert", "tape.wav", "out.vz", "--force"})) << err;
    EXPECT_EQ(vz_bytes(counting_program()), get("out.vz"));
}

// A recording of several files gives OUT-1.vz, OUT-2.vz, ... in their order,
// or only the one --name picks; a name that is not there is refused with the
// names that are.
TEST_F(TapeRunnerTest, ConvertSplitsSeveralFilesOrPicksOneByName)
{
    Program second = counting_program();
    second.name = "GAME";
    second.data[4] = 0x84; // CLS for FOR: another program
    Program third;
    third.type = 0xF1;
    third.name = "CODE";
    third.start = 0x9000;
    third.data = {0xC9};
    put("three.wav", record({counting_program(), second, third}, Recording{}));
    ASSERT_EQ(0, run({"--convert", "three.wav", "games.vz"})) << err;
    EXPECT_EQ(vz_bytes(counting_program()), get("games-1.vz"));
    EXPECT_EQ(vz_bytes(second), get("games-2.vz"));
    EXPECT_EQ(vz_bytes(third), get("games-3.vz"));
    EXPECT_FALSE(fs::exists(dir / "games.vz"));
    EXPECT_EQ("games-1.vz: BASIC program \"HELLO\" 7AE9-7B09 (32 bytes)\n"
              "games-2.vz: BASIC program \"GAME\" 7AE9-7B09 (32 bytes)\n"
              "games-3.vz: machine-code program \"CODE\" 9000-9001 (1 bytes)\n",
              out);

    ASSERT_EQ(0, run({"--convert", "three.wav", "one.vz", "--name", "game"})) << err;
    EXPECT_EQ(vz_bytes(second), get("one.vz"));
    EXPECT_FALSE(fs::exists(dir / "one-1.vz"));

    EXPECT_EQ(1, run({"--convert", "three.wav", "none.vz", "--name", "PACMAN"}));
    EXPECT_EQ("tallix: three.wav: no file named \"PACMAN\" on it (it holds \"HELLO\", \"GAME\", \"CODE\")\n", err);
    EXPECT_FALSE(fs::exists(dir / "none.vz"));
}

// A damaged recording says exactly what is wrong, in one line, and loads
// nothing: --convert writes no file, --load fails once the tape has played.
TEST_F(TapeRunnerTest, DamagedRecordingSaysWhyAndLoadsNothing)
{
    Recording flipped, cut;
    flipped.flip_byte = 20; // a data byte 0x20 read as 0x21
    cut.cut_at_byte = 30;
    struct Case {
        const char* what;
        Bytes wav;
        const char* problem;
    };
    const Case cases[] = {
        {"a bit turned over", record({counting_program()}, flipped),
         "\"HELLO\": checksum wrong at byte 43 (the tape says 0A5A, the bytes add up to 0A5B)"},
        {"cut off", record({counting_program()}, cut), "\"HELLO\": the signal breaks off at byte 30"},
        {"silence", wav_file(1, 22050, 8, Bytes(22050, 128)), "no leader found"},
    };
    for (const Case& c : cases) {
        put("bad.wav", c.wav);
        EXPECT_EQ(1, run({"--convert", "bad.wav", "bad.vz"})) << c.what;
        const std::string convert_line = std::string(c.problem[0] == '"' ? "tallix: bad.wav: " : "tallix: bad.wav: nothing converted: ") + c.problem + "\n";
        EXPECT_EQ(convert_line, err) << c.what;
        EXPECT_FALSE(fs::exists(dir / "bad.vz")) << c.what;

        EXPECT_EQ(1, run({"--headless", "--frames", "100", "--load", "bad.wav"})) << c.what;
        EXPECT_EQ(std::string("tallix: bad.wav: nothing loaded: ") + c.problem + "\n", err) << c.what;
    }
}

// A data chunk that claims far more sound than the file holds (a recording
// cut short by a full disk or a crash) plays what is there, with one line
// saying so.
TEST_F(TapeRunnerTest, RecordingShorterThanItsHeaderSaysPlaysWhatIsThere)
{
    Bytes wav = record({counting_program()}, Recording{});
    for (int i = 40; i < 44; ++i) wav[i] = 0xFF;
    put("cut.wav", wav);
    ASSERT_EQ(0, load_list_run("cut.wav")) << err;
    EXPECT_TRUE(listed_and_ran(out)) << out;
    EXPECT_EQ("tallix: cut.wav: the WAV header claims 4294967295 bytes of sound but the file ends before them; "
              "playing what is there\n",
              err);
}

// What the machine sends to the cassette while BASIC saves, recorded by the
// runner's --record-tape, is a tape a machine loads: --load plays it to the
// same program, which lists and runs, and --convert decodes it to the very
// file the save wrote; on the built-in BASIC at both speeds. The file is the
// converter's kind of recording: 8-bit mono at 44,100 samples a second.
TEST_F(TapeRunnerTest, CsaveRecordedByTheRunnerLoadsBackOnBothRoms)
{
    for (const char* speed : {"machine", "fast"}) {
        fs::remove(dir / "HELLO.VZ");
        ASSERT_EQ(0, run({"--headless", "--basic-speed", speed, "--frames", "100", "--type",
                          "10 FOR I=1 TO 3\\n20 PRINT I*7\\n30 NEXT\\n", "--record-tape", "tape.wav", "--type",
                          "CSAVE\"HELLO\"\\n", "--frames", "200", "--stop-tape-recording", "--frames", "10"}))
            << speed << ": " << err;
        EXPECT_EQ("tallix: SAVED HELLO.VZ in " + fs::canonical(dir).string() + "\n", err) << speed;
        ASSERT_EQ(vz_bytes(counting_program()), get("HELLO.VZ")) << speed << ": the save wrote the typed program";
        const Bytes wav = get("tape.wav");
        ASSERT_GT(wav.size(), 44u) << speed;
        const Bytes format = wav_file(1, 44100, 8, {});
        EXPECT_EQ(Bytes(format.begin() + 8, format.begin() + 36), Bytes(wav.begin() + 8, wav.begin() + 36)) << speed;

        ASSERT_EQ(0, run({"--convert", "tape.wav", "out.vz", "--force"})) << speed << ": " << err;
        EXPECT_EQ(get("HELLO.VZ"), get("out.vz")) << speed;
        EXPECT_EQ("out.vz: BASIC program \"HELLO\" 7AE9-7B09 (32 bytes)\n", out) << speed;

        ASSERT_EQ(0, run({"--headless", "--basic-speed", speed, "--frames", "100", "--load", "tape.wav", "--type",
                          "LIST\\nRUN\\n", "--screen-text", "-"}))
            << speed << ": " << err;
        EXPECT_TRUE(listed_and_ran(out)) << speed << ":\n" << out;
        EXPECT_EQ("", err) << speed;
    }
}

// A recording is written when the next --record-tape starts one, at
// --stop-tape-recording, or at the end of the run, replacing a file of its
// name; one the machine sent nothing to is written all the same, with a line
// saying it is silent. A recording that cannot be written says so and
// fails the run; one not named .wav is refused before anything runs.
TEST_F(TapeRunnerTest, RecordTapeStepsWriteTheirFiles)
{
    put("b.wav", {'o', 'l', 'd'});
    ASSERT_EQ(0, run({"--headless", "--record-tape", "a.wav", "--frames", "10", "--record-tape", "b.wav", "--frames",
                      "20", "--stop-tape-recording", "--stop-tape-recording", "--record-tape", "c.WAV", "--frames",
                      "5"}))
        << err;
    EXPECT_EQ("tallix: a.wav: nothing was sent to the cassette while it recorded (0.2 s of silence)\n"
              "tallix: b.wav: nothing was sent to the cassette while it recorded (0.4 s of silence)\n"
              "tallix: c.WAV: nothing was sent to the cassette while it recorded (0.1 s of silence)\n",
              err);
    for (const auto& [name, frames] : {std::pair{"a.wav", 10}, std::pair{"b.wav", 20}, std::pair{"c.WAV", 5}}) {
        const Bytes wav = get(name);
        ASSERT_GT(wav.size(), 44u) << name;
        // Silence is the middle of the 8-bit range; the frames' cycles give
        // the length (a frame's last instruction may run a little over).
        const size_t samples = wav.size() - 44 - (wav.size() & 1);
        const size_t want = static_cast<size_t>(frames) * 70980 * 44100 / 3549000;
        EXPECT_GE(samples, want) << name;
        EXPECT_LE(samples, want + 2) << name;
        EXPECT_EQ(std::count(wav.begin() + 44, wav.begin() + 44 + static_cast<long>(samples), 128),
                  static_cast<long>(samples))
            << name;
    }

    EXPECT_EQ(1, run({"--headless", "--record-tape", "missing/t.wav", "--frames", "2", "--screen-text",
                      "screen.txt"}));
    EXPECT_EQ(0u, err.rfind("tallix: cannot write missing/t.wav: ", 0)) << err;
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    EXPECT_TRUE(fs::exists(dir / "screen.txt")) << "the steps after it ran";

    EXPECT_EQ(2, run({"--headless", "--record-tape", "t.mp3", "--frames", "2"}));
    EXPECT_EQ("tallix: --record-tape writes a WAV recording: name it FILE.wav, not 't.mp3'\n", err);
    EXPECT_FALSE(fs::exists(dir / "t.mp3"));
}

// Mistakes on the --convert command line are refused with one line.
TEST_F(TapeRunnerTest, ConvertRefusesBadCommandLines)
{
    put("in.vz", vz_bytes(counting_program()));
    put("in.wav", record({counting_program()}, Recording{}));
    // A picture is neither a program nor a recording, whatever the output's name.
    put("pic.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 1, 0, 0, 0, 1, 0,
                    8, 6, 0, 0, 0});
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--convert", "pic.png", "out.vz"}, "pic.png: not converted: neither a .VZ program file nor a sound recording (WAV, FLAC, Ogg or MP3)"},
        {{"--convert", "pic.png", "out.wav"}, "pic.png: not converted: neither a .VZ program file nor a sound recording (WAV, FLAC, Ogg or MP3)"},
        {{"--convert", "in.vz"}, "needs an input and an output file"},
        {{"--convert", "in.vz", "out.vz"}, "name the output FILE.wav"},
        {{"--convert", "in.wav", "out.wav"}, "name the output FILE.vz"},
        {{"--convert", "in.vz", "out.wav", "--rate", "7999"}, "from 8000 to 96000, not '7999'"},
        {{"--convert", "in.vz", "out.wav", "--rate", "fast"}, "not 'fast'"},
        {{"--convert", "in.wav", "out.vz", "--rate", "8000"}, "--rate is for writing a recording"},
        {{"--convert", "in.vz", "out.wav", "--name", "X"}, "--name picks a program from a recording"},
        {{"--convert", "missing.vz", "out.wav"}, "missing.vz: cannot open it"},
        {{"--convert", "in.vz", "out.wav", "--loud"}, "unknown option --loud"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(2, run(c.args)) << c.message;
        EXPECT_EQ(0u, err.rfind("tallix: ", 0)) << err;
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
        EXPECT_FALSE(fs::exists(dir / "out.wav"));
        EXPECT_FALSE(fs::exists(dir / "out.vz"));
    }
}

} // namespace

#endif
