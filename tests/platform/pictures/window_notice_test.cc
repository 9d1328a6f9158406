#include "platform/pictures/window_notice.hh"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// The row wiped, then the text faint in its middle, cut to the window.
TEST(HintLine, CentresTheTextFaintOnItsRow)
{
    struct Case {
        const char* text;
        int row;
        int columns;
        std::string bytes;
    };
    const Case cases[] = {
        {"Press", 5, 11, "\033[6;1H\033[2K\033[2m\033[6;4HPress\033[0m"},
        {"Press a key", 0, 5, "\033[1;1H\033[2K\033[2m\033[1;1HPress\033[0m"},
        {"Press", 5, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hint_line(c.text, c.row, c.columns), c.bytes) << c.text << " in " << c.columns;
}

}  // namespace
}  // namespace korvane
