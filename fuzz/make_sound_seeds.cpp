// Writes the tape recording target's seeds in the formats other than WAV:
// the short tape of make_seeds.py's seed-tape-8bit, read with libsndfile and
// written again as FLAC, Ogg Vorbis and MP3 (tests/fuzz-corpus/wav/
// seed-tape-flac, -ogg, -mp3). Run after make_seeds.py, from the project's
// root:
//   g++ -std=c++20 fuzz/make_sound_seeds.cpp -o /tmp/make_sound_seeds $(pkg-config --cflags --libs sndfile)
//   /tmp/make_sound_seeds tests/fuzz-corpus/wav
#include <sndfile.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sound_seeds CORPUS-FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    SF_INFO in_info{};
    SNDFILE* in = sf_open((folder + "/seed-tape-8bit").c_str(), SFM_READ, &in_info);
    if (!in) {
        std::fprintf(stderr, "cannot read seed-tape-8bit: %s\n", sf_strerror(nullptr));
        return 1;
    }
    std::vector<short> samples(static_cast<size_t>(in_info.frames) * static_cast<size_t>(in_info.channels));
    sf_readf_short(in, samples.data(), in_info.frames);
    sf_close(in);
    const struct {
        const char* name;
        int format;
    } outputs[] = {
        {"seed-tape-flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"seed-tape-ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"seed-tape-mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const auto& o : outputs) {
        SF_INFO info{};
        info.samplerate = in_info.samplerate;
        info.channels = in_info.channels;
        info.format = o.format;
        SNDFILE* out = sf_open((folder + "/" + o.name).c_str(), SFM_WRITE, &info);
        if (!out) {
            std::fprintf(stderr, "cannot write %s: %s\n", o.name, sf_strerror(nullptr));
            return 1;
        }
        sf_writef_short(out, samples.data(), in_info.frames);
        sf_close(out);
    }
    return 0;
}
