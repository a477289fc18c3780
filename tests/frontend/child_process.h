// The built program run from the window's tests: a child process started
// with its arguments, environment, folder and output files, stopped and
// reaped when it goes out of scope; a fresh folder of a test's own; files
// read and written whole; and the sanitizers' settings for the child.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

inline std::string read_text(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void write_bytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A child process we started; stopped and reaped when it goes out of scope.
class Child {
public:
    struct Launch {
        std::vector<std::string> argv;
        std::vector<std::pair<std::string, std::string>> env; // set on top of ours
        std::filesystem::path cwd;
        std::filesystem::path out = "/dev/null", err = "/dev/null";
        int stdin_fd = -1;  // default /dev/null
        int keep_fd = -1;   // a descriptor the child keeps open
    };

    explicit Child(const Launch& s)
    {
        pid_ = fork();
        if (pid_ != 0) return;
        if (!s.cwd.empty() && chdir(s.cwd.c_str()) != 0) _exit(126);
        const int in = s.stdin_fd >= 0 ? s.stdin_fd : open("/dev/null", O_RDONLY);
        const int out = open(s.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(s.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != s.keep_fd) close(fd);
        for (const auto& [k, v] : s.env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : s.argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (pid_ > 0 && status_ == unknown) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }
    bool running()
    {
        poll_exit();
        return pid_ > 0 && status_ == unknown;
    }

    // Waits for the process to end; kills it when it takes longer than
    // `limit`. Returns its exit status, or 128 + the signal that ended it.
    int wait(std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (running()) {
            kill(pid_, SIGKILL);
            int st = 0;
            waitpid(pid_, &st, 0);
            status_ = 128 + SIGKILL;
        }
        return status_;
    }

    int stop(std::chrono::seconds limit = std::chrono::seconds(60))
    {
        if (running()) kill(pid_, SIGTERM);
        return wait(limit);
    }

private:
    static constexpr int unknown = -1000;
    void poll_exit()
    {
        if (pid_ <= 0 || status_ != unknown) return;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_)
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    pid_t pid_ = -1;
    int status_ = unknown;
};

inline std::filesystem::path fresh_dir(const std::string& name)
{
    const std::filesystem::path d = std::filesystem::temp_directory_path() /
                       ("tallix-window-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

// A home of the program's own under `dir`: its configuration and state
// folders (and HOME, where they would be by default) there, so a test never
// reads or writes the user's own settings.
inline std::vector<std::pair<std::string, std::string>> private_home_env(const std::filesystem::path& dir)
{
    std::vector<std::pair<std::string, std::string>> env;
    for (const char* name : {"config", "state", "home"}) {
        std::error_code ec;
        std::filesystem::create_directories(dir / name, ec);
    }
    env.emplace_back("XDG_CONFIG_HOME", (dir / "config").string());
    env.emplace_back("XDG_STATE_HOME", (dir / "state").string());
    env.emplace_back("HOME", (dir / "home").string());
    return env;
}

// Leaks that X and SDL's system libraries report at exit are theirs; ours
// are still reported.
inline std::vector<std::pair<std::string, std::string>> sanitizer_env()
{
    return {{"LSAN_OPTIONS", std::string("suppressions=") + LSAN_SUPPRESSIONS + ":print_suppressions=0"},
            {"ASAN_OPTIONS", "detect_leaks=1"}};
}
