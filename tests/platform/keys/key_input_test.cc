// The key input over a pipe, as a terminal's keys or a script's bytes reach it.

#include "platform/keys/key_input.hh"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace korvane {
namespace {

using namespace std::chrono_literals;

struct Pipe {
    int ends[2] = {-1, -1};

    Pipe() { EXPECT_EQ(::pipe(ends), 0); }
    ~Pipe()
    {
        close_writing();
        close_end(ends[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int reading() const { return ends[0]; }
    void put(const std::string& bytes) const
    {
        ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close_writing() { close_end(ends[1]); }

private:
    static void close_end(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// What one wait for a key finds, with the bytes written before it.
TEST(KeyInput, WaitForKeyHonoursTheTokenizersDeadlineAndTheWakeUp)
{
    struct Case {
        const char* name;
        std::string keys;  // written before the wait
        bool key_input_ends;
        bool woken;  // the wake-up descriptor has input before the wait
        bool waiting_at_once;
        bool key_found;
        std::vector<uint8_t> chars;  // what the reads then take
    };
    const Case cases[] = {
        {"LoneEscapeBecomesAKeyAtTheDeadline", "\033", false, false, false, true, {27}},
        {"SequenceIsOneKey", "\033[A", false, false, true, true, {0, 72}},
        {"EndOfInputIsF10", "", true, false, false, true, {0, 68}},
        {"WakeUpWithoutAKey", "", false, true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe keys;
        Pipe wake;
        KeyInput input(keys.reading(), wake.reading());
        keys.put(c.keys);
        if (c.key_input_ends)
            keys.close_writing();
        if (c.woken)
            wake.put("w");
        // A key test first, as the terminal makes before it waits: it takes in what is there.
        EXPECT_EQ(input.key_waiting(), c.waiting_at_once);

        auto waited = std::async(std::launch::async, [&input] { return input.wait_for_key(); });
        // Seconds past the deadline, even on a loaded machine; then a wake-up ends a wait that
        // would never end by itself, so that the fault fails here instead of hanging.
        if (waited.wait_for(10s) != std::future_status::ready)
            wake.put("w");
        EXPECT_EQ(waited.get(), c.key_found);
        for (const uint8_t expected : c.chars)
            EXPECT_EQ(input.read_char(), expected);
        EXPECT_FALSE(input.key_waiting());
    }
}

const MouseEvent click{MouseEvent::Kind::press, MouseEvent::Button::left, 4, 2};
const std::string click_bytes = "\033[<0;5;3M";

// The classic program's reads pass over the mouse; the explorer takes every event in order.
TEST(KeyInput, MouseEventsReachTheEventsAndNeverTheKeys)
{
    Pipe keys;
    KeyInput classic(keys.reading());
    keys.put(click_bytes + "a" + click_bytes);
    EXPECT_TRUE(classic.key_waiting());
    EXPECT_EQ(classic.read_char(), 'a');
    EXPECT_FALSE(classic.key_waiting());

    KeyInput explorer(keys.reading());
    keys.put(click_bytes + "a\033[A");
    EXPECT_EQ(explorer.take_event(), InputEvent(click));
    EXPECT_EQ(explorer.take_event(), InputEvent('a'));
    EXPECT_EQ(explorer.take_event(), InputEvent(key_up));
    EXPECT_EQ(explorer.take_event(), std::nullopt);
    keys.close_writing();
    EXPECT_EQ(explorer.take_event(), InputEvent(key_f10));
    EXPECT_EQ(explorer.take_event(), InputEvent(key_f10));
}

TEST(KeyInput, AWaitForAnEventEndsWithTheEventTheWakeUpOrTheTime)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool woken;
        KeyInput::Wait result;
    };
    const Case cases[] = {
        {"an event already there", click_bytes, false, KeyInput::Wait::input},
        {"a lone ESC, at its deadline", "\033", false, KeyInput::Wait::input},
        {"the wake-up", "", true, KeyInput::Wait::woken},
        {"nothing", "", false, KeyInput::Wait::timed_out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe keys;
        Pipe wake;
        KeyInput input(keys.reading(), wake.reading());
        keys.put(c.bytes);
        if (c.woken)
            wake.put("w");
        EXPECT_EQ(input.wait_for_event(200ms), c.result);
    }
}

// The terminal's replies reach a wait for them, with the keys around them queued as ever; at
// any other time they are no keys and are dropped.
TEST(KeyInput, RepliesGoToTheirWaitAndNowhereElse)
{
    Pipe keys;
    KeyInput input(keys.reading());
    keys.put("a\033[6;16;8tb\033[?62;4c");
    const auto soon = KeyInput::Clock::now() + 5s;
    EXPECT_EQ(input.wait_for_replies(soon), (std::vector<TerminalReply>{CellSizeReport{{8, 16}}, DeviceAttributes{true}}));
    EXPECT_EQ(input.take_event(), InputEvent('a'));
    EXPECT_EQ(input.take_event(), InputEvent('b'));

    keys.put("c\033[?62;4cd");
    EXPECT_EQ(input.read_char(), 'c');
    EXPECT_EQ(input.read_char(), 'd');
    EXPECT_FALSE(input.key_waiting());

    const auto start = KeyInput::Clock::now();
    EXPECT_TRUE(input.wait_for_replies(start + 100ms).empty());
    EXPECT_GE(KeyInput::Clock::now() - start, 100ms);
    keys.close_writing();
    EXPECT_TRUE(input.wait_for_replies(KeyInput::Clock::now() + 5s).empty());
    EXPECT_EQ(input.take_event(), InputEvent(key_f10));
}

TEST(KeyInput, PcCharsAreTheCharacterOrZeroThenScanCode)
{
    struct Case {
        KeyCode key;
        std::vector<uint8_t> chars;
    };
    for (const Case& c : {Case{'a', {'a'}}, Case{233, {233}}, Case{key_alt_p, {0, 25}}, Case{key_f10, {0, 68}}}) {
        const PcChars chars = pc_chars(c.key);
        EXPECT_EQ(std::vector<uint8_t>(chars.begin(), chars.end()), c.chars) << c.key;
    }
}

}  // namespace
}  // namespace korvane
