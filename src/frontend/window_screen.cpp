// Drawing the window: the picture's texture filled from the machine's frame,
// scaled into its place, the band, the help page and the file picker drawn
// over it with the display's own characters, and a frame identical to the
// one on show left as it is.
#include "window_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host_sdl.h"
#include "user_message.h"

namespace {

// The colours of what is drawn over the picture: the display's buff on black,
// the band's black letting a little of the picture through.
constexpr uint32_t overlay_ink = 0xFFFFFFFFu;
constexpr uint32_t band_paper = 0xE0000000u;
constexpr uint32_t help_paper = 0xF0000000u;
// The help page: 64 columns of 32 rows, twice the picture's cells across.
constexpr int help_width = help_text_columns * glyph_width;
constexpr int help_height = help_text_rows * glyph_height;
// The short page: the picture's 32 columns of 16 rows.
constexpr int short_help_width = help_short_columns * glyph_width;
constexpr int short_help_height = help_short_rows * glyph_height;
static_assert(short_help_width == vz_screen_width && short_help_height == vz_screen_height);
// The picker's page is the help page's size; its selected line is black on
// buff.
constexpr uint32_t selected_ink = 0xFF000000u;
static_assert(picker_columns == help_text_columns && picker_rows == help_text_rows);

} // namespace

TexturePtr make_picture_texture(SDL_Renderer* renderer)
{
    return TexturePtr(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        vz_screen_width, vz_screen_height));
}

WindowScreen::WindowScreen(SDL_Window* window, SDL_Renderer* renderer, TexturePtr picture, bool stretch)
    : window_(window), renderer_(renderer), texture_(std::move(picture)), stretch_(stretch)
{
    // The texture's format holds each pixel as one 32-bit value A,R,G,B.
    for (uint32_t& c : palette32_) c = 0xFF000000u;
    for (int i = 0; i < vz_palette_size; ++i) {
        const PaletteEntry& p = display_palette[i];
        palette32_[i] = 0xFF000000u | uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name) renderer_name_ = info.name;
    make_overlay_textures();
}

void WindowScreen::show(const std::string& text)
{
    band_.show(text, SDL_GetTicks64());
    changed_ = true;
}

void WindowScreen::hold(const std::string& text)
{
    band_.hold(text);
    changed_ = true;
}

void WindowScreen::release()
{
    band_.release();
    changed_ = true;
}

void WindowScreen::set_title(const std::string& text)
{
    if (text == title_) return;
    std::snprintf(title_, sizeof title_, "%s", text.c_str());
    SDL_SetWindowTitle(window_, title_);
}

void WindowScreen::device_reset()
{
    texture_ = make_picture_texture(renderer_);
    if (!texture_) report_line(std::string("cannot draw into the window: ") + SDL_GetError());
    make_overlay_textures();
    changed_ = true;
}

void WindowScreen::make_overlay_textures()
{
    band_texture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          vz_screen_width, band_height));
    help_texture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                          help_width, help_height));
    short_help_texture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                short_help_width, short_help_height));
    picker_texture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                            help_width, help_height));
    band_shown_.clear();
    picker_shown_.clear();
    if (band_texture_) SDL_SetTextureBlendMode(band_texture_.get(), SDL_BLENDMODE_BLEND);
    if (picker_texture_) SDL_SetTextureBlendMode(picker_texture_.get(), SDL_BLENDMODE_BLEND);
    draw_help_pages();
}

void WindowScreen::help_keys(bool natural)
{
    if (natural == help_natural_) return;
    help_natural_ = natural;
    draw_help_pages();
    changed_ = true;
}

// The help pages change only with the key mode: drawn then, from the
// display's own character generator. The page's lines as the help text lays
// them out; the short page's centred in the picture's cells.
void WindowScreen::draw_help_pages()
{
    if (help_texture_) {
        SDL_SetTextureBlendMode(help_texture_.get(), SDL_BLENDMODE_BLEND);
        std::vector<uint32_t> pixels(static_cast<size_t>(help_width) * help_height, help_paper);
        draw_text(help_lines(help_text, help_natural_), fontrom.data(), pixels.data(), help_width, help_width,
                  help_height, 0, 0, overlay_ink, help_paper);
        SDL_UpdateTexture(help_texture_.get(), nullptr, pixels.data(), help_width * 4);
    }
    if (short_help_texture_) {
        SDL_SetTextureBlendMode(short_help_texture_.get(), SDL_BLENDMODE_BLEND);
        std::vector<uint32_t> pixels(static_cast<size_t>(short_help_width) * short_help_height, help_paper);
        const std::vector<std::string> lines = help_lines(help_short_text, help_natural_);
        const int top = (help_short_rows - static_cast<int>(lines.size())) / 2 * glyph_height;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int left = (help_short_columns - static_cast<int>(lines[i].size())) / 2 * glyph_width;
            draw_text({lines[i]}, fontrom.data(), pixels.data(), short_help_width, short_help_width,
                      short_help_height, left, top + static_cast<int>(i) * glyph_height, overlay_ink, help_paper);
        }
        SDL_UpdateTexture(short_help_texture_.get(), nullptr, pixels.data(), short_help_width * 4);
    }
}

// The band's text, centred line by line on the band's black, in picture pixels.
void WindowScreen::draw_band(const std::string& text)
{
    if (!band_texture_) return;
    const std::vector<std::string> lines = wrap_text(text, picture_columns, message_max_lines);
    std::fill(std::begin(band_pixels_), std::end(band_pixels_), 0u);
    const int top = band_height - band_margin - static_cast<int>(lines.size()) * glyph_height;
    for (int y = top - band_margin; y < band_height; ++y)
        for (int x = 0; x < vz_screen_width; ++x) band_pixels_[y * vz_screen_width + x] = band_paper;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int left = (vz_screen_width - static_cast<int>(lines[i].size()) * glyph_width) / 2;
        draw_text({lines[i]}, fontrom.data(), band_pixels_, vz_screen_width, vz_screen_width, band_height, left,
                  top + static_cast<int>(i) * glyph_height, overlay_ink, band_paper);
    }
    SDL_UpdateTexture(band_texture_.get(), nullptr, band_pixels_, vz_screen_width * 4);
}

// The page at a whole multiple of its size when the window holds it at its
// own size at least. Shrunk, its 8 x 12 characters would be a blur, so a
// smaller window gets the short page instead, in the picture's own cells
// (which every window holds), at a whole multiple too; centred over the
// picture.
void WindowScreen::draw_help(int out_w, int out_h)
{
    const bool full = out_w >= help_width && out_h >= help_height;
    draw_page(full ? help_texture_.get() : short_help_texture_.get(), full ? help_width : short_help_width,
              full ? help_height : short_help_height, out_w, out_h);
}

// A page of `page_w` x `page_h` pixels at the largest whole multiple of its
// size the window holds, else shrunk smoothly to the picture's place;
// centred over the picture.
void WindowScreen::draw_page(SDL_Texture* page, int page_w, int page_h, int out_w, int out_h)
{
    if (!page) return;
    const int k = std::min(out_w / page_w, out_h / page_h);
    SDL_Rect to;
    if (k >= 1) {
        to = {(out_w - page_w * k) / 2, (out_h - page_h * k) / 2, page_w * k, page_h * k};
        SDL_SetTextureScaleMode(page, SDL_ScaleModeNearest);
    } else {
        const PictureRect fit = picture_rect(out_w, out_h, false);
        to = {fit.x, fit.y, fit.w, fit.h};
        SDL_SetTextureScaleMode(page, SDL_ScaleModeLinear);
    }
    SDL_RenderCopy(renderer_, page, nullptr, &to);
}

// The picker's page as its model lays it out, the selected line as a bar of
// buff with black letters across the page.
void WindowScreen::draw_picker(const FilePicker& picker)
{
    if (!picker_texture_) return;
    std::vector<std::string> lines = picker.page_lines();
    const int row = picker.selected_row();
    if (lines == picker_shown_ && row == picker_row_shown_) return;
    picker_shown_ = lines;
    picker_row_shown_ = row;
    changed_ = true;
    std::vector<uint32_t> pixels(static_cast<size_t>(help_width) * help_height, help_paper);
    if (row >= 0 && row < picker_rows) {
        std::string& bar = lines[static_cast<size_t>(row)];
        bar.resize(picker_columns, ' ');
        draw_text({bar}, fontrom.data(), pixels.data(), help_width, help_width, help_height, 0, row * glyph_height,
                  selected_ink, overlay_ink);
        bar.clear();
    }
    draw_text(lines, fontrom.data(), pixels.data(), help_width, help_width, help_height, 0, 0, overlay_ink,
              help_paper);
    SDL_UpdateTexture(picker_texture_.get(), nullptr, pixels.data(), help_width * 4);
}

// The picker's page at a whole multiple of its size when the window holds
// it, else shrunk to the picture's place; centred over the picture.
void WindowScreen::draw_picker_page(int out_w, int out_h)
{
    draw_page(picker_texture_.get(), help_width, help_height, out_w, out_h);
}

// The frame goes into the streaming texture, drawn 4:3 in the middle of the
// window with black bars, whole multiples of the picture when they fill
// nearly all of it and smoothly scaled otherwise (or over the whole window
// with --stretch). The band, the help page and the picker are drawn over it,
// never into the machine's frame. A frame identical to the one on show is not drawn
// again (the machine often shows the same picture for many frames, a prompt
// waiting for a key), unless the window or what lies over the picture changed.
void WindowScreen::render(const VzContext& board, bool help, const FilePicker* picker, SdlHost& host)
{
    emu_drawscreen(board, frame_);
    if (picker) draw_picker(*picker);
    const std::string& text = message();
    if (text != band_shown_) {
        band_shown_ = text;
        if (!text.empty()) draw_band(text);
        changed_ = true;
    }
    if (!changed_ && std::memcmp(frame_, shown_, sizeof frame_) == 0) return;
    changed_ = false;
    std::memcpy(shown_, frame_, sizeof frame_);
    if (!texture_) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < vz_screen_height; ++y) {
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
            const uint8_t* in = frame_ + y * vz_screen_width;
            for (int x = 0; x < vz_screen_width; ++x) out[x] = palette32_[in[x]];
        }
        SDL_UnlockTexture(texture_.get());
    }
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0) SDL_GetWindowSize(window_, &out_w, &out_h);
    const PictureRect r = picture_rect(out_w, out_h, stretch_);
    SDL_SetTextureScaleMode(texture_.get(), r.whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect picture{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(renderer_, texture_.get(), nullptr, &picture);
    // The light pen sees the picture where it is, in window coordinates.
    int win_w = 0, win_h = 0;
    SDL_GetWindowSize(window_, &win_w, &win_h);
    if (out_w > 0 && out_h > 0)
        host.set_picture(r.x * win_w / out_w, r.y * win_h / out_h, r.w * win_w / out_w, r.h * win_h / out_h);
    if (!band_shown_.empty() && band_texture_) {
        // The band covers the bottom of the picture, scaled as the picture is.
        const int lines = static_cast<int>(wrap_text(band_shown_, picture_columns, message_max_lines).size());
        const int rows = lines * glyph_height + 2 * band_margin;
        SDL_SetTextureScaleMode(band_texture_.get(), r.whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        const SDL_Rect from{0, band_height - rows, vz_screen_width, rows};
        const int h = rows * r.h / vz_screen_height;
        const SDL_Rect to{r.x, r.y + r.h - h, r.w, h};
        SDL_RenderCopy(renderer_, band_texture_.get(), &from, &to);
    }
    if (help) draw_help(out_w, out_h);
    if (picker) draw_picker_page(out_w, out_h);
    SDL_RenderPresent(renderer_);
}

PictureRect WindowScreen::picture() const
{
    int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
    SDL_GetWindowSize(window_, &win_w, &win_h);
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0) out_w = win_w, out_h = win_h;
    return picture_rect(out_w, out_h, stretch_);
}
