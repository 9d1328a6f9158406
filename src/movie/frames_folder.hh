#pragma once

#include <cstdint>
#include <string>

#include "base/pixel_size.hh"
#include "movie/frame_sink.hh"

namespace korvane {

std::string frame_path(const std::string& folder, uint64_t index);

// A movie's frames as numbered truecolour PNGs in a folder, frame-000000.png on, each written
// whole or not at all; a frame already there is replaced.
class FramesFolder final : public FrameSink {
public:
    FramesFolder(std::string folder, PixelSize size) : m_folder(std::move(folder)), m_size(size) {}

    [[nodiscard]] std::string begin() override;
    [[nodiscard]] std::string add(std::span<const uint8_t> rgb) override;
    [[nodiscard]] std::string finish() override { return {}; }

private:
    std::string m_folder;
    PixelSize m_size;
    uint64_t m_next = 0;
};

}  // namespace korvane
