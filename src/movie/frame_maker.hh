#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/palette.hh"
#include "base/pixel_size.hh"

namespace korvane {

// A key picture in memory: palette indices, a byte a pixel, row after row from the top.
struct KeyImage {
    PixelSize size;
    std::vector<uint8_t> pixels;
    std::vector<Rgb> palette;
};

// Frames made from key pictures twice their size each way, traced as a view twice as large
// is traced to be averaged down 2x2: pixel 0 of a key's row on its window's left edge, the
// last on its right. A frame pixel is the mean of the key pixels it covers, each weighted by
// the share of it that lies under the frame pixel, so that no key pixel is ever enlarged: the
// finer key where the frame pixel lies wholly inside it, the coarser one on the rim. At scale
// 1 every frame pixel is the mean of a 2x2 block of the finer key, each channel rounded to
// the nearest, as a view averaged down from twice its size is. Pure, and the same for every
// split of the rows.
class FrameMaker {
public:
    // A frame whose width on the plane is scale times the finer key's, 1 <= scale <= 2; the
    // coarser key is twice as wide.
    FrameMaker(PixelSize frame, long double scale);

    bool needs_coarser() const { return !m_down.coarser.empty(); }
    // Rows first to end - 1 of the frame, three bytes a pixel (red, green, blue), into rgb,
    // which holds those rows. The keys are the frame's size twice each way; the coarser one
    // may be null where it is not needed.
    void make_rows(const KeyImage& finer, const KeyImage* coarser, uint32_t first, uint32_t end,
                   std::span<uint8_t> rgb) const;

    // Each axis of a box's weights sums to this, and so every pixel's to its square.
    static constexpr uint32_t weight_bits = 12;
    static constexpr size_t most_taps = 5;  // key pixels under a frame pixel of twice their width, or less

    // What a frame pixel covers of a key along one axis: key pixels from first, each weighted
    // by its share.
    struct Box {
        uint32_t first = 0;
        uint32_t taps = 0;
        std::array<uint32_t, most_taps> weights{};
    };
    // One axis of the frame: each pixel's box in the finer key and in the coarser, and the
    // pixels whose boxes lie wholly inside the finer key, [inside_first, inside_end).
    struct Axis {
        std::vector<Box> finer;
        std::vector<Box> coarser;  // none at scale 1
        uint32_t inside_first = 0;
        uint32_t inside_end = 0;
    };
    static Axis axis_of(uint32_t length, long double scale);

private:
    PixelSize m_frame;
    Axis m_across;
    Axis m_down;
};

}  // namespace korvane
