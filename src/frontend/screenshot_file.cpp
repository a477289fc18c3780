// Screenshots: the frame drawn by the display module, encoded by libpng into
// memory, then written through a temporary file renamed into place.
#include "screenshot_file.h"

#include <png.h>

#include <cstdint>
#include <vector>

#include "display.h"
#include "host_files.h"

namespace {

void png_append(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer is the vector that encode_png hands to png_set_write_fn.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory has nothing to flush, but a null callback would make libpng fall back on its own flush,
// which takes the pointer for a FILE.
void png_flush_nothing(png_structp) {}

// Encodes the frame as an 8-bit palette PNG in the display palette.
bool encode_png(const uint8_t* pixels, std::vector<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // With no error handler given, libpng reports an error in the calls below by jumping back
    // here. Both structures exist by now and are freed together; `out` may be left holding part of
    // a picture.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, png_append, png_flush_nothing);
    png_set_IHDR(png, info, vz_screen_width, vz_screen_height, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[vz_palette_size];
    for (int i = 0; i < vz_palette_size; ++i)
        palette[i] = png_color{display_palette[i].r, display_palette[i].g, display_palette[i].b};
    png_set_PLTE(png, info, palette, vz_palette_size);
    png_write_info(png, info);
    // At 8 bits a pixel is one byte, its palette index, so rows lie vz_screen_width bytes apart:
    // row 2 of a 256-pixel-wide picture starts at byte 512.
    for (int y = 0; y < vz_screen_height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + vz_screen_width * y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

Outcome write_screenshot(const VzContext& board, const std::string& path)
{
    std::vector<uint8_t> pixels(vz_frame_bytes);
    emu_drawscreen(board, pixels.data());
    std::vector<uint8_t> png;
    // The whole picture is encoded before the path is touched, so a failure here leaves a file
    // already there as it was.
    if (!encode_png(pixels.data(), png))
        return Outcome::failed("SCREENSHOT NOT WRITTEN", "cannot write " + path + ": PNG encoding failed");
    std::string error;
    if (!write_file_replacing(path.c_str(), png.data(), png.size(), error))
        return Outcome::failed("SCREENSHOT NOT WRITTEN", error);
    return Outcome::done();
}
