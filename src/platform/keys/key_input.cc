#include "platform/keys/key_input.hh"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace korvane {

std::chrono::milliseconds KeyInput::now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
}

void KeyInput::queue(const InputEvents& events)
{
    m_events.insert(m_events.end(), events.begin(), events.end());
}

void KeyInput::take_bytes(std::span<const uint8_t> bytes)
{
    InputEvents events;
    for (uint8_t byte : bytes)
        m_decoder.feed(byte, now(), events);
    queue(events);
}

// Reads what arrives within timeout_ms (-1: until something does) and decodes it. True when
// the wake-up descriptor has input.
bool KeyInput::gather(int timeout_ms, bool wakeable)
{
    InputEvents events;
    // A negative descriptor is left out of the poll.
    std::array<pollfd, 2> waits{{{m_fd, POLLIN, 0}, {wakeable ? m_wake_fd : -1, POLLIN, 0}}};
    const int ready = ::poll(waits.data(), waits.size(), timeout_ms);
    if (ready > 0 && waits[0].revents != 0) {
        uint8_t bytes[256];
        const ssize_t n = ::read(m_fd, bytes, sizeof bytes);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                m_decoder.feed(bytes[i], now(), events);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            // End of input, or an input that can no longer be read (a hung-up terminal).
            m_decoder.finish(events);
            m_ended = true;
        }
    } else if (ready < 0 && errno != EINTR) {
        m_decoder.finish(events);
        m_ended = true;
    }
    m_decoder.expire(now(), events);
    queue(events);
    return ready > 0 && waits[1].revents != 0;
}

// Until an event is queued or the input ends. Bytes held back for more are given up at the
// decoder's deadline, so no wait outlasts it.
KeyInput::Wait KeyInput::wait(bool wakeable, std::optional<Clock::time_point> until)
{
    while (m_events.empty() && !m_ended) {
        std::optional<std::chrono::milliseconds> left;
        if (const auto deadline = m_decoder.deadline())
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

}  // namespace korvane
