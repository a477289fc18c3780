// The window program driven from outside, for its tests and benchmarks: an
// X server (Xvfb) started here, the built tallix run in it as a child
// process, driven with xdotool and xclip and watched through the status file
// it writes when TALLIX_STATUS_FILE is set (the text screen and the frame
// loop's state). Every wait polls for a condition with a generous limit, so a
// slow or loaded machine only makes a run slower. The includer defines
// TALLIX_PROGRAM (the program) and LSAN_SUPPRESSIONS (the leak checker's
// suppressions for X and SDL).
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline constexpr long long frame_cycles = 70980; // one frame of the machine
// Limits for conditions that normally take well under a second; they only
// matter when something is broken or the machine is badly overloaded.
inline constexpr auto patience = 90s;

// Where the harness reports what went wrong while it drove the program (a
// key the machine never saw); the tests make it a failure.
inline std::function<void(const std::string&)> harness_failure = [](const std::string& what) {
    std::fprintf(stderr, "window harness: %s\n", what.c_str());
};

inline bool on_path(const std::string& program)
{
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// Runs a shell command with a time limit; returns its output (standard error
// too unless `quiet`), `rc` its status.
inline std::string run(const std::string& command, int* rc = nullptr, bool quiet = false)
{
    const std::string full = "timeout 30 " + command + (quiet ? " 2>/dev/null" : " 2>&1");
    std::FILE* p = popen(full.c_str(), "r");
    if (!p) {
        if (rc) *rc = -1;
        return {};
    }
    std::string out;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    if (rc) *rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

inline std::string trim(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

// --- the X server ----------------------------------------------------------

class XServer {
public:
    // Starts Xvfb on a free display with a screen of `size` (width x height
    // x depth); empty `why` when it is up.
    void start(const std::string& size = "1280x1024x24")
    {
        if (!on_path("Xvfb") || !on_path("xdotool")) {
            why_ = "Xvfb or xdotool is not installed (scripts/setup.sh installs them)";
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            why_ = "no pipe";
            return;
        }
        Child::Launch s;
        // Key auto-repeat off in effect (a minute's delay): a held key must
        // stay one key-down, whatever the load on the machine.
        s.argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size,
                  "-nolisten", "tcp", "-ardelay", "60000", "-arinterval", "60000"};
        s.keep_fd = fds[1];
        s.err = fs::temp_directory_path() / ("tallix-xvfb-" + std::to_string(getpid()) + ".log");
        server_ = std::make_unique<Child>(s);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto end = Clock::now() + 60s;
        while (Clock::now() < end && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 200) > 0) {
                char c[16];
                const ssize_t n = read(fds[0], c, sizeof c);
                if (n <= 0) break;
                number.append(c, static_cast<size_t>(n));
            }
        }
        close(fds[0]);
        number = trim(number);
        if (number.empty()) {
            why_ = "Xvfb did not start: " + read_text(s.err);
            server_.reset();
            return;
        }
        display_ = ":" + number;
        why_.clear();
        setenv("DISPLAY", display_.c_str(), 1);
    }
    void stop()
    {
        if (server_) server_->stop(30s);
        server_.reset();
    }
    const std::string& why() const { return why_; }
    const std::string& display() const { return display_; }

private:
    std::unique_ptr<Child> server_;
    std::string why_ = "not started";
    std::string display_;
};

// --- the program under test -----------------------------------------------

struct Status {
    std::vector<std::string> screen; // 16 lines, trailing blanks removed
    std::map<std::string, std::string> fields;

    bool valid() const { return screen.size() == 16 && fields.count("keys"); }
    long long num(const std::string& k) const
    {
        auto it = fields.find(k);
        return it == fields.end() ? -1 : std::atoll(it->second.c_str());
    }
    std::string str(const std::string& k) const
    {
        auto it = fields.find(k);
        return it == fields.end() ? std::string() : it->second;
    }
    bool keys_up() const { return str("keys") == "00 00 00 00 00 00 00 00 00 00"; }
    std::string dump() const
    {
        std::string s;
        for (const auto& l : screen) s += "|" + l + "\n";
        for (const auto& [k, v] : fields) s += k + " " + v + "\n";
        return s;
    }
};

inline Status parse_status(const std::string& text)
{
    Status st;
    std::stringstream in(text);
    std::string line;
    for (int i = 0; i < 16 && std::getline(in, line); ++i) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        st.screen.push_back(line);
    }
    while (std::getline(in, line)) {
        const size_t sp = line.find(' ');
        if (sp == std::string::npos) continue;
        st.fields[line.substr(0, sp)] = line.substr(sp + 1);
    }
    return st;
}

// Whether the program keeps its settings file. Every test gets folders of its
// own for its configuration and state (XDG_CONFIG_HOME, XDG_STATE_HOME and
// HOME in the test's folder), and by default --no-settings, so that no test
// depends on what another left there; the settings' own tests keep them,
// and give a folder of their own that outlives a run to see them kept.
enum class SettingsFile { ignored, kept };

class Tallix {
public:
    Tallix(const std::string& name, std::vector<std::string> args = {},
           std::vector<std::pair<std::string, std::string>> env = {},
           SettingsFile settings = SettingsFile::ignored)
        : dir_(fresh_dir(name))
    {
        Child::Launch s;
        s.argv = {TALLIX_PROGRAM};
        if (settings == SettingsFile::ignored) s.argv.push_back("--no-settings");
        s.argv.insert(s.argv.end(), args.begin(), args.end());
        s.env = sanitizer_env();
        for (auto& e : private_home_env(dir_)) s.env.push_back(e);
        s.env.emplace_back("TALLIX_STATUS_FILE", (dir_ / "status").string());
        s.env.emplace_back("SDL_AUDIODRIVER", "dummy");
        // SDL's software renderer drawing straight into the X window: in Xvfb
        // any GL path is Mesa's CPU emulation, slow and, under the leak
        // checker, reported for blocks it keeps after it has been unloaded.
        s.env.emplace_back("SDL_RENDER_DRIVER", "software");
        s.env.emplace_back("SDL_FRAMEBUFFER_ACCELERATION", "0");
        // A test may name other folders for its state or settings (the
        // variables given last win).
        for (auto& e : env) s.env.push_back(e);
        s.cwd = dir_;
        s.out = dir_ / "stdout";
        s.err = dir_ / "stderr";
        child_ = std::make_unique<Child>(s);
    }
    ~Tallix()
    {
        child_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    const fs::path& dir() const { return dir_; }
    Child& child() { return *child_; }
    std::string err() const { return read_text(dir_ / "stderr"); }

    Status status() const { return parse_status(read_text(dir_ / "status")); }

    // Polls the status file until `ok` holds; false (with the last status in
    // `last`) when the program ended or the limit passed.
    bool wait_for(const std::function<bool(const Status&)>& ok, Status* last = nullptr,
                  std::chrono::seconds limit = patience)
    {
        const auto end = Clock::now() + limit;
        Status st;
        for (;;) {
            st = status();
            if (st.valid() && ok(st)) break;
            if (!child_->running() || Clock::now() > end) {
                if (last) *last = st;
                return false;
            }
            std::this_thread::sleep_for(30ms);
        }
        if (last) *last = st;
        return true;
    }

    // Waits until `n` more frames have passed.
    bool wait_frames(long long n)
    {
        Status st;
        if (!wait_for([](const Status&) { return true; }, &st)) return false;
        const long long target = st.num("frames") + n;
        return wait_for([&](const Status& s) { return s.num("frames") >= target; });
    }

    // The window, found by the program's process id, and given the keyboard.
    bool find_window()
    {
        const auto end = Clock::now() + patience;
        while (Clock::now() < end && child_->running()) {
            const std::string out = trim(run("xdotool search --pid " + std::to_string(child_->pid())));
            if (!out.empty() && out.find_first_not_of("0123456789\n") == std::string::npos) {
                window_ = out.substr(0, out.find('\n'));
                int rc = 0;
                run("xdotool windowfocus --sync " + window_, &rc);
                if (rc == 0) return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    const std::string& window() const { return window_; }

    bool booted()
    {
        return wait_for([](const Status& s) { return s.screen[2] == "READY"; }) && find_window();
    }

    // Types keys as the machine's keyboard scan must see them, whatever the
    // load on the host. The ROM takes a key seen in two frame scans in a row
    // and repeats one held for 26; but a busy host can hold back a key-up for
    // longer than that, and a program that fell behind its schedule runs
    // frames back to back. So the machine is paused around every key: the
    // key goes down while it stands still, and one xdotool call resumes it,
    // waits 0.15 s, pauses it again and lets the key up. Resuming starts the
    // frame schedule afresh, so no backlog of frames runs meanwhile, and the
    // machine's clock in the status file tells exactly how many frames ran
    // with the key down: a key seen too briefly is pressed again.
    // A last key that sets the machine going faster than its time (the
    // RETURN of a CLOAD whose tape starts at once) is `last_hurries`: the
    // frames counted with it down include fast-forwarded ones, which the
    // machine, busy loading, never scans for keys.
    bool type(const std::vector<std::string>& keys, bool last_hurries = false)
    {
        Status st;
        if (!command("F11", &st) || st.num("paused") != 1) return false;
        for (size_t i = 0; i < keys.size(); ++i)
            if (!press_while_paused(keys[i], last_hurries && i + 1 == keys.size())) return false;
        return command("F11", &st) && st.num("paused") == 0;
    }
    bool hold_key(const std::string& key) { return type({key}); }

    // With the machine paused: resumes it, waits `seconds`, pauses it again,
    // with `before` and `after` around the pause and resume (xdotool steps).
    // Returns the machine frames run meanwhile, or -1 when the program did
    // not get that far.
    long long run_paused_machine(const std::string& before, double seconds, const std::string& after)
    {
        Status from, to;
        if (!wait_for([](const Status& s) { return s.num("paused") == 1; }, &from)) return -1;
        run("xdotool " + before + " key F11 sleep " + std::to_string(seconds) + " key F11 " + after);
        const long long commands = from.num("commands") + 2;
        if (!wait_for(
                [&](const Status& s) { return s.num("commands") >= commands && s.num("paused") == 1 && s.keys_up(); },
                &to))
            return -1;
        return (to.num("ticks") - from.num("ticks")) / frame_cycles;
    }

    bool press_while_paused(const std::string& key, bool hurries = false)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const long long scans = run_paused_machine("keydown " + key, 0.15, "keyup " + key);
            if (scans < 0) return false;
            // Then at least one scan of the empty keyboard, so that the same
            // key can follow and a key seen only once is forgotten.
            long long empty = 0;
            while (empty < 1) {
                const long long n = run_paused_machine("", 0.05, "");
                if (n < 0) return false;
                empty += n;
            }
            if (scans >= 26 && !hurries) {
                harness_failure(key + " was held for " + std::to_string(scans) + " frames: the machine repeated it");
                return false;
            }
            if (scans >= 2) return true;
        }
        harness_failure(key + " never reached two frame scans");
        return false;
    }

    // Presses a command key (with its modifiers, as "ctrl+F12") and waits
    // until the program has handled it; `done` is the status written then.
    bool command(const std::string& keys, Status* done = nullptr)
    {
        Status now;
        if (!wait_for([](const Status&) { return true; }, &now)) return false;
        const long long before = now.num("commands");
        run("xdotool key " + keys);
        return wait_for([&](const Status& s) { return s.num("commands") > before; }, done);
    }

    // Puts `text` on the clipboard (xclip serves it until `server` ends) and
    // right-clicks into the window to paste it.
    bool paste(const std::string& text, std::unique_ptr<Child>& server)
    {
        int fds[2];
        if (pipe(fds) != 0) return false;
        Child::Launch s;
        s.argv = {"xclip", "-selection", "clipboard", "-quiet"};
        s.stdin_fd = fds[0];
        server = std::make_unique<Child>(s);
        close(fds[0]);
        const bool written = write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fds[1]);
        if (!written) return false;
        const auto end = Clock::now() + patience;
        while (run("xclip -selection clipboard -o", nullptr, true) != text) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(50ms);
        }
        run("xdotool mousemove --window " + window_ + " 100 100 click 3");
        return true;
    }

    std::pair<int, int> geometry() const
    {
        const std::map<std::string, int> g = window_geometry();
        return {g.count("WIDTH") ? g.at("WIDTH") : -1, g.count("HEIGHT") ? g.at("HEIGHT") : -1};
    }
    // The window's top left corner on the screen.
    std::pair<int, int> position() const
    {
        const std::map<std::string, int> g = window_geometry();
        return {g.count("X") ? g.at("X") : -1, g.count("Y") ? g.at("Y") : -1};
    }
    std::map<std::string, int> window_geometry() const
    {
        const std::string out = run("xdotool getwindowgeometry --shell " + window_);
        std::map<std::string, int> g;
        std::stringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos) g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        }
        return g;
    }

private:
    fs::path dir_;
    std::unique_ptr<Child> child_;
    std::string window_;
};

// Keys for xdotool, one machine key each.
inline std::vector<std::string> keys_for(const std::string& text)
{
    std::vector<std::string> keys;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') keys.push_back(std::string(1, static_cast<char>(c - 'A' + 'a')));
        else if (c >= '0' && c <= '9') keys.push_back(std::string(1, c));
        else if (c == ' ') keys.push_back("space");
        else if (c == '-') keys.push_back("minus");
        else if (c == '\n') keys.push_back("Return");
        else harness_failure(std::string("no key for ") + c);
    }
    return keys;
}

// A ROM of our own that toggles the speaker forever, `cycles` apart:
//   di ; ld a,01h
//   loop: ld (6800h),a   13    the latch: speaker bits 0 and 5
//         xor 21h        7     01h <-> 20h, an edge every time
//         ld b,134       7
//   wait: djnz wait      13 * 133 + 8
//         jp loop        10    1774 cycles a half period
inline std::vector<uint8_t> speaker_rom()
{
    std::vector<uint8_t> rom(16384, 0x76);
    const uint8_t code[] = {0xF3, 0x3E, 0x01, 0x32, 0x00, 0x68, 0xEE, 0x21,
                            0x06, 0x86, 0x10, 0xFE, 0xC3, 0x03, 0x00};
    std::copy(std::begin(code), std::end(code), rom.begin());
    return rom;
}
inline constexpr uint64_t speaker_rom_half_period = 13 + 7 + 7 + 13 * 133 + 8 + 10;
static_assert(speaker_rom_half_period == 1774);

// A BASIC program file: 10 PRINT "HI THERE" : 20 GOTO 10, named HELLO.
inline std::vector<uint8_t> hello_program()
{
    static const uint8_t file[] = {
        'V', 'Z', 'F', '0',                                   // magic
        'H', 'E', 'L', 'L', 'O', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // name, 17 bytes
        0xF0, 0xE9, 0x7A,                                     // BASIC, loaded at 7AE9h
        0xFA, 0x7A, 0x0A, 0x00, 0xB2, 0x20, 0x22, 0x48, 0x49, 0x20, // 10 PRINT "HI THERE"
        0x54, 0x48, 0x45, 0x52, 0x45, 0x22, 0x00,
        0x03, 0x7B, 0x14, 0x00, 0x8D, 0x20, 0x31, 0x30, 0x00,       // 20 GOTO 10
        0x00, 0x00};
    static_assert(sizeof file == 24 + 28);
    return std::vector<uint8_t>(std::begin(file), std::end(file));
}

// Busy from the first cycle, and showing a different picture every frame:
//   di ; ld hl,7000h ; loop: inc (hl) ; jr loop
inline std::vector<uint8_t> busy_screen_rom()
{
    std::vector<uint8_t> rom(16384, 0x76);
    const uint8_t code[] = {0xF3, 0x21, 0x00, 0x70, 0x34, 0x18, 0xFD};
    std::copy(std::begin(code), std::end(code), rom.begin());
    return rom;
}

inline double cpu_seconds(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    const std::string s((std::istreambuf_iterator<char>(f)), {});
    std::stringstream in(s.substr(s.rfind(')') + 2)); // fields from the third on
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// A BASIC program of 16 KB, named BIG: line 1 jumps to line 9999, past 64
// REM lines of 250 characters each, and line 9999 prints LOADED. RUN walks
// every line of the program to get there. `end` receives the address after
// the program (the title shows it once the tape has played).
inline std::vector<uint8_t> big_program(unsigned& end)
{
    constexpr unsigned start = 0x7AE9;
    std::vector<std::vector<uint8_t>> lines; // number, then the line's tokens
    const auto line = [&lines](unsigned number, const std::string& text) {
        std::vector<uint8_t> l = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8)};
        l.insert(l.end(), text.begin(), text.end());
        lines.push_back(l);
    };
    line(1, "\x8D 9999"); // GOTO
    for (unsigned n = 2; n < 66; ++n) {
        std::string rem = "\x93LINE " + std::to_string(n) + " ";
        for (unsigned i = 0; i < 240; ++i) rem += static_cast<char>('A' + (i * 7 + n) % 26);
        line(n, rem);
    }
    line(9999, "\xB2 \"LOADED\""); // PRINT
    std::vector<uint8_t> body;
    for (const auto& l : lines) {
        const unsigned next = start + static_cast<unsigned>(body.size() + 2 + l.size() + 1);
        body.push_back(static_cast<uint8_t>(next));
        body.push_back(static_cast<uint8_t>(next >> 8));
        body.insert(body.end(), l.begin(), l.end());
        body.push_back(0);
    }
    body.push_back(0);
    body.push_back(0);
    end = start + static_cast<unsigned>(body.size());
    // Magic, the name in 17 bytes, BASIC, the start address; then the body.
    std::vector<uint8_t> file(24 + body.size(), 0);
    const char head[] = "VZF0BIG";
    std::copy(head, head + 7, file.begin());
    file[21] = 0xF0;
    file[22] = static_cast<uint8_t>(start);
    file[23] = static_cast<uint8_t>(start >> 8);
    std::copy(body.begin(), body.end(), file.begin() + 24);
    return file;
}
