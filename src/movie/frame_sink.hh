#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace korvane {

// Where a movie's frames go, in order from the first: each three bytes a pixel (red, green,
// blue), row after row from the top. Each call an empty string, or what went wrong; after a
// failure, or when the sink goes without finishing, nothing of it is left.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Before the first frame, once the key pictures are all there.
    [[nodiscard]] virtual std::string begin() = 0;
    [[nodiscard]] virtual std::string add(std::span<const uint8_t> rgb) = 0;
    [[nodiscard]] virtual std::string finish() = 0;
};

}  // namespace korvane
