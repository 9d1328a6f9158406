/*
 * Maps a key code to an explorer command: two quitting keys are tested first, then a fixed table
 * is searched. Characters match exactly, so case matters: b asks for more bands and B for fewer.
 */
#include "explore/explore_keys.hh"

#include <algorithm>
#include <array>

namespace korvane {

namespace {

struct KeyCommand {
    KeyCode key;
    Command command;
};

constexpr KeyCode backspace = 8;  // DEL too: the key decoder gives both as the PC's backspace
constexpr KeyCode ctrl_c = 3;
// Keys without a character lie from 256 up, here at 329, so they cannot collide with the
// characters in the table.
constexpr KeyCode page_up = scan_key(73);
constexpr KeyCode page_down = scan_key(81);

// The size is written out: an extra row does not compile until it is raised. Several keys may
// share a command, but a repeated key would find only its first row.
constexpr std::array<KeyCommand, 25> key_commands{{
    {key_left, Command::pan_left},
    {key_right, Command::pan_right},
    {key_up, Command::pan_up},
    {key_down, Command::pan_down},
    {'+', Command::zoom_in},
    {'=', Command::zoom_in},  // + without Shift
    {page_up, Command::zoom_in},
    {'-', Command::zoom_out},
    {page_down, Command::zoom_out},
    {'[', Command::limit_down},
    {']', Command::limit_up},
    {'c', Command::toggle_colors},
    {'v', Command::next_palette},
    {'b', Command::more_bands},
    {'B', Command::fewer_bands},
    {'t', Command::toggle_scan},
    {'d', Command::toggle_difference},
    {'j', Command::julia},
    {backspace, Command::back},
    {'p', Command::next_preset},
    {'P', Command::previous_preset},
    {'s', Command::save},
    {'w', Command::write_command},
    {'?', Command::help},
    {'q', Command::quit},
}};

}  // namespace

Command command_of_key(KeyCode key)
{
    if (key == key_f10 || key == ctrl_c)
        return Command::quit;
    const auto found = std::ranges::find(key_commands, key, &KeyCommand::key);
    return found == key_commands.end() ? Command::none : found->command;
}

}  // namespace korvane
