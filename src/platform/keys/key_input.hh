#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/keys/input_tokenizer.hh"

namespace korvane {

// A key as the PC's keyboard read delivers it: the character, or 0 and then the scan code.
struct PcChars {
    std::array<uint8_t, 2> bytes{};
    std::size_t size = 0;

    const uint8_t* begin() const { return bytes.data(); }
    const uint8_t* end() const { return bytes.data() + size; }
};

PcChars pc_chars(KeyCode key);

// Keys and mouse events from a file descriptor, tokenized and held in a buffer, so that testing
// for a waiting key never blocks and never loses what it read. At end of input every read
// yields F10. Every wait on the input is here, and each one ends at the tokenizer's deadline,
// so that a lone ESC becomes a key without another byte behind it. The terminal's replies
// go to whoever waits for them, and are dropped at any other time.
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

    // The next key or mouse event if one has come, without waiting; F10 once the input has ended.
    std::optional<InputEvent> take_event();
    enum class Wait : uint8_t { input, woken, timed_out };
    // Until an event has come or the input has ended, wake_fd has input, or the time is up.
    Wait wait_for_event(std::chrono::milliseconds longest);

    using Clock = std::chrono::steady_clock;
    // Waits for the terminal's replies to its queries: those that came, once one has; none
    // when the input has ended or the time is up. Keys and mouse events that come meanwhile
    // are queued as ever.
    std::vector<TerminalReply> wait_for_replies(Clock::time_point until);

private:
    Wait wait(bool wakeable, std::optional<Clock::time_point> until);
    bool gather(int timeout_ms, bool wakeable);
    void queue(const InputTokens& tokens);
    bool arrived() const;
    void pass_mouse_events();
    static std::chrono::milliseconds now();

    int m_fd;
    int m_wake_fd;
    InputTokenizer m_tokenizer;
    std::deque<InputEvent> m_events;
    std::optional<std::vector<TerminalReply>> m_replies;  // while someone waits for replies
    std::optional<uint8_t> m_scan_code;  // the second half of a key whose first, 0, was read
    bool m_ended = false;
};

}  // namespace korvane
