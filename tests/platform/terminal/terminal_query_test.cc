/*
 * Runs query_terminal over two pipes, with the test playing the terminal in the same thread.
 * Replies must therefore be written before ask is called, and the queries are read back after it
 * returns. The tests look at how long the call waits, which answers it gathers, and whether typed
 * keys come out of the same KeyInput afterwards.
 */
#include "platform/terminal/terminal_query.hh"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace korvane {
namespace {

using namespace std::chrono_literals;

// The terminal's side of the conversation, over two pipes, the program's keys reading one: no
// window size there, so the cell size is asked for.
class Conversation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::pipe(m_input), 0);
        ASSERT_EQ(::pipe(m_output), 0);
        m_keys = KeyInput(m_input[0]);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp; an end still at -1 only makes close return an
        // error.
        for (int fd : {m_input[0], m_input[1], m_output[0], m_output[1]})
            ::close(fd);
    }

    void terminal_says(const std::string& bytes)
    {
        ASSERT_EQ(::write(m_input[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    std::string terminal_was_asked()
    {
        // One read is enough because the queries are already in the pipe. Call this only after ask
        // has written something: the pipe blocks, and its writing end is open here too.
        char bytes[512];
        const ssize_t n = ::read(m_output[0], bytes, sizeof bytes);
        return n > 0 ? std::string(bytes, size_t(n)) : "";
    }
    TerminalAnswers ask(const TerminalEnvironment& environment, std::chrono::milliseconds patience)
    {
        return query_terminal(m_keys, m_output[1], environment, patience);
    }

    int m_input[2] = {-1, -1};
    int m_output[2] = {-1, -1};
    KeyInput m_keys{-1};
};

TEST_F(Conversation, ASilentTerminalIsWaitedForOnlySoLong)
{
    const auto start = std::chrono::steady_clock::now();
    const TerminalAnswers answers = ask({}, 150ms);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 150ms);
    EXPECT_LT(waited, 1s);
    EXPECT_EQ(answers, TerminalAnswers{});
    EXPECT_EQ(m_keys.take_event(), std::nullopt);
    EXPECT_EQ(terminal_was_asked(), terminal_queries(true, true));
}

TEST_F(Conversation, AnswersEndTheWaitAndTypedKeysAreKept)
{
    // The replies stand between two typed keys, which must come out in their order. The cell
    // report gives the height first, so 6;16;8 becomes 8 wide and 16 high, and the 4 in the device
    // attributes means sixel.
    terminal_says("F\033_Gi=31;OK\033\\\033[6;16;8t\033[?62;4cG");
    const auto start = std::chrono::steady_clock::now();
    const TerminalAnswers answers = ask({}, 5s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(answers.kitty);
    EXPECT_TRUE(answers.sixel);
    EXPECT_EQ(answers.cell, (PixelSize{8, 16}));
    EXPECT_EQ(m_keys.take_event(), InputEvent('F'));
    EXPECT_EQ(m_keys.take_event(), InputEvent('G'));
    EXPECT_EQ(m_keys.take_event(), std::nullopt);
}

TEST_F(Conversation, AMultiplexerIsNotAskedForKittyGraphics)
{
    // Device attributes without sixel, sent beforehand so that ask ends without using up its
    // patience.
    terminal_says("\033[?1;2c");
    TerminalEnvironment tmux;
    tmux.multiplexer = true;
    ask(tmux, 1s);
    EXPECT_EQ(terminal_was_asked(), terminal_queries(false, true));
}

TEST(TerminalQueries, AsksTheDeviceAttributesLast)
{
    const std::string kitty_query = "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\";
    struct Case {
        bool ask_kitty;
        bool ask_cell;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        const std::string queries = terminal_queries(c.ask_kitty, c.ask_cell);
        // The reply to this last query ends the wait, so a query sent after it could have its
        // answer missed.
        EXPECT_TRUE(queries.ends_with("\033[c")) << queries;
        EXPECT_EQ(queries.find(kitty_query) != std::string::npos, c.ask_kitty);
        EXPECT_EQ(queries.find("\033[16t") != std::string::npos, c.ask_cell);
    }
}

}  // namespace
}  // namespace korvane
