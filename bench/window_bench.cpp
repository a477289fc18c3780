// The window program's share of the host: how much of one core it takes at
// the machine's normal speed (idle at READY, and with a picture that changes
// every frame), and how long it takes to end after the window manager's
// close request (what Alt+F4 sends) or SIGTERM, at READY and during a
// --turbo load, whose frames are the longest; and how many characters a
// second a long pasted listing is typed at, with and without --turbo. Runs
// the built tallix in an X
// server (Xvfb) of its own, as the window tests do, and prints figures.
// The renderer is SDL's software one putting its pixels straight into the X
// window: in Xvfb every GL path is GL emulated on the CPU, which would
// measure that emulation rather than this program.
#include "window_harness.h"
#include "x11_helpers.h"

namespace {

bool cpu_use()
{
    const fs::path dir = fresh_dir("cpu-bench");
    write_bytes(dir / "busy.rom", busy_screen_rom());
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"idle at READY", {}},
        {"picture changing every frame", {"--rom", (dir / "busy.rom").string()}},
    };
    bool ok = true;
    for (const Case& c : cases) {
        Tallix t("cpu", c.args);
        if (!t.wait_frames(100)) {
            std::printf("CPU use at 1x, %s: the program did not run\n%s", c.what, t.err().c_str());
            ok = false;
            continue;
        }
        const double c0 = cpu_seconds(t.child().pid());
        const auto w0 = Clock::now();
        const long long f0 = t.status().num("frames");
        t.wait_frames(250);
        const double c1 = cpu_seconds(t.child().pid());
        const double wall = std::chrono::duration<double>(Clock::now() - w0).count();
        const long long frames = t.status().num("frames") - f0;
        std::printf("CPU use at 1x, %s: %.1f%% of one core (%.2f s CPU in %.2f s, %.1f frames/s, renderer %s)\n",
                    c.what, 100.0 * (c1 - c0) / wall, c1 - c0, wall, double(frames) / wall,
                    t.status().str("renderer").c_str());
        ok = t.child().stop() == 0 && ok;
    }
    fs::remove_all(dir);
    return ok;
}

bool close_times()
{
    const fs::path dir = fresh_dir("close-bench");
    unsigned end = 0;
    write_bytes(dir / "BIG.VZ", big_program(end));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool by_signal;
    };
    const Case cases[] = {
        {"close request at READY", {}, false},
        {"SIGTERM at READY", {}, true},
        {"close request during a turbo load", {"--turbo", (dir / "BIG.VZ").string()}, false},
        {"SIGTERM during a turbo load", {"--turbo", (dir / "BIG.VZ").string()}, true},
    };
    bool ok = true;
    for (const Case& c : cases) {
        Tallix t("close", c.args);
        const bool ready = c.args.empty() ? t.booted()
                                          : t.wait_for([](const Status& s) { return s.num("tape") == 1; }) &&
                                                t.find_window();
        if (!ready) {
            std::printf("%s: the program did not get that far\n%s", c.what, t.err().c_str());
            ok = false;
            continue;
        }
        const auto from = Clock::now();
        std::string why;
        if (c.by_signal) kill(t.child().pid(), SIGTERM);
        else if (!close_window(t.window(), why)) std::printf("%s: %s\n", c.what, why.c_str());
        const int status = t.child().wait(60s);
        const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
        std::printf("%s: the program ended %.3f s after it was asked (status %d)\n", c.what, seconds, status);
        ok = status == 0 && ok;
    }
    fs::remove_all(dir);
    return ok;
}

// A listing of `lines` numbered lines of the kind people paste, 25 to 30
// characters each.
std::string listing(int lines)
{
    std::string text;
    for (int i = 1; i <= lines; ++i) {
        const std::string n = std::to_string(10 * i);
        text += n + " PRINT\"LINE " + n + "\":A=A+" + std::to_string(i % 7) + "\n";
    }
    return text;
}

bool paste_speed()
{
    if (!on_path("xclip")) {
        std::printf("paste: skipped, xclip is not installed\n");
        return true;
    }
    const std::string text = listing(300);
    const std::vector<std::string> none, turbo{"--turbo"};
    bool ok = true;
    for (const std::vector<std::string>* args : {&none, &turbo}) {
        Tallix t("paste", *args);
        if (!t.booted()) {
            std::printf("paste: the program did not start\n%s", t.err().c_str());
            ok = false;
            continue;
        }
        std::unique_ptr<Child> clipboard;
        Status from, to;
        if (!t.paste(text, clipboard) || !t.wait_for([](const Status& s) { return s.num("typing") == 1; }, &from)) {
            std::printf("paste: the paste did not start\n");
            ok = false;
            continue;
        }
        const auto start = Clock::now();
        // Limits far past the slowest paste ever seen: ten minutes.
        const bool typed = t.wait_for([](const Status& s) { return s.num("typing") == 0; }, &to, 600s);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double slices = double(to.num("ticks") - from.num("ticks")) / double(frame_cycles);
        // The listing's last line, as the editor echoed it, is the sign that
        // the paste went in to its end.
        const std::string last = "3000 PRINT\"LINE 3000\":A=A+6";
        const bool shown = std::find(to.screen.begin(), to.screen.end(), last) != to.screen.end();
        if (!shown) std::printf("paste: the listing's last line is not on the screen\n%s", to.dump().c_str());
        std::printf("paste of a %d-line listing (%zu characters)%s: %s %.1f s, %.0f characters a second, "
                    "%.1f machine frames per host frame\n",
                    300, text.size(), args->empty() ? "" : " with --turbo", typed ? "typed in" : "not typed after",
                    seconds, double(text.size()) / seconds, slices / double(to.num("frames") - from.num("frames")));
        ok = typed && shown && t.child().stop() == 0 && ok;
    }
    return ok;
}

} // namespace

int main()
{
    XServer xserver;
    xserver.start();
    if (!xserver.why().empty()) {
        std::printf("window benchmark skipped: %s\n", xserver.why().c_str());
        return 0;
    }
    const bool ok = paste_speed() && cpu_use() && close_times();
    xserver.stop();
    return ok ? 0 : 1;
}
