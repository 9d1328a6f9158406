/*
 * Feeds byte strings to TerminalReplies, which sorts them into answers about the terminal and keys
 * for the decoder. The calls go in order: feed as bytes arrive, finish when no more will be waited
 * for, then answers and take_keys. The device attributes reply makes the object complete, which is
 * why the last test wants that query sent at the end. Bytes that are not a recognised reply must
 * come out unchanged and in their order.
 */
#include "platform/terminal/terminal_replies.hh"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

std::string keys_of(TerminalReplies& replies)
{
    const std::vector<uint8_t> keys = replies.take_keys();
    return {keys.begin(), keys.end()};
}

TEST(TerminalReplies, ReadsTheAnswersAndHandsOnEverythingElse)
{
    struct Case {
        const char* what;
        std::string bytes;
        TerminalAnswers answers;
        std::string keys;
    };
    // The attributes flag records that the device attributes reply arrived, whatever it lists.
    // That keeps a terminal without sixel (plain) apart from one that never answered.
    TerminalAnswers sixel;
    sixel.sixel = sixel.attributes = true;
    TerminalAnswers plain;
    plain.attributes = true;
    TerminalAnswers kitty = plain;
    kitty.kitty = true;
    TerminalAnswers cell = sixel;
    // Width comes first here, while the report \033[6;13;6t names the height 13 before the width
    // 6.
    cell.cell = {6, 13};
    TerminalAnswers limited = sixel;
    limited.sixel_limit = {1000, 800};
    TerminalAnswers registers = sixel;
    registers.sixel_registers = 256;

    // In \033[?63;1;2;4c the 63 is the class and the numbers after it are features, so 4 there
    // means sixel. A refused request, such as \033[?1;3;0S, is taken out of the keys but leaves
    // its answer at the default.
    const Case cases[] = {
        {"a VT340's attributes list sixel", "\033[?63;1;2;4;6;9;15;16;22;28c", sixel, ""},
        {"without 4, no sixel", "\033[?64;1;2;6;9;15;16;17;18;21;22;28c", plain, ""},
        {"14 is not 4", "\033[?62;14;40c", plain, ""},
        {"the first number is the class, not a feature", "\033[?4c", plain, ""},
        {"a multiplexer with sixel", "\033[?1;2;4c", sixel, ""},
        {"kitty graphics", "\033_Gi=31;OK\033\\\033[?62;22c", kitty, ""},
        {"kitty's refusal is a reply too", "\033_Gi=31;ENOTSUPPORTED:no\033\\\033[?62;22c", plain, ""},
        {"the cell size", "\033[6;13;6t\033[?63;4c", cell, ""},
        {"the largest sixel image", "\033[?2;0;1000;800S\033[?63;4c", limited, ""},
        {"the largest sixel image, refused", "\033[?2;3;0;0S\033[?63;4c", sixel, ""},
        {"the colour registers", "\033[?1;0;256S\033[?63;4c", registers, ""},
        {"the colour registers, refused", "\033[?1;3;0S\033[?63;4c", sixel, ""},
        {"keys before the replies", "ab\033[A\033[?63;4c", sixel, "ab\033[A"},
        {"keys between them", "\033[6;13;6tx\033[15~\033[1;5Ay\033[?63;4c", cell, "x\033[15~\033[1;5Ay"},
        {"keys behind them", "\033[?63;4cq\033", sixel, "q\033"},
        {"Alt with a key, and Escape", "\033x\033\033[?63;4c", sixel, "\033x\033"},
        {"a report that was not asked for", "\033[8;24;80t\033[?63;4c", sixel, "\033[8;24;80t"},
    };
    for (const Case& c : cases) {
        TerminalReplies replies;
        replies.feed(c.bytes);
        // Without finish, a trailing lone Escape could still be the start of a reply. The case
        // ending in q and Escape expects it among the keys.
        replies.finish();
        EXPECT_EQ(replies.answers(), c.answers) << c.what;
        EXPECT_EQ(keys_of(replies), c.keys) << c.what;
    }
}

TEST(TerminalReplies, TheDeviceAttributesEndTheWait)
{
    TerminalReplies replies;
    // The kitty and cell answers are already whole, yet complete() must stay false until the final
    // c closes the attributes reply.
    replies.feed("\033_Gi=31;OK\033\\\033[6;13;6t\033[?63;1;4");
    EXPECT_FALSE(replies.complete());
    replies.feed("c");
    EXPECT_TRUE(replies.complete());
}

TEST(TerminalReplies, AReplyCutShortGoesOnToTheKeyDecoder)
{
    // The rest comes late, straight to the key decoder, which then has the whole of it.
    TerminalReplies replies;
    replies.feed("k\033[?63;1");
    replies.finish();
    EXPECT_FALSE(replies.complete());
    EXPECT_EQ(keys_of(replies), "k\033[?63;1");
}

TEST(TerminalReplies, NothingInTimeMeansNothingKnown)
{
    TerminalReplies replies;
    replies.finish();
    EXPECT_EQ(replies.answers(), TerminalAnswers{});
    EXPECT_EQ(keys_of(replies), "");
}

TEST(TerminalQueries, AsksTheDeviceAttributesLast)
{
    const std::string kitty_query = "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\";
    struct Case {
        bool ask_kitty;
        bool ask_cell;
    };
    // All four combinations are tried, so each optional query is checked both for being there when
    // asked for and for being absent when not.
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        const std::string queries = terminal_queries(c.ask_kitty, c.ask_cell);
        // A terminal that replies in order has then dealt with the other queries before the reply
        // that ends the wait. Sent earlier, this query could end the wait with answers still to
        // come.
        EXPECT_TRUE(queries.ends_with("\033[c")) << queries;
        EXPECT_EQ(queries.find(kitty_query) != std::string::npos, c.ask_kitty);
        EXPECT_EQ(queries.find("\033[16t") != std::string::npos, c.ask_cell);
    }
}

}  // namespace
}  // namespace korvane
