#include "platform/pictures/cell_matcher.hh"

#include <algorithm>
#include <array>
#include <bit>

namespace korvane {

namespace {

// Bit y * 8 + x of a mask is the cell's pixel x of row y.
constexpr uint64_t rows_from(int first) { return ~uint64_t{0} << (first * cell_pixels); }

constexpr uint64_t columns_below(int last)
{
    const uint64_t row = (uint64_t{1} << last) - 1;
    return row * 0x0101010101010101;
}

constexpr uint64_t top_half = ~rows_from(4);
constexpr uint64_t left_half = columns_below(4);

struct BlockSymbol {
    uint64_t mask;
    std::string_view utf8;
    int count = std::popcount(mask);  // its pixels
};

// One of each symbol and its inverse, which the two colours swapped draw alike, and of each
// pair the one every terminal draws in one cell: the halves and quadrants first, so that a tie
// keeps the plainer shape, then the eighths.
constexpr std::array<BlockSymbol, 19> block_symbols = {{
    {top_half, "\u2580"},
    {~left_half, "\u2590"},
    {top_half & left_half, "\u2598"},
    {top_half & ~left_half, "\u259D"},
    {~top_half & left_half, "\u2596"},
    {~top_half & ~left_half, "\u2597"},
    {(top_half & ~left_half) | (~top_half & left_half), "\u259E"},
    {rows_from(7), "\u2581"},
    {rows_from(6), "\u2582"},
    {rows_from(5), "\u2583"},
    {rows_from(3), "\u2585"},
    {rows_from(2), "\u2586"},
    {~rows_from(1), "\u2594"},
    {~columns_below(7), "\u2595"},
    {columns_below(6), "\u258A"},
    {columns_below(5), "\u258B"},
    {columns_below(3), "\u258D"},
    {columns_below(2), "\u258E"},
    {columns_below(1), "\u258F"},
}};

// The pixels of one palette index in the cell.
struct IndexMask {
    uint8_t index;
    uint64_t mask;
};

struct Sum {
    int64_t red = 0;
    int64_t green = 0;
    int64_t blue = 0;

    void add(const Rgb& color, int count)
    {
        red += int64_t{color.red} * count;
        green += int64_t{color.green} * count;
        blue += int64_t{color.blue} * count;
    }
    Sum operator-(const Sum& other) const { return {red - other.red, green - other.green, blue - other.blue}; }
    // The squared length over the count: the larger, the smaller the error of the mean.
    double weight(int count) const
    {
        return static_cast<double>(red * red + green * green + blue * blue) / count;
    }
    Rgb mean(int count) const
    {
        const auto channel = [count](int64_t total) { return static_cast<uint8_t>((total + count / 2) / count); };
        return {channel(red), channel(green), channel(blue)};
    }
};

}  // namespace

CellMatch match_cell(const uint8_t* pixels, size_t stride, std::span<const Rgb> colors)
{
    const auto color_of = [colors](uint8_t index) { return index < colors.size() ? colors[index] : default_palette[0]; };
    std::array<uint8_t, cell_pixels * cell_pixels> cell{};
    for (size_t y = 0; y < cell_pixels; ++y)
        std::copy_n(pixels + y * stride, cell_pixels, cell.begin() + static_cast<ptrdiff_t>(y * cell_pixels));
    // Each index's pixels, taken in a pass each without branches: most cells have one or two.
    std::array<IndexMask, cell_pixels * cell_pixels> masks;  // the first `used` are set
    size_t used = 0;
    for (uint64_t left = ~uint64_t{0}; left != 0; ++used) {
        const uint8_t index = cell[static_cast<size_t>(std::countr_zero(left))];
        uint64_t mask = 0;
        for (size_t y = 0; y < cell_pixels; ++y) {
            unsigned row = 0;
            for (size_t x = 0; x < cell_pixels; ++x)
                row |= unsigned{cell[y * cell_pixels + x] == index} << x;
            mask |= uint64_t{row} << (y * cell_pixels);
        }
        masks[used] = {index, mask};
        left &= ~mask;
    }
    if (used == 1)
        return {full_block, color_of(masks[0].index), color_of(masks[0].index)};

    Sum all;
    for (size_t c = 0; c < used; ++c)
        all.add(color_of(masks[c].index), std::popcount(masks[c].mask));
    const BlockSymbol* best = nullptr;
    double best_weight = -1;
    Sum best_inside;
    for (const BlockSymbol& symbol : block_symbols) {
        const int count = symbol.count;
        // The last index's pixels inside are the rest of the symbol's.
        Sum inside;
        int counted = 0;
        for (size_t c = 0; c + 1 < used; ++c) {
            const int pixels_inside = std::popcount(masks[c].mask & symbol.mask);
            inside.add(color_of(masks[c].index), pixels_inside);
            counted += pixels_inside;
        }
        inside.add(color_of(masks[used - 1].index), count - counted);
        const double weight = inside.weight(count) + (all - inside).weight(cell_pixels * cell_pixels - count);
        if (weight > best_weight) {
            best = &symbol;
            best_weight = weight;
            best_inside = inside;
        }
    }
    const int count = best->count;
    return {best->utf8, best_inside.mean(count), (all - best_inside).mean(cell_pixels * cell_pixels - count)};
}

}  // namespace korvane
