/*
 * Runs a table of key codes through command_of_key and compares the command each gives. The lookup
 * is called with the key alone, so the rows are independent and their order does not matter. A new
 * key binding needs a row here.
 */
#include "explore/explore_keys.hh"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(ExploreKeys, EachKeyHasItsCommand)
{
    struct Case {
        KeyCode key;
        Command command;
    };
    // Several keys may share a command, as '+', '=' and scan_key(73) do, and letter case counts:
    // 'p' and 'P' step opposite ways. The last four rows are keys that must give Command::none.
    const Case cases[] = {
        {key_left, Command::pan_left},        {key_right, Command::pan_right},     {key_up, Command::pan_up},
        {key_down, Command::pan_down},        {'+', Command::zoom_in},             {'=', Command::zoom_in},
        {scan_key(73), Command::zoom_in},     {'-', Command::zoom_out},            {scan_key(81), Command::zoom_out},
        {'[', Command::limit_down},           {']', Command::limit_up},            {'c', Command::toggle_colors},
        {'t', Command::toggle_scan},          {'d', Command::toggle_difference},   {'j', Command::julia},
        {8, Command::back},                   {'p', Command::next_preset},         {'P', Command::previous_preset},
        {'v', Command::next_palette},         {'b', Command::more_bands},          {'B', Command::fewer_bands},
        {'s', Command::save},                 {'w', Command::write_command},       {'?', Command::help},
        {'q', Command::quit},                 {key_f10, Command::quit},            {3, Command::quit},
        {'x', Command::none},                 {key_enter, Command::none},          {27, Command::none},
        {key_f1, Command::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(command_of_key(c.key), c.command) << c.key;
}

}  // namespace
}  // namespace korvane
