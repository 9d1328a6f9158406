#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "platform/keys/key_decoder.hh"

namespace korvane {

// Keys and mouse events from a file descriptor, decoded and held in a buffer, so that testing
// for a waiting key never blocks and never loses what it read. At end of input every read
// yields F10. Every wait on the input is here, and each one ends at the decoder's deadline,
// so that a lone ESC becomes a key without another byte behind it.
class KeyInput {
public:
    // wake_fd: a descriptor whose input ends a wait early (a signal's pipe); -1: none.
    explicit KeyInput(int fd, int wake_fd = -1) : m_fd(fd), m_wake_fd(wake_fd) {}

    // The next key's character in the PC's form, waiting for it; mouse events are passed over.
    uint8_t read_char();
    bool key_waiting();
    // Waits for a key or the end of input (true), or until wake_fd has input (false), which
    // its owner reads.
    bool wait_for_key();
    // Bytes that arrived by another way (e.g. behind a terminal's replies) but are keys.
    void take_bytes(std::span<const uint8_t> bytes);

    // The next key or mouse event if one has come, without waiting; F10 once the input has ended.
    std::optional<InputEvent> take_event();
    enum class Wait : uint8_t { input, woken, timed_out };
    // Until an event has come or the input has ended, wake_fd has input, or the time is up.
    Wait wait_for_event(std::chrono::milliseconds longest);

private:
    using Clock = std::chrono::steady_clock;

    Wait wait(bool wakeable, std::optional<Clock::time_point> until);
    bool gather(int timeout_ms, bool wakeable);
    void queue(const InputEvents& events);
    void pass_mouse_events();
    static std::chrono::milliseconds now();

    int m_fd;
    int m_wake_fd;
    KeyDecoder m_decoder;
    std::deque<InputEvent> m_events;
    std::optional<uint8_t> m_scan_code;  // the second half of a key whose first, 0, was read
    bool m_ended = false;
};

}  // namespace korvane
