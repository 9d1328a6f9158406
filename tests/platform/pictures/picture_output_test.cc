// The choice of how the terminal shows the picture, and the word on a KORVANE_GRAPHICS that
// names none.

#include "platform/pictures/picture_output.hh"

#include <gtest/gtest.h>

#include <string>

#include "platform/pictures/kitty_encoder.hh"
#include "platform/pictures/sixel_encoder.hh"

namespace korvane {
namespace {

// Each name goes through both functions with one environment: choose_picture_output picks the
// output, recognised here by its teardown string, and graphics_choice_warning gives the text. A
// name that is not known falls back to the terminal's own ability, which is sixel for these
// answers.
TEST(PictureOutput, KorvaneGraphicsChoosesOrIsWarnedAbout)
{
    // A sixel terminal whose cell size is known.
    TerminalAnswers sixel_terminal;
    sixel_terminal.sixel = true;
    sixel_terminal.cell = {10, 20};
    struct Case {
        const char* graphics;
        std::string_view teardown;  // what the chosen output leaves behind: none for symbols
        bool warned;
    };
    // An empty value counts as no choice and draws no warning. Names match by exact case, so
    // "Kitty" is warned about and ends at sixel, not at kitty.
    const Case cases[] = {
        {"", SixelEncoder::teardown, false},
        {"sixel", SixelEncoder::teardown, false},
        {"kitty", KittyEncoder::teardown, false},
        {"symbols", "", false},
        {"bogus", SixelEncoder::teardown, true},
        {"Kitty", SixelEncoder::teardown, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphics);
        TerminalEnvironment environment;
        environment.graphics = c.graphics;
        EXPECT_EQ(choose_picture_output(sixel_terminal, environment).teardown, c.teardown);
        const std::string warning = graphics_choice_warning(environment);
        if (c.warned)
            EXPECT_EQ(warning, "korvane: KORVANE_GRAPHICS=" + std::string(c.graphics) +
                                   " is not one of sixel, kitty, symbols; choosing by what the terminal can show\n");
        else
            EXPECT_EQ(warning, "");
    }
}

// Sixteen registers are enough and 8 are too few, so 8 ends at symbols, whose teardown is empty. A
// count of 0 does not rule sixel out.
TEST(PictureOutput, SixelNeedsARegisterForEachColour)
{
    struct Case {
        int registers;
        std::string_view teardown;
    };
    for (const Case& c : {Case{0, SixelEncoder::teardown}, Case{16, SixelEncoder::teardown},
                          Case{1024, SixelEncoder::teardown}, Case{8, ""}}) {
        TerminalAnswers answers;
        answers.sixel = true;
        answers.cell = {10, 20};
        answers.sixel_registers = c.registers;
        // The environment is left at its defaults, so the terminal's answers decide.
        EXPECT_EQ(choose_picture_output(answers, TerminalEnvironment{}).teardown, c.teardown) << c.registers;
    }
}

}  // namespace
}  // namespace korvane
