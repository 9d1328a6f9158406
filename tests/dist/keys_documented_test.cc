// The explorer's keys in the README and in the man page are the keys of its table, row for row
// in its order: a key added, moved or taken away without them fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "explore/explore_keys.hh"

namespace korvane {
namespace {

using KeyNames = std::set<std::string>;

std::vector<std::string> lines_of(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The names in a list of keys such as "+ - (PgUp, PgDn)".
KeyNames names_in(std::string keys)
{
    std::ranges::replace_if(keys, [](char c) { return c == ',' || c == '(' || c == ')'; }, ' ');
    std::istringstream words(keys);
    KeyNames names;
    for (std::string word; words >> word;)
        names.insert(word);
    return names;
}

// The rows of the table that follows "| key | what it does |".
std::vector<KeyNames> readme_rows(const std::vector<std::string>& lines)
{
    std::vector<KeyNames> rows;
    auto line = std::ranges::find(lines, "| key | what it does |");
    if (line == lines.end())
        return rows;
    for (line += 2; line != lines.end() && line->starts_with("| "); ++line)
        rows.push_back(names_in(line->substr(2, line->find(" |", 1) - 2)));
    return rows;
}

// The tags of the section ".SS The explorer", up to its first paragraph, in plain text.
std::vector<KeyNames> man_rows(const std::vector<std::string>& lines)
{
    std::vector<KeyNames> rows;
    auto line = std::ranges::find(lines, ".SS The explorer");
    for (; line != lines.end() && line + 1 != lines.end() && !line[1].starts_with(".P"); ++line) {
        if (*line != ".TP")
            continue;
        std::string tag = line[1].substr(line[1].find(' ') + 1);  // less the macro that sets its font
        std::erase(tag, '"');
        for (const auto& [escape, plain] : {std::pair{"\\(<-", "←"}, {"\\(->", "→"}, {"\\(ua", "↑"}, {"\\(da", "↓"},
                                            {"\\-", "-"}})
            replace_all(tag, escape, plain);
        rows.push_back(names_in(tag));
    }
    return rows;
}

// The table's rows by the names of their keys.
std::vector<KeyNames> table_rows()
{
    std::vector<KeyNames> rows;
    for (const KeyRow& row : explore_keys()) {
        KeyNames& names = rows.emplace_back();
        for (const KeyBinding& binding : row.keys)
            if (!binding.name.empty())
                names.insert(std::string(binding.name));
    }
    return rows;
}

// The rows one to a line; the terminal's own suspend key, which the documents list among the
// explorer's, left out.
std::string shown(const std::vector<KeyNames>& rows)
{
    std::string text;
    for (const KeyNames& row : rows) {
        if (row == KeyNames{"Ctrl+Z"})
            continue;
        for (const std::string& name : row)
            text += name + " ";
        text += "\n";
    }
    return text;
}

TEST(KeysDocumented, TheReadmeListsTheKeysOfTheTable)
{
    const std::vector<KeyNames> rows = readme_rows(lines_of(KORVANE_SOURCE_DIR "/README.md"));
    ASSERT_GE(rows.size(), 10u) << "no table of the explorer's keys in README.md";
    EXPECT_EQ(shown(rows), shown(table_rows()));
}

TEST(KeysDocumented, TheManPageListsTheKeysOfTheTable)
{
    const std::vector<KeyNames> rows = man_rows(lines_of(KORVANE_SOURCE_DIR "/dist/man/korvane.1.in"));
    ASSERT_GE(rows.size(), 10u) << "no explorer's keys in korvane.1.in";
    EXPECT_EQ(shown(rows), shown(table_rows()));
}

}  // namespace
}  // namespace korvane
