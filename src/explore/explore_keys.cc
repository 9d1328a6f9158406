/*
 * Holds the explorer's keys in one table, which both the lookup of a pressed key and the help text
 * walk, so that a row added or changed there reaches both. The help text lays out each row's keys
 * and words in two columns, then adds the mouse's lines, which have no rows in the table.
 */
#include "explore/explore_keys.hh"

namespace korvane {

namespace {

constexpr KeyCode backspace = 8;  // DEL too: the key decoder gives both as the PC's backspace
constexpr KeyCode ctrl_c = 3;
constexpr KeyCode page_up = scan_key(73);
constexpr KeyCode page_down = scan_key(81);

// Where the words of a row begin in the help, after its keys.
constexpr size_t meaning_column = 15;

}  // namespace

const std::vector<KeyRow>& explore_keys()
{
    using enum Command;
    // Built once, at the first call, and shared by reference afterwards. The rows hold views of
    // string literals, which outlive them; a view of a temporary string would dangle.
    static const std::vector<KeyRow> rows = {
        {"arrows",
         "pan by an eighth of the picture",
         {{key_left, pan_left, "←"}, {key_right, pan_right, "→"}, {key_up, pan_up, "↑"}, {key_down, pan_down, "↓"}}},
        {"+ -",
         "zoom in or out by 2 at the centre; PgUp, PgDn too",
         {{'+', zoom_in, "+"},
          {'=', zoom_in, ""},
          {page_up, zoom_in, "PgUp"},
          {'-', zoom_out, "-"},
          {page_down, zoom_out, "PgDn"}}},
        {"[ ]", "halve or double the iteration limit", {{'[', limit_down, "["}, {']', limit_up, "]"}}},
        {"c", "cyclic or logged colours", {{'c', toggle_colors, "c"}}},
        {"v", "the next palette: ocean, fire, grey, rainbow, vga", {{'v', next_palette, "v"}}},
        {"b B",
         "more or fewer colour bands, 2 to 255\n"
         "the classic VGA look: vga in 15 bands, v and B four times each from\n"
         "the start (or --palette vga --bands 15); sharpest on 16-colour sixels",
         {{'b', more_bands, "b"}, {'B', fewer_bands, "B"}}},
        {"t", "contour plot or complete scan", {{'t', toggle_scan, "t"}}},
        {"d", "where the contour plot differs from the scan, in white", {{'d', toggle_difference, "d"}}},
        {"j", "the Julia set of the point under the pointer (or the centre), and back", {{'j', julia, "j"}}},
        {"Backspace", "back through the views", {{backspace, back, "Backspace"}}},
        {"p P", "the next or the previous preset plot", {{'p', next_preset, "p"}, {'P', previous_preset, "P"}}},
        {"s", "save the picture as a PNG under a new name", {{'s', save, "s"}}},
        {"w", "the korvane-render command that renders this view", {{'w', write_command, "w"}}},
        {"?", "these keys", {{'?', help, "?"}}},
        {"q, F10",
         "quit, printing the last view's command",
         {{'q', quit, "q"}, {key_f10, quit, "F10"}, {ctrl_c, quit, "Ctrl+C"}}},
    };
    return rows;
}

Command command_of_key(KeyCode key)
{
    // The first binding that matches wins, so a key entered twice would only ever do what its
    // earlier row says. Upper and lower case are different keys: b gives more bands, B fewer.
    for (const KeyRow& row : explore_keys())
        for (const KeyBinding& binding : row.keys)
            if (binding.key == key)
                return binding.command;
    return Command::none;
}

std::vector<std::string> key_help_lines()
{
    std::vector<std::string> lines{"Keys (any key goes back to the picture)"};
    for (const KeyRow& row : explore_keys()) {
        std::string line = "  " + std::string(row.shown);
        for (const char letter : row.meaning) {
            if (letter == '\n') {
                lines.push_back(line);
                line.clear();
                continue;
            }
            // Pads only while the line is short of the column: "  arrows" has 8 characters and
            // gets 7 spaces, and a line just begun after a '\n' gets all 15. Keys of 13 characters
            // or more would run straight into their words.
            if (line.size() < meaning_column)
                line.resize(meaning_column, ' ');
            line.push_back(letter);
        }
        // A meaning does not end in '\n', so its last or only line is still waiting here.
        lines.push_back(line);
    }
    // Written by hand, so a change to what the mouse does has to be made here as well.
    lines.emplace_back("Mouse: a click zooms in by 2 there, a right click zooms out, the wheel zooms");
    lines.emplace_back("about the pointer, and a box drawn with the button held is zoomed to.");
    return lines;
}

}  // namespace korvane
