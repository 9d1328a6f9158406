#include "explore/explore_keys.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace korvane {
namespace {

// Each key of the table does what its row says, and no key is in it twice, where the first
// would hide the second.
TEST(ExploreKeys, EachKeyOfTheTableHasItsRowsCommand)
{
    std::set<KeyCode> seen;
    for (const KeyRow& row : explore_keys()) {
        EXPECT_FALSE(row.keys.empty()) << row.shown;
        for (const KeyBinding& binding : row.keys) {
            EXPECT_TRUE(seen.insert(binding.key).second) << binding.key << " is in the table twice";
            EXPECT_EQ(command_of_key(binding.key), binding.command) << binding.key;
        }
    }
}

TEST(ExploreKeys, KeysOutsideTheTableDoNothing)
{
    for (const KeyCode key : {KeyCode{'x'}, KeyCode{'Q'}, key_enter, key_escape, key_line_feed, key_f1, key_f2,
                              key_alt_p, KeyCode{0}, KeyCode{26}})
        EXPECT_EQ(command_of_key(key), Command::none) << key;
}

// Everything the explorer does can be reached from the keys: all but what needs the pointer's
// point.
TEST(ExploreKeys, EveryCommandButThePointersHasAKey)
{
    const std::set<Command> pointers = {Command::zoom_to, Command::zoom_about, Command::box};
    for (auto command = static_cast<Command>(1); command <= Command::quit;
         command = static_cast<Command>(static_cast<int>(command) + 1)) {
        const bool keyed = std::ranges::any_of(explore_keys(), [&](const KeyRow& row) {
            return std::ranges::any_of(row.keys, [&](const KeyBinding& binding) { return binding.command == command; });
        });
        EXPECT_EQ(keyed, !pointers.contains(command)) << static_cast<int>(command);
    }
}

// The help lists the rows in the table's order, their keys indented and their words in one
// column, a row's further lines under its first; the mouse comes after them.
TEST(ExploreKeys, TheHelpShowsEachRowInItsColumns)
{
    const std::vector<std::string> lines = key_help_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Keys (any key goes back to the picture)");
    size_t at = 1;
    for (const KeyRow& row : explore_keys()) {
        std::string keys = "  " + std::string(row.shown);
        const std::string_view meaning = row.meaning;
        for (size_t start = 0; start <= meaning.size(); keys.clear()) {
            const size_t end = std::min(meaning.find('\n', start), meaning.size());
            ASSERT_LT(at, lines.size()) << row.shown;
            keys.resize(15, ' ');
            EXPECT_EQ(lines[at++], keys + std::string(meaning.substr(start, end - start))) << row.shown;
            start = end + 1;
        }
    }
    ASSERT_EQ(lines.size(), at + 2);
    EXPECT_EQ(lines[at].rfind("Mouse: ", 0), 0u) << lines[at];
}

}  // namespace
}  // namespace korvane
