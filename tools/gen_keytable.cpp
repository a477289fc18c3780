// keytable: prints the README's table of the machine's keyboard as the host
// keyboard reaches it and its table of the joystick keys, or with --update
// FILE rewrites both in FILE between their marker lines. A test checks that
// the README holds what this prints, so a change to the key map or the
// character table shows there.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "keyboard_table.h"

int main(int argc, char** argv)
{
    const std::string table = keyboard_table_markdown();
    const std::string joysticks = joystick_table_markdown();
    if (argc == 1) {
        std::fputs(table.c_str(), stdout);
        std::fputs("\n", stdout);
        std::fputs(joysticks.c_str(), stdout);
        return 0;
    }
    if (argc != 3 || std::strcmp(argv[1], "--update") != 0) {
        std::fputs("usage: keytable [--update README.md]\n", stderr);
        return 2;
    }
    const std::string path = argv[2];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "keytable: cannot read %s\n", path.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string document = text.str();
    if (!replace_keyboard_table(document, table)) {
        std::fprintf(stderr, "keytable: %s has no keyboard table markers (%s ... %s)\n", path.c_str(),
                     keyboard_table_begin, keyboard_table_end);
        return 1;
    }
    if (!replace_between_markers(document, joystick_table_begin, joystick_table_end, joysticks)) {
        std::fprintf(stderr, "keytable: %s has no joystick table markers (%s ... %s)\n", path.c_str(),
                     joystick_table_begin, joystick_table_end);
        return 1;
    }
    // Written beside the file and renamed over it, so a failed write leaves
    // the old file whole.
    const std::string temporary = path + ".new";
    std::ofstream out(temporary, std::ios::binary);
    out << document;
    out.close();
    if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "keytable: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
