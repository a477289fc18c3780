// What the window shows: the machine's picture in a streaming texture, drawn
// 4:3 with black bars (or stretched), the message band, the help page and the
// file picker over it, and the window's title. Works out nothing of its own:
// the places and the text come from overlay.h and the picker's model, the
// picture from the display module.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display.h"
#include "file_picker.h"
#include "help_text.h"
#include "machine.h"
#include "overlay.h"

class SdlHost;

struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;

// The machine's picture as a streaming texture the renderer can draw; null
// when it cannot make one.
TexturePtr make_picture_texture(SDL_Renderer* renderer);

class WindowScreen {
public:
    WindowScreen(SDL_Window* window, SDL_Renderer* renderer, TexturePtr picture, bool stretch);

    SDL_Window* window() const { return window_; }

    // A message in the band for about three seconds; PAUSED held for as long
    // as the machine is paused.
    void show(const std::string& text);
    void hold(const std::string& text);
    void release();
    const std::string& message() const { return band_.text(SDL_GetTicks64()); }
    const std::string& latest_message() const { return band_.latest(); }

    // The window's title, in UTF-8.
    void set_title(const std::string& text);
    const char* title() const { return title_; }

    // The next frame is drawn whatever it holds (the window was shown,
    // resized, or what lies over the picture changed).
    void changed() { changed_ = true; }
    // The renderer lost its textures (a graphics driver reset): new ones.
    void device_reset();
    // The help page names the key mode in use.
    void help_keys(bool natural);

    // Draws the board's picture with the band, and over it the help page
    // when `help` is on and the picker's page when `picker` is not null; the
    // light pen is told where the picture lies.
    void render(const VzContext& board, bool help, const FilePicker* picker, SdlHost& host);

    // Where the picture lies in the renderer's output now.
    PictureRect picture() const;
    const std::string& renderer_name() const { return renderer_name_; }

private:
    void make_overlay_textures();
    void draw_help_pages();
    void draw_band(const std::string& text);
    void draw_help(int out_w, int out_h);
    void draw_page(SDL_Texture* page, int page_w, int page_h, int out_w, int out_h);
    void draw_picker(const FilePicker& picker);
    void draw_picker_page(int out_w, int out_h);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    TexturePtr texture_;
    TexturePtr band_texture_;
    TexturePtr help_texture_;
    TexturePtr short_help_texture_;
    bool help_natural_ = false;
    TexturePtr picker_texture_;
    bool stretch_;

    uint8_t frame_[vz_frame_bytes] = {};
    uint8_t shown_[vz_frame_bytes] = {}; // the frame on show
    bool changed_ = true;                // draw the next frame whatever it holds
    uint32_t palette32_[256];
    std::string renderer_name_ = "unknown";

    // The title: "Tallix", or the program a tape is loading or has loaded.
    char title_[1024] = "Tallix";

    // The message band and the text on show in it.
    static constexpr int band_margin = 2; // picture pixels above and below the band's text
    static constexpr int band_height = message_max_lines * glyph_height + 2 * band_margin;
    MessageBand band_;
    std::string band_shown_;
    uint32_t band_pixels_[vz_screen_width * band_height] = {};

    // The picker's page on show, and its selected row.
    std::vector<std::string> picker_shown_;
    int picker_row_shown_ = -1;
};
