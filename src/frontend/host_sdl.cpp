// The host layer on SDL and Linux. Where a desktop program on another system
// would call that system's input-method, clipboard and code-page services,
// this file uses SDL's own: text input switched off, the clipboard's text as
// UTF-8.
#include "host_sdl.h"

#include <SDL.h>

#include <strings.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <string>

void host_plain_keys()
{
    // With text input off, SDL hands no key to an input method and reports
    // no composed text: keys arrive as key-down and key-up events only.
    if (SDL_IsTextInputActive()) SDL_StopTextInput();
}

ClipboardResult host_clipboard_text(std::string& utf8)
{
    utf8.clear();
    // SDL returns an empty string (never null) when there is no text or the
    // clipboard cannot be read; it must be freed either way.
    char* text = SDL_GetClipboardText();
    if (!text) return ClipboardResult::unavailable;
    utf8 = text;
    SDL_free(text);
    return utf8.empty() ? ClipboardResult::empty : ClipboardResult::ok;
}

SdlHost::SdlHost(SDL_Window* window) : window_(window)
{
    // PRINTER.TXT in the folder the program started in, by its full path,
    // so the line that tells the user where the printing goes names the
    // folder too.
    std::string path = printer_file_name;
    char folder[4096];
    if (getcwd(folder, sizeof folder)) path = std::string(folder) + (folder[1] ? "/" : "") + printer_file_name;
    printer.set_path(path, true);
}

HostPointer SdlHost::pointer()
{
    HostPointer p{false, 0, 0, 0, 0};
    if (SDL_GetMouseFocus() != window_) return p;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    // Positions in the picture; the bars around it are outside.
    p.x = x - picture_x_;
    p.y = y - picture_y_;
    p.width = picture_w_;
    p.height = picture_h_;
    p.focused = true;
    return p;
}

void host_use_utf8_text()
{
    auto utf8 = [](const char* name) {
        if (!name) return false;
        const char* dot = std::strchr(name, '.');
        return dot && (strcasecmp(dot + 1, "UTF-8") == 0 || strcasecmp(dot + 1, "utf8") == 0);
    };
    if (utf8(std::setlocale(LC_CTYPE, ""))) return;
    if (std::setlocale(LC_CTYPE, "C.UTF-8")) return;
    std::setlocale(LC_CTYPE, "C");
}
