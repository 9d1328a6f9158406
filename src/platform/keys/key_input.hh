#pragma once

#include <cstdint>
#include <deque>
#include <span>

#include "platform/keys/key_decoder.hh"

namespace korvane {

// Keys from a file descriptor, decoded and held in a buffer, so that testing for a waiting
// key never blocks and never loses what it read. At end of input every read yields F10.
class KeyInput {
public:
    explicit KeyInput(int fd) : m_fd(fd) {}

    // The next character in the PC's form, waiting for it.
    uint8_t read_char();
    bool key_waiting();
    // Bytes that arrived by another way (e.g. behind a terminal's replies) but are keys.
    void take_bytes(std::span<const uint8_t> bytes);

private:
    void gather(int timeout_ms);
    void queue(const std::vector<KeyCode>& keys);
    static std::chrono::milliseconds now();

    int m_fd;
    KeyDecoder m_decoder;
    std::deque<uint8_t> m_chars;
    bool m_ended = false;
};

}  // namespace korvane
