// Speaker benchmark: headless frames per second of the machine playing a
// square wave of 10,954 Hz (an edge every 162 cycles, 438 a frame), with no
// pacing, once without sound and once making the sound and taking its samples
// after every frame. Frames are run two ways: as machine_bench and the window
// program run them (vz_run_frame, then a full redraw),
// and as the headless runner does (no redraw), where the sound's share is
// largest. The sound's cost is the difference; the aim is under 5%. Time is the process's processor time; short passes alternate, and
// the figures are the medians of the passes and of the ratio within each pair,
// so that a busy host, whose load comes and goes, disturbs them as little as
// it can.
//   sound_bench [frames a pass] [pairs of passes]
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <algorithm>
#include <cstring>
#include <ctime>

#include "display.h"
#include "host.h"
#include "speaker.h"
#include "vz_machine.h"

namespace {

// di ; ld a,01h
// loop: ld (6800h),a ; xor 21h ; ld b,10 ; wait: djnz wait ; jp loop
// 13 + 7 + 7 + 125 + 10 = 162 cycles a half period.
constexpr uint8_t tone_program[] = {0xF3, 0x3E, 0x01, 0x32, 0x00, 0x68, 0xEE, 0x21,
                                    0x06, 0x0A, 0x10, 0xFE, 0xC3, 0x03, 0x00};

uint8_t rom[vz_rom_size];
int16_t samples[4096];
long checksum;

uint8_t pixels[vz_frame_bytes];
VzMachine machine;
VzSilentHost host;

double frames_per_second(long frames, bool sound, bool redraw)
{
    VzConfig config;
    config.rom = rom;
    vz_power_on(machine, config);
    if (sound) speaker_start(machine.clock.ticks);
    const std::clock_t start = std::clock();
    for (long i = 0; i < frames; ++i) {
        vz_run_frame(machine, host);
        if (sound)
            while (const size_t n = speaker_render(machine.clock.ticks, samples, 4096, 4)) checksum += samples[n / 2];
        if (redraw) emu_drawscreen(machine.board, pixels);
    }
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    speaker_stop();
    return static_cast<double>(frames) / seconds;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const long frames = argc > 1 ? std::atol(argv[1]) : 1000;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 101;
    if (frames <= 0 || pairs <= 0) {
        std::fprintf(stderr, "usage: sound_bench [frames a pass] [pairs of passes]\n");
        return 2;
    }
    std::memset(rom, 0x76, sizeof rom);
    std::memcpy(rom, tone_program, sizeof tone_program);

    for (const bool redraw : {true, false}) {
        std::vector<double> silent, sounding, ratio;
        for (int p = 0; p < pairs; ++p) {
            const double a = frames_per_second(frames, false, redraw);
            const double b = frames_per_second(frames, true, redraw);
            silent.push_back(a);
            sounding.push_back(b);
            ratio.push_back(b / a);
        }
        std::printf("speaker, 10,954 Hz square, %s: %.0f frames/s without sound, %.0f with sound "
                    "(medians of %d pairs of %ld-frame passes): the sound costs %.1f%%\n",
                    redraw ? "frames with a redraw" : "runner frames (no redraw)", median(silent), median(sounding),
                    pairs, frames, 100 * (1 - median(ratio)));
    }
    std::printf("checksum %ld\n", checksum + pixels[12345]);
    return 0;
}
