// The replay program of a fuzz target: feeds every file of the given
// directories (or the given files) to the target once, as libFuzzer would, so
// the saved corpus and every crash input kept in it run on each test pass
// without clang. Prints how many inputs it ran; exits non-zero if there were
// none, since an empty corpus would prove nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            for (const auto& e : fs::directory_iterator(argv[i]))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    std::sort(inputs.begin(), inputs.end()); // the same order on every run
    for (const fs::path& p : inputs) {
        // An exactly sized buffer, so a read one byte past the end is caught
        // under AddressSanitizer as it would be under libFuzzer.
        std::error_code ec;
        const auto size = fs::file_size(p, ec);
        std::vector<uint8_t> bytes(ec ? 0 : size);
        std::ifstream in(p, std::ios::binary);
        if (ec || !in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
            std::fprintf(stderr, "cannot read %s\n", p.c_str());
            return 1;
        }
        LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return inputs.empty() ? 1 : 0;
}
