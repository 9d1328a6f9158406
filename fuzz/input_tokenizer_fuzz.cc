// libFuzzer target for the input tokenizer: any bytes, keys and replies mixed, arriving at any
// times.
//
// The input is what a terminal sends, byte for byte, except that 0xFF followed by g is a pause
// of g milliseconds (g = 0 stands for the byte 0xFF itself). A corpus file thus reads as a
// real sequence, and the fuzzer can still put pauses anywhere, shorter and longer than the
// tokenizer's timeout (a reply whose rest comes late, a wait given up inside one). An odd
// pause ends with an expire() of its own; after an even one the next byte's feed() has to
// notice the time that has passed.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

#include "platform/keys/input_tokenizer.hh"
#include "platform/terminal/terminal_answers.hh"

namespace {

using korvane::InputEvent;
using korvane::InputTokenizer;
using korvane::InputTokens;
using korvane::KeyCode;
using korvane::TerminalAnswers;
using korvane::TerminalReply;
using std::chrono::milliseconds;

constexpr uint8_t pause_marker = 0xFF;
constexpr uint8_t escape = 0x1B;

// Stops the run so that libFuzzer keeps the input; unlike assert it survives NDEBUG.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool is_key(KeyCode key)
{
    return (key >= 1 && key <= 255) || (key >= 257 && key <= 511);
}

// A key, or the mouse at a cell of a terminal's size.
bool is_event(const InputEvent& event)
{
    if (!event.mouse)
        return is_key(event.key);
    return event.key == 0 && event.mouse->column >= 0 && event.mouse->row >= 0 && event.mouse->column < 9999 &&
           event.mouse->row < 9999;
}

// The key a byte is when it comes with nothing held back.
KeyCode key_of(uint8_t byte)
{
    return byte == 0 ? korvane::scan_key(3) : byte == 0x7F ? 8 : byte;
}

// What the tokenizer was given, in order: a byte at a time, or a pause's expire().
struct Step {
    bool expire;
    uint8_t byte;
    milliseconds now;
};

class TokenizerRun {
public:
    void feed(uint8_t byte)
    {
        const bool holding = m_tokenizer.pending();
        m_bytes.push_back(byte);
        m_held_before.push_back(holding);
        m_steps.push_back({false, byte, m_now});
        m_tokenizer.feed(byte, m_now, m_tokens);
        // A byte typed while nothing is held back goes on at once as its key.
        if (!holding && byte < 0x80 && byte != escape)
            require(m_tokens.size() == 1 && m_tokens[0] == korvane::InputToken(InputEvent(key_of(byte))));
        take_tokens();
        // Every byte restarts the wait for the next one.
        if (m_tokenizer.pending())
            require(m_tokenizer.deadline() == m_now + InputTokenizer::escape_timeout);
        check_what_is_held();
    }

    void pause(milliseconds length, bool expire)
    {
        m_now += length;
        if (expire) {
            m_steps.push_back({true, 0, m_now});
            m_tokenizer.expire(m_now, m_tokens);
            take_tokens();
            check_what_is_held();
        }
    }

    void finish()
    {
        m_tokenizer.finish(m_tokens);
        take_tokens();
        require(!m_tokenizer.pending());
        check_replies_take_only_their_bytes();
    }

private:
    void take_tokens()
    {
        for (const korvane::InputToken& token : m_tokens) {
            if (const InputEvent* event = std::get_if<InputEvent>(&token)) {
                require(is_event(*event));
                m_events.push_back(*event);
            } else {
                take_reply(std::get<TerminalReply>(token));
            }
        }
        m_token_count += m_tokens.size();
        require(m_token_count <= m_bytes.size());  // no token comes out of nothing
        m_tokens.clear();
    }

    // A reply begins at its ESC (none can be inside one) and ends at its final byte, or just
    // before the ESC that ends a string; one that began with nothing held back is set aside.
    void take_reply(const TerminalReply& reply)
    {
        const size_t last = m_bytes.back() == escape ? m_bytes.size() - 2 : m_bytes.size() - 1;
        size_t start = last;
        while (m_bytes[start] != escape)
            --start;
        if (!m_held_before[start])
            m_replies.push_back({start, last});

        // What the terminal said stays said.
        const TerminalAnswers before = m_answers;
        m_answers.add(reply);
        require(m_answers.sixel >= before.sixel && m_answers.kitty >= before.kitty &&
                m_answers.attributes >= before.attributes && m_answers.attributes == m_answers.complete());
        require(m_answers.cell.width >= 0 && m_answers.cell.height >= 0 && m_answers.sixel_limit.width >= 0 &&
                m_answers.sixel_limit.height >= 0 && m_answers.sixel_registers >= 0);
    }

    // What the tokenizer holds back is never more than one key, is let go at its deadline and
    // not before, and at the end of input.
    void check_what_is_held() const
    {
        require(m_tokenizer.pending() == m_tokenizer.deadline().has_value());
        if (!m_tokenizer.pending())
            return;
        const milliseconds deadline = *m_tokenizer.deadline();
        require(deadline > m_now);

        InputTokens tokens;
        InputTokenizer early = m_tokenizer;
        early.expire(deadline - milliseconds{1}, tokens);
        require(tokens.empty() && early.pending());

        InputTokenizer on_time = m_tokenizer;
        on_time.expire(deadline, tokens);
        require(tokens.size() <= 1 && !on_time.pending());

        tokens.clear();
        InputTokenizer at_end = m_tokenizer;
        at_end.finish(tokens);
        require(tokens.size() <= 1 && !at_end.pending());
        for (const korvane::InputToken& token : tokens) {
            const InputEvent* event = std::get_if<InputEvent>(&token);
            require(event && is_key(event->key) && !event->mouse);
        }
    }

    // The keys are those of the bytes that came less the replies, in order: the same bytes at
    // the same times with those replies taken out give the same keys and mouse events.
    void check_replies_take_only_their_bytes() const
    {
        InputTokenizer rest;
        InputTokens tokens;
        size_t byte = 0;
        size_t reply = 0;
        for (const Step& step : m_steps) {
            if (step.expire) {
                rest.expire(step.now, tokens);
                continue;
            }
            while (reply < m_replies.size() && m_replies[reply].last < byte)
                ++reply;
            if (reply == m_replies.size() || byte < m_replies[reply].first)
                rest.feed(step.byte, step.now, tokens);
            ++byte;
        }
        rest.finish(tokens);
        std::vector<InputEvent> events;
        for (const korvane::InputToken& token : tokens) {
            if (const InputEvent* event = std::get_if<InputEvent>(&token))
                events.push_back(*event);
        }
        require(events == m_events);
    }

    struct Span {
        size_t first, last;
    };

    InputTokenizer m_tokenizer;
    milliseconds m_now{1000};
    InputTokens m_tokens;
    size_t m_token_count = 0;
    std::vector<Step> m_steps;
    std::vector<uint8_t> m_bytes;
    std::vector<bool> m_held_before;  // for each byte, whether something was held back as it came
    std::vector<InputEvent> m_events;
    std::vector<Span> m_replies;
    TerminalAnswers m_answers;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TokenizerRun run;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != pause_marker) {
            run.feed(data[i]);
        } else if (i + 1 < size) {
            const uint8_t length = data[++i];
            if (length == 0)
                run.feed(pause_marker);
            else
                run.pause(milliseconds{length}, length % 2 == 1);
        }
    }
    run.finish();
    return 0;
}
