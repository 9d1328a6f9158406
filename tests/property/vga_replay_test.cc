// Random whole plots replayed on the VGA realisation of the raster and on the raster in memory:
// the same operations, in the same order, must leave the same planes and read back the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <array>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "property/random_plots.hh"
#include "raster/vga/vga_adapter.hh"
#include "raster/vga/vga_raster.hh"

namespace korvane {
namespace {

using property::CheckingHooks;
using property::RandomPlot;

constexpr uint64_t scan_budget = 300'000'000;
constexpr int cases = 24;

// The ring of a pixel as the tracer forms it, byte ends carried, off-screen addresses and all.
std::array<pixel_ref, 8> ring_of(pixel_ref pixel)
{
    std::array<pixel_ref, 8> ring;
    for (size_t k = 0; k < ring.size(); ++k) {
        auto byte_index = static_cast<uint16_t>(pixel.byte_index + byte_delta[k]);
        int bit = pixel.bit + bit_delta[k];
        if (bit < 0)
            bit = 7, --byte_index;
        else if (bit > 7)
            bit = 0, ++byte_index;
        ring[k] = pixel_ref{byte_index, static_cast<uint8_t>(bit)};
    }
    return ring;
}

// Both realisations side by side; every read is asked of both and the first disagreement kept.
struct TwinRasters {
    VgaAdapter adapter;
    VgaRaster vga{adapter};
    PlotRaster memory;
    std::string first_difference;

    explicit TwinRasters(uint16_t last_byte) { vga.last_byte = memory.last_byte = last_byte; }

    void evaluated(pixel_ref pixel, uint8_t color, bool inside)
    {
        for (PixelMaps* maps : {static_cast<PixelMaps*>(&vga), static_cast<PixelMaps*>(&memory)}) {
            maps->mark_done(pixel.byte_index, pixel.bit);
            if (inside)
                maps->mark_inside(pixel.byte_index, pixel.bit);
        }
        vga.plot_pixel(pixel.byte_index, bit_mask[pixel.bit], color);
        memory.plot_pixel(pixel.byte_index, bit_mask[pixel.bit], color);
    }

    void draw_run(uint8_t color, uint8_t mask, uint16_t start, uint16_t byte_count)
    {
        vga.draw_run(color, mask, start, byte_count);
        memory.draw_run(color, mask, start, byte_count);
    }

    void blacken_inside()
    {
        vga.blacken_inside();
        memory.blacken_inside();
    }

    void read(pixel_ref pixel)
    {
        const int16_t from_vga = vga.read_point(pixel.byte_index, pixel.bit);
        const int16_t from_memory = memory.read_point(pixel.byte_index, pixel.bit);
        if (from_vga != from_memory && first_difference.empty()) {
            std::ostringstream out;
            out << "read_point(" << pixel.byte_index << ", " << int{pixel.bit} << "): VGA " << from_vga
                << ", memory " << from_memory;
            first_difference = out.str();
        }
    }

    // The whole segment: beyond the screen the VGA memory stays as it was, zero.
    std::string planes_difference() const
    {
        for (int plane = 0; plane < 4; ++plane)
            for (size_t offset = 0; offset < VgaAdapter::plane_size; ++offset) {
                const auto b = static_cast<uint16_t>(offset);
                const uint8_t want = offset < raster_bytes ? memory.plane_byte(plane, b) : 0;
                if (adapter.plane_byte(plane, b) != want)
                    return "plane " + std::to_string(plane) + ", byte " + std::to_string(offset);
            }
        return "";
    }
};

// The plot's evaluations, in a shuffled order, each followed by the reads of its ring as the
// tracer makes them; a shuffle puts reads between writes everywhere on the screen.
void replay_evaluations(TwinRasters& twins, const PlotRaster& traced, unsigned seed)
{
    std::vector<pixel_ref> evaluated;
    for (uint32_t byte_index = 0; byte_index <= traced.last_byte; ++byte_index)
        for (uint8_t bit = 0; bit < 8; ++bit)
            if (traced.test_done(static_cast<uint16_t>(byte_index), bit))
                evaluated.push_back(pixel_ref{static_cast<uint16_t>(byte_index), bit});
    std::shuffle(evaluated.begin(), evaluated.end(), std::mt19937(seed));
    for (const pixel_ref& pixel : evaluated) {
        const bool inside = (traced.inside_map[pixel.byte_index] & bit_mask[pixel.bit]) != 0;
        twins.evaluated(pixel, traced.pixels[size_t{pixel.byte_index} * 8 + pixel.bit], inside);
        for (const pixel_ref& neighbour : ring_of(pixel))
            twins.read(neighbour);
    }
}

// The pixels of the byte that the interior fill painted in this colour.
uint8_t filled_mask(const PlotRaster& before, const PlotRaster& after, uint32_t byte_index, uint8_t color)
{
    uint8_t mask = 0;
    for (uint8_t bit = 0; bit < 8; ++bit) {
        const size_t i = size_t{byte_index} * 8 + bit;
        if (after.pixels[i] != before.pixels[i] && after.pixels[i] == color)
            mask |= bit_mask[bit];
    }
    return mask;
}

// What the interior fill painted, found as the difference it made, painted again as the fill
// paints: whole bytes in one run, each run after the reads of its two bounds.
void replay_fill(TwinRasters& twins, const PlotRaster& before, const PlotRaster& after)
{
    for (uint32_t byte_index = 0; byte_index <= before.last_byte;) {
        uint32_t next = byte_index + 1;
        for (uint8_t color = 1; color <= 15; ++color) {
            const uint8_t mask = filled_mask(before, after, byte_index, color);
            if (mask == 0)
                continue;
            uint32_t end = byte_index + 1;
            while (mask == 0xFF && end <= before.last_byte && filled_mask(before, after, end, color) == 0xFF)
                ++end;
            twins.read(pixel_ref{static_cast<uint16_t>(byte_index - 1), 7});
            twins.read(pixel_ref{static_cast<uint16_t>(end), 0});
            twins.draw_run(color, mask, static_cast<uint16_t>(byte_index), static_cast<uint16_t>(end - byte_index));
            next = end;
        }
        byte_index = next;
    }
}

TEST(VgaReplay, AWholePlotLeavesTheSamePlanesOnTheVgaAsInMemory)
{
    for (const RandomPlot& p : property::random_plots(4000, cases, scan_budget)) {
        SCOPED_TRACE(::testing::PrintToString(p));
        CheckingHooks hooks(p.stop_at_key_test);
        auto plot = property::set_up_plot(hooks, p);
        property::run_contour_plot(*plot);
        const auto traced = std::make_unique<PlotRaster>(plot->raster());
        plot->interior_fill();
        plot->blacken_inside();

        auto twins = std::make_unique<TwinRasters>(traced->last_byte);
        replay_evaluations(*twins, *traced, p.seed);
        replay_fill(*twins, *traced, plot->raster());
        twins->blacken_inside();

        EXPECT_EQ(twins->first_difference, "");
        EXPECT_EQ(twins->planes_difference(), "");
        EXPECT_TRUE(twins->memory.pixels == plot->raster().pixels) << "the replay differs from the plot itself";
        for (uint32_t byte_index = 0; byte_index <= traced->last_byte; ++byte_index)
            for (uint8_t bit = 0; bit < 8; ++bit)
                twins->read(pixel_ref{static_cast<uint16_t>(byte_index), bit});
        EXPECT_EQ(twins->first_difference, "");
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace korvane
