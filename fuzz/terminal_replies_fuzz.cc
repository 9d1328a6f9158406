// libFuzzer target for the reader of the terminal's replies: any bytes, in any order, with the
// wait given up anywhere.
//
// The input is what a terminal sends, byte for byte, except that 0xFF followed by g is the end
// of the wait, finish(), for g > 0, and the byte 0xFF itself for g = 0. A corpus file thus reads
// as a real exchange, and the fuzzer can still give up the wait anywhere.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/terminal/terminal_replies.hh"

namespace {

using korvane::TerminalAnswers;
using korvane::TerminalReplies;

constexpr uint8_t finish_marker = 0xFF;
constexpr uint8_t escape = 0x1B;
// A reply is held while it comes: at most 64 bytes, and the ESC that may end a string.
constexpr size_t longest_held = 65;

// Stops the run so that libFuzzer keeps the input; unlike assert it survives NDEBUG.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

class RepliesRun {
public:
    void feed(uint8_t byte)
    {
        const bool holding = held() > 0;
        m_bytes.push_back(byte);
        m_replies.feed(byte);
        const std::vector<uint8_t> keys = take_keys();
        // A key typed while no reply is under way goes on at once, untouched.
        if (!holding && byte != escape)
            require(keys.size() == 1 && keys.front() == byte);
        require(held() <= longest_held);
        check_answers();
    }

    void finish()
    {
        m_replies.finish();
        take_keys();
        require(held() == 0);
        check_answers();
    }

private:
    std::vector<uint8_t> take_keys()
    {
        std::vector<uint8_t> keys = m_replies.take_keys();
        // Keys are the bytes that came, in their order, less the replies: nothing is made up.
        for (const uint8_t key : keys) {
            while (m_matched < m_bytes.size() && m_bytes[m_matched] != key)
                ++m_matched;
            require(m_matched < m_bytes.size());
            ++m_matched;
        }
        return keys;
    }

    // How many bytes the reader holds back: those that the end of the wait would let go.
    size_t held() const
    {
        TerminalReplies ended = m_replies;
        ended.finish();
        return ended.take_keys().size();
    }

    // What the terminal said stays said.
    void check_answers()
    {
        const TerminalAnswers& now = m_replies.answers();
        require(now.sixel >= m_answers.sixel && now.kitty >= m_answers.kitty &&
                now.attributes >= m_answers.attributes && now.attributes == m_replies.complete());
        require(now.cell.width >= 0 && now.cell.height >= 0 && now.sixel_limit.width >= 0 &&
                now.sixel_limit.height >= 0);
        m_answers = now;
    }

    TerminalReplies m_replies;
    TerminalAnswers m_answers;
    std::vector<uint8_t> m_bytes;
    size_t m_matched = 0;  // the bytes that the keys so far account for
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RepliesRun run;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != finish_marker) {
            run.feed(data[i]);
        } else if (i + 1 < size) {
            if (data[++i] == 0)
                run.feed(finish_marker);
            else
                run.finish();
        }
    }
    run.finish();
    return 0;
}
