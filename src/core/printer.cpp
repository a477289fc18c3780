// The machine's printed codes as UTF-8 text: new lines, ASCII, the sixteen
// 2x2 graphics blocks as Unicode quadrant characters, inverse characters as
// plain ones.
#include "printer.h"

#include <array>

namespace {

// The quarters of a graphics block by the low four bits of its code, as the
// display draws them: bit 3 upper left, 2 upper right, 1 lower left, 0 lower
// right. Each pattern's block element (a space for none lit).
constexpr std::array<char16_t, 16> BLOCK_ELEMENTS = {
    u' ',      // none
    u'\u2597', // lower right
    u'\u2596', // lower left
    u'\u2584', // lower half
    u'\u259D', // upper right
    u'\u2590', // right half
    u'\u259E', // upper right and lower left
    u'\u259F', // all but upper left
    u'\u2598', // upper left
    u'\u259A', // upper left and lower right
    u'\u258C', // left half
    u'\u2599', // all but upper right
    u'\u2580', // upper half
    u'\u259C', // all but lower left
    u'\u259B', // all but lower right
    u'\u2588', // full block
};
static_assert(BLOCK_ELEMENTS[0x3] == u'\u2584' && BLOCK_ELEMENTS[0xC] == u'\u2580');
static_assert(BLOCK_ELEMENTS[0x5] == u'\u2590' && BLOCK_ELEMENTS[0xA] == u'\u258C');

size_t put_utf8(char16_t c, char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    // Every character used here is below U+0800 or a three-byte one.
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}

} // namespace

size_t printer_text(PrinterText& state, uint8_t code, char* out)
{
    const bool after_return = state.after_return;
    state.after_return = code == 0x0D;
    if (code == 0x0D || (code == 0x0A && !after_return)) {
        out[0] = '\n';
        return 1;
    }
    if (code >= 0x20 && code <= 0x7E) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code >= 0x80 && code <= 0xBF) return put_utf8(BLOCK_ELEMENTS[code & 0x0F], out);
    if (code >= 0xC0) {
        // The inverse characters hold the machine's 6-bit character set:
        // 0x00-0x1F are '@', the letters and '[' to '_'; 0x20-0x3F are space
        // to '?', as in ASCII.
        const uint8_t c = code & 0x3F;
        out[0] = static_cast<char>(c < 0x20 ? c + 0x40 : c);
        return 1;
    }
    return 0;
}
