#include "platform/keys/key_input.hh"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace korvane {

std::chrono::milliseconds KeyInput::now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void KeyInput::queue(const std::vector<KeyCode>& keys)
{
    for (KeyCode key : keys)
        for (uint8_t c : pc_chars(key))
            m_chars.push_back(c);
}

void KeyInput::take_bytes(std::span<const uint8_t> bytes)
{
    std::vector<KeyCode> keys;
    for (uint8_t byte : bytes)
        m_decoder.feed(byte, now(), keys);
    queue(keys);
}

// Reads what arrives within timeout_ms (-1: until something does) and decodes it. True when
// the wake-up descriptor has input.
bool KeyInput::gather(int timeout_ms, bool wakeable)
{
    std::vector<KeyCode> keys;
    // A negative descriptor is left out of the poll.
    std::array<pollfd, 2> waits{{{m_fd, POLLIN, 0}, {wakeable ? m_wake_fd : -1, POLLIN, 0}}};
    const int ready = ::poll(waits.data(), waits.size(), timeout_ms);
    if (ready > 0 && waits[0].revents != 0) {
        uint8_t bytes[256];
        const ssize_t n = ::read(m_fd, bytes, sizeof bytes);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                m_decoder.feed(bytes[i], now(), keys);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            // End of input, or an input that can no longer be read (a hung-up terminal).
            m_decoder.finish(keys);
            m_ended = true;
        }
    } else if (ready < 0 && errno != EINTR) {
        m_decoder.finish(keys);
        m_ended = true;
    }
    m_decoder.expire(now(), keys);
    queue(keys);
    return ready > 0 && waits[1].revents != 0;
}

// Until a key is queued or the input ends; false when woken first. Bytes held back for more
// are given up at the decoder's deadline, so no wait outlasts it.
bool KeyInput::wait(bool wakeable)
{
    while (m_chars.empty() && !m_ended) {
        int timeout_ms = -1;
        if (const auto deadline = m_decoder.deadline())
            timeout_ms = static_cast<int>(std::max<int64_t>(0, (*deadline - now()).count()));
        if (gather(timeout_ms, wakeable))
            return false;
    }
    return true;
}

uint8_t KeyInput::read_char()
{
    wait(false);
    if (m_chars.empty()) {
        m_chars.push_back(0);
        m_chars.push_back(scan_code::f10);
    }
    const uint8_t c = m_chars.front();
    m_chars.pop_front();
    return c;
}

bool KeyInput::wait_for_key()
{
    return wait(true);
}

bool KeyInput::key_waiting()
{
    if (m_chars.empty() && !m_ended)
        gather(0, false);
    return !m_chars.empty();
}

}  // namespace korvane
