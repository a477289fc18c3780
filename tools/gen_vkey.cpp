// vkeygen: prints the C++ source of the character-to-key table `vkey` that the
// emulator compiles. Each character the typing engine can type is placed on the
// VZ key that carries it, with SHIFT where the machine needs it.
#include <cstdint>
#include <cstdio>

namespace {

struct KeyEntry {
    int8_t ch;
    int32_t row;
    int32_t col;
    int32_t shift;
};

// The 80 characters that have a key, in matrix terms: row = the address line
// (A0-A7) that selects it, col = the data bit (D0-D5) it pulls low.
constexpr KeyEntry km[] = {
    // Keys typed as printed on them.
    {'R', 0, 5, 0}, {'Q', 0, 4, 0}, {'E', 0, 3, 0}, {'W', 0, 1, 0}, {'T', 0, 0, 0},
    {'F', 1, 5, 0}, {'A', 1, 4, 0}, {'D', 1, 3, 0}, {'S', 1, 1, 0}, {'G', 1, 0, 0},
    {'V', 2, 5, 0}, {'Z', 2, 4, 0}, {'C', 2, 3, 0}, {'X', 2, 1, 0}, {'B', 2, 0, 0},
    {'4', 3, 5, 0}, {'1', 3, 4, 0}, {'3', 3, 3, 0}, {'2', 3, 1, 0}, {'5', 3, 0, 0},
    {'M', 4, 5, 0}, {' ', 4, 4, 0}, {',', 4, 3, 0}, {'.', 4, 1, 0}, {'N', 4, 0, 0},
    {'7', 5, 5, 0}, {'0', 5, 4, 0}, {'8', 5, 3, 0}, {'-', 5, 2, 0}, {'9', 5, 1, 0}, {'6', 5, 0, 0},
    {'U', 6, 5, 0}, {'P', 6, 4, 0}, {'I', 6, 3, 0}, {'\n', 6, 2, 0}, {'O', 6, 1, 0}, {'Y', 6, 0, 0},
    {'J', 7, 5, 0}, {';', 7, 4, 0}, {'K', 7, 3, 0}, {':', 7, 2, 0}, {'L', 7, 1, 0}, {'H', 7, 0, 0},
    // Symbols the machine types with SHIFT held on the key that carries them.
    {'!', 3, 4, 1}, {'"', 3, 1, 1}, {'#', 3, 3, 1}, {'$', 3, 5, 1}, {'%', 3, 0, 1},
    {'&', 5, 0, 1}, {'\'', 5, 5, 1}, {'(', 5, 3, 1}, {')', 5, 1, 1}, {'@', 5, 4, 1}, {'=', 5, 2, 1},
    {'[', 6, 1, 1}, {']', 6, 4, 1},
    {'/', 7, 3, 1}, {'?', 7, 1, 1}, {'+', 7, 4, 1}, {'*', 7, 2, 1},
    {'^', 4, 0, 1}, {'\\', 4, 5, 1}, {'<', 4, 3, 1}, {'>', 4, 1, 1},
    // Sixteen lower-case letters are SHIFT with their letter's key (the machine
    // shows them in inverse); the other ten have no key.
    {'q', 0, 4, 1}, {'w', 0, 1, 1}, {'e', 0, 3, 1}, {'r', 0, 5, 1}, {'t', 0, 0, 1},
    {'y', 6, 0, 1}, {'u', 6, 5, 1}, {'i', 6, 3, 1},
    {'a', 1, 4, 1}, {'s', 1, 1, 1}, {'d', 1, 3, 1}, {'f', 1, 5, 1}, {'g', 1, 0, 1},
    {'h', 7, 0, 1}, {'j', 7, 5, 1}, {'z', 2, 4, 1},
};
static_assert(sizeof km / sizeof km[0] == 80);

struct Row {
    int32_t row, col, shift;
};

} // namespace

int main()
{
    Row table[256];
    for (Row& r : table) r = {-1, -1, -1};
    for (const KeyEntry& e : km) table[static_cast<uint8_t>(e.ch)] = {e.row, e.col, e.shift};

    std::printf("#include \"vkey.h\"\n");
    std::printf("const vkeymap vkey[256] = {\n");
    for (int ch = 0; ch < 255; ++ch) {
        const Row& r = table[ch];
        // Backslash gets the decimal comment: a line ending in '\' would be
        // spliced onto the next one and its comment would swallow that row.
        if (ch >= 33 && ch <= 126 && ch != 92)
            std::printf("\t{%d,%d,%d}, // %c\n", r.row, r.col, r.shift, ch);
        else
            std::printf("\t{%d,%d,%d}, // %d\n", r.row, r.col, r.shift, ch);
    }
    std::printf("\t{-1,-1,-1}\n};\n");
    return 0;
}
