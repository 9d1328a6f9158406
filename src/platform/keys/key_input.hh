#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <span>

#include "platform/keys/key_decoder.hh"

namespace korvane {

// Keys from a file descriptor, decoded and held in a buffer, so that testing for a waiting
// key never blocks and never loses what it read. At end of input every read yields F10.
// Every wait on the input is here, and each one ends at the decoder's deadline, so that a
// lone ESC becomes a key without another byte behind it.
class KeyInput {
public:
    // wake_fd: a descriptor whose input ends wait_for_key() early (a signal's pipe); -1: none.
    explicit KeyInput(int fd, int wake_fd = -1) : m_fd(fd), m_wake_fd(wake_fd) {}

    // The next character in the PC's form, waiting for it.
    uint8_t read_char();
    bool key_waiting();
    // Waits for a key or the end of input (true), or until wake_fd has input (false), which
    // its owner reads.
    bool wait_for_key();
    // Bytes that arrived by another way (e.g. behind a terminal's replies) but are keys.
    void take_bytes(std::span<const uint8_t> bytes);

private:
    bool wait(bool wakeable);
    bool gather(int timeout_ms, bool wakeable);
    void queue(const std::vector<KeyCode>& keys);
    static std::chrono::milliseconds now();

    int m_fd;
    int m_wake_fd;
    KeyDecoder m_decoder;
    std::deque<uint8_t> m_chars;
    bool m_ended = false;
};

}  // namespace korvane
