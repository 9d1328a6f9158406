#include "platform/keys/key_input.hh"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>
#include <variant>

namespace korvane {

std::chrono::milliseconds KeyInput::now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
}

PcChars pc_chars(KeyCode key)
{
    if (key < 256)
        return {{static_cast<uint8_t>(key), 0}, 1};
    return {{0, static_cast<uint8_t>(key - 256)}, 2};
}

void KeyInput::queue(const InputTokens& tokens)
{
    for (const InputToken& token : tokens) {
        if (const InputEvent* event = std::get_if<InputEvent>(&token))
            m_events.push_back(*event);
        else if (m_replies)
            m_replies->push_back(std::get<TerminalReply>(token));
    }
}

// What a wait waits for: replies while someone waits for them, else an event.
bool KeyInput::arrived() const
{
    return m_replies ? !m_replies->empty() : !m_events.empty();
}

// Reads what arrives within timeout_ms (-1: until something does) and decodes it. True when
// the wake-up descriptor has input.
bool KeyInput::gather(int timeout_ms, bool wakeable)
{
    InputTokens tokens;
    // A negative descriptor is left out of the poll.
    std::array<pollfd, 2> waits{{{m_fd, POLLIN, 0}, {wakeable ? m_wake_fd : -1, POLLIN, 0}}};
    const int ready = ::poll(waits.data(), waits.size(), timeout_ms);
    if (ready > 0 && waits[0].revents != 0) {
        uint8_t bytes[256];
        const ssize_t n = ::read(m_fd, bytes, sizeof bytes);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                m_tokenizer.feed(bytes[i], now(), tokens);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            // End of input, or an input that can no longer be read (a hung-up terminal).
            m_tokenizer.finish(tokens);
            m_ended = true;
        }
    } else if (ready < 0 && errno != EINTR) {
        m_tokenizer.finish(tokens);
        m_ended = true;
    }
    m_tokenizer.expire(now(), tokens);
    queue(tokens);
    return ready > 0 && waits[1].revents != 0;
}

// Until what is waited for has come or the input ends. Bytes held back for more are given up
// at the tokenizer's deadline, so no wait outlasts it.
KeyInput::Wait KeyInput::wait(bool wakeable, std::optional<Clock::time_point> until)
{
    while (!arrived() && !m_ended) {
        std::optional<std::chrono::milliseconds> left;
        if (const auto deadline = m_tokenizer.deadline())
            left = *deadline - now();
        if (until) {
            const auto to_end = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now());
            if (to_end.count() <= 0)
                return Wait::timed_out;
            left = left ? std::min(*left, to_end) : to_end;
        }
        const int timeout_ms = left ? static_cast<int>(std::max<int64_t>(0, left->count())) : -1;
        if (gather(timeout_ms, wakeable))
            return Wait::woken;
    }
    return Wait::input;
}

// The classic program never asks for mouse reports; any that come are not keys.
void KeyInput::pass_mouse_events()
{
    while (!m_events.empty() && m_events.front().mouse)
        m_events.pop_front();
}

uint8_t KeyInput::read_char()
{
    if (m_scan_code) {
        const uint8_t scan_code = *m_scan_code;
        m_scan_code.reset();
        return scan_code;
    }
    pass_mouse_events();
    while (m_events.empty() && !m_ended) {
        wait(false, std::nullopt);
        pass_mouse_events();
    }
    const KeyCode key = m_events.empty() ? key_f10 : m_events.front().key;
    if (!m_events.empty())
        m_events.pop_front();
    const PcChars chars = pc_chars(key);
    if (chars.size == 2)
        m_scan_code = chars.bytes[1];
    return chars.bytes[0];
}

bool KeyInput::wait_for_key()
{
    for (;;) {
        pass_mouse_events();
        if (m_scan_code || !m_events.empty() || m_ended)
            return true;
        if (wait(true, std::nullopt) == Wait::woken)
            return false;
    }
}

bool KeyInput::key_waiting()
{
    pass_mouse_events();
    if (!m_scan_code && m_events.empty() && !m_ended) {
        gather(0, false);
        pass_mouse_events();
    }
    return m_scan_code || !m_events.empty();
}

std::optional<InputEvent> KeyInput::take_event()
{
    if (m_events.empty() && !m_ended)
        gather(0, false);
    if (m_events.empty())
        return m_ended ? std::optional<InputEvent>(key_f10) : std::nullopt;
    const InputEvent event = m_events.front();
    m_events.pop_front();
    return event;
}

KeyInput::Wait KeyInput::wait_for_event(std::chrono::milliseconds longest)
{
    return wait(true, Clock::now() + longest);
}

std::vector<TerminalReply> KeyInput::wait_for_replies(Clock::time_point until)
{
    m_replies.emplace();
    wait(false, until);
    std::vector<TerminalReply> replies = std::move(*m_replies);
    m_replies.reset();
    return replies;
}

}  // namespace korvane
