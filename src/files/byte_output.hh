#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvane {

// Where bytes go as they are made: a file, a pipe, or memory.
class ByteOutput {
public:
    virtual ~ByteOutput() = default;
    // An empty string, or what went wrong.
    [[nodiscard]] virtual std::string write(std::span<const uint8_t> bytes) = 0;
};

// The bytes kept in memory, for pictures that never touch a file.
class MemoryOutput final : public ByteOutput {
public:
    [[nodiscard]] std::string write(std::span<const uint8_t> bytes) override
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return {};
    }
    std::vector<uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace korvane
