/*
 * Feeds lists of terminal replies to a TerminalAnswers one at a time and compares what it has
 * gathered with an expected value. The cases pin two rules: a refusal that follows a kitty yes, an
 * image limit or a register count does not take it back, and the answers are complete once the
 * device attributes have come, with or without sixel in them.
 */
#include "platform/terminal/terminal_answers.hh"

#include <gtest/gtest.h>

#include <vector>

namespace korvane {
namespace {

TEST(TerminalAnswers, SayWhatTheRepliesSaid)
{
    struct Case {
        const char* what;
        std::vector<TerminalReply> replies;
        TerminalAnswers answers;
    };
    // Each expected value sets just the fields its replies should set, so the comparison also
    // catches a field changed by mistake.
    TerminalAnswers sixel;
    sixel.sixel = sixel.attributes = true;
    TerminalAnswers plain;
    plain.attributes = true;
    TerminalAnswers kitty = plain;
    kitty.kitty = true;
    TerminalAnswers cell;
    cell.cell = {6, 13};
    TerminalAnswers limited;
    limited.sixel_limit = {1000, 800};
    TerminalAnswers registers;
    registers.sixel_registers = 256;

    const Case cases[] = {
        {"nothing in time means nothing known", {}, {}},
        {"sixel in the device attributes", {DeviceAttributes{true}}, sixel},
        {"no sixel", {DeviceAttributes{false}}, plain},
        {"kitty graphics, and what has been said stays said", {KittyGraphicsReply{true}, KittyGraphicsReply{false}, DeviceAttributes{false}}, kitty},
        {"kitty's refusal", {KittyGraphicsReply{false}, DeviceAttributes{false}}, plain},
        {"the cell size", {CellSizeReport{{6, 13}}}, cell},
        {"the largest sixel image, then a refusal", {SixelLimitReport{PixelSize{1000, 800}}, SixelLimitReport{}}, limited},
        {"the colour registers, then a refusal", {SixelRegistersReport{256}, SixelRegistersReport{}}, registers},
    };
    for (const Case& c : cases) {
        TerminalAnswers answers;
        for (const TerminalReply& reply : c.replies)
            answers.add(reply);
        EXPECT_EQ(answers, c.answers) << c.what;
        EXPECT_EQ(answers.complete(), c.answers.attributes) << c.what;
    }
}

}  // namespace
}  // namespace korvane
