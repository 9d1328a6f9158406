#include "movie/frame_maker.hh"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace korvane {

namespace {

constexpr uint32_t whole_weight = uint32_t{1} << FrameMaker::weight_bits;

using Box = FrameMaker::Box;

// The key pixels under [low, high) of a key length pixels long, pixel p covering [p, p + 1),
// each weighted by its share of the length, rounded so that the shares sum to whole_weight.
Box box_over(long double low, long double high, uint32_t length)
{
    // A coarser key's edge may lie a rounding error inside the frame's.
    low = std::max<long double>(low, 0);
    high = std::min<long double>(high, length);
    Box box;
    box.first = static_cast<uint32_t>(std::floor(low));
    const auto end = std::min(length, static_cast<uint32_t>(std::ceil(high)));
    uint32_t before = 0;
    for (uint32_t pixel = box.first; pixel < end; ++pixel) {
        const long double upto = std::min<long double>(pixel + 1, high);
        const auto share = static_cast<uint32_t>(std::llround(whole_weight * (upto - low) / (high - low)));
        if (share == before && box.taps == 0) {
            ++box.first;  // a sliver too thin to count
            continue;
        }
        assert(box.taps < FrameMaker::most_taps);
        box.weights[box.taps++] = share - before;
        before = share;
    }
    while (box.taps > 1 && box.weights[box.taps - 1] == 0)
        --box.taps;
    return box;
}

// The sums of a key pixel's colour for the rows of a box, channel by channel.
using ColumnSums = std::vector<uint32_t>;

// Frame pixels from to to - 1 of a row of the frame, from the key over the rows of the box
// down, each column's box across.
void sample(const KeyImage& key, const std::array<Rgb, 256>& colours, const Box& down, std::span<const Box> across,
            uint32_t from, uint32_t to, uint8_t* out, ColumnSums& sums)
{
    const uint32_t first = across[from].first;
    const uint32_t end = across[to - 1].first + across[to - 1].taps;
    std::fill_n(sums.begin(), 3 * size_t{end - first}, 0);
    const auto width = static_cast<size_t>(key.size.width);
    for (uint32_t tap = 0; tap < down.taps; ++tap) {
        const uint8_t* pixel = key.pixels.data() + (down.first + tap) * width + first;
        const uint32_t weight = down.weights[tap];
        uint32_t* sum = sums.data();
        for (uint32_t x = first; x < end; ++x, ++pixel, sum += 3) {
            const Rgb colour = colours[*pixel];
            sum[0] += weight * colour.red;
            sum[1] += weight * colour.green;
            sum[2] += weight * colour.blue;
        }
    }
    constexpr uint32_t half = uint32_t{1} << (2 * FrameMaker::weight_bits - 1);
    for (uint32_t x = from; x < to; ++x) {
        const Box& box = across[x];
        const uint32_t* sum = sums.data() + 3 * size_t{box.first - first};
        uint32_t red = half;
        uint32_t green = half;
        uint32_t blue = half;
        for (uint32_t tap = 0; tap < box.taps; ++tap, sum += 3) {
            const uint32_t weight = box.weights[tap];
            red += weight * sum[0];
            green += weight * sum[1];
            blue += weight * sum[2];
        }
        uint8_t* pixel = out + 3 * size_t{x};
        pixel[0] = static_cast<uint8_t>(red >> (2 * FrameMaker::weight_bits));
        pixel[1] = static_cast<uint8_t>(green >> (2 * FrameMaker::weight_bits));
        pixel[2] = static_cast<uint8_t>(blue >> (2 * FrameMaker::weight_bits));
    }
}

std::array<Rgb, 256> colours_of(const KeyImage& key)
{
    std::array<Rgb, 256> colours{};  // no index can lie beyond it
    std::copy_n(key.palette.begin(), std::min<size_t>(key.palette.size(), colours.size()), colours.begin());
    return colours;
}

}  // namespace

FrameMaker::Axis FrameMaker::axis_of(uint32_t length, long double scale)
{
    // Frame pixel i covers [length (1 - s) + 2 i s, length (1 - s) + 2 (i + 1) s) of a key
    // twice its length, whose width on the plane is 1 / s of the frame's: the frame's centre
    // and the key's lie on one another, and at s = 1 the frame pixel is the key's 2i and 2i + 1.
    const uint32_t key_length = 2 * length;
    const auto edge = [length](long double s, uint32_t i) { return length * (1 - s) + 2 * i * s; };
    Axis axis;
    axis.inside_first = length;
    for (uint32_t i = 0; i < length; ++i) {
        const long double low = edge(scale, i);
        const long double high = edge(scale, i + 1);
        const bool inside = low >= 0 && high <= key_length;
        axis.finer.push_back(inside ? box_over(low, high, key_length) : Box{});  // the rim's is the coarser's
        if (inside) {
            axis.inside_first = std::min(axis.inside_first, i);
            axis.inside_end = i + 1;
        }
        if (scale != 1)
            axis.coarser.push_back(box_over(edge(scale / 2, i), edge(scale / 2, i + 1), key_length));
    }
    if (axis.inside_end == 0)
        axis.inside_first = 0;
    return axis;
}

FrameMaker::FrameMaker(PixelSize frame, long double scale)
    : m_frame(frame), m_across(axis_of(frame.width, scale)),
      m_down(axis_of(frame.height, scale))
{
}

void FrameMaker::make_rows(const KeyImage& finer, const KeyImage* coarser, uint32_t first, uint32_t end,
                           std::span<uint8_t> rgb) const
{
    const auto width = m_frame.width;
    assert(finer.size == (PixelSize{2 * m_frame.width, 2 * m_frame.height}));
    assert(!needs_coarser() || (coarser != nullptr && coarser->size == finer.size));
    assert(rgb.size() >= size_t{end - first} * width * 3);
    const std::array<Rgb, 256> finer_colours = colours_of(finer);
    const std::array<Rgb, 256> coarser_colours = coarser != nullptr ? colours_of(*coarser) : finer_colours;
    ColumnSums sums(3 * static_cast<size_t>(finer.size.width));
    const uint32_t inside_first = m_across.inside_first;
    const uint32_t inside_end = m_across.inside_end;
    for (uint32_t y = first; y < end; ++y) {
        uint8_t* out = rgb.data() + size_t{y - first} * width * 3;
        const Box& down_coarser = needs_coarser() ? m_down.coarser[y] : m_down.finer[y];
        if (y < m_down.inside_first || y >= m_down.inside_end || inside_first >= inside_end) {
            sample(*coarser, coarser_colours, down_coarser, m_across.coarser, 0, width, out, sums);
            continue;
        }
        sample(finer, finer_colours, m_down.finer[y], m_across.finer, inside_first, inside_end, out, sums);
        if (inside_first > 0)
            sample(*coarser, coarser_colours, down_coarser, m_across.coarser, 0, inside_first, out, sums);
        if (inside_end < width)
            sample(*coarser, coarser_colours, down_coarser, m_across.coarser, inside_end, width, out, sums);
    }
}

}  // namespace korvane
