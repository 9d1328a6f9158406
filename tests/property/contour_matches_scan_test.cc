// Random windows, plotted both ways: whatever the contour plot evaluated, whether it ran to
// its end or was stopped, has the colour code that the complete scan gives the same pixel.

#include <gtest/gtest.h>

#include "property/random_plots.hh"

namespace korvane {
namespace {

using property::CheckingHooks;
using property::RandomPlot;

constexpr uint64_t scan_budget = 60'000'000;
constexpr int cases = 32;

TEST(ContourAgainstScan, EveryPixelTheContourPlotEvaluatedHasTheColourTheScanGivesIt)
{
    for (const RandomPlot& p : property::random_plots(3000, cases, scan_budget)) {
        SCOPED_TRACE(::testing::PrintToString(p));
        CheckingHooks contour_hooks(p.stop_at_key_test);
        auto contour = property::set_up_plot(contour_hooks, p);
        property::run_contour_plot(*contour);  // no interior fill: only evaluated pixels count here

        CheckingHooks scan_hooks(0);
        auto scan = property::set_up_plot(scan_hooks, p);
        scan->complete_scan();

        const PlotRaster& traced = contour->raster();
        const PlotRaster& scanned = scan->raster();
        for (uint32_t byte_index = 0; byte_index <= traced.last_byte; ++byte_index) {
            const auto b = static_cast<uint16_t>(byte_index);
            for (uint8_t bit = 0; bit < 8; ++bit) {
                if (!traced.test_done(b, bit))
                    continue;
                ASSERT_EQ(traced.read_point(b, bit), scanned.read_point(b, bit))
                    << "row " << byte_index / bytes_per_row << ", column " << byte_index % bytes_per_row * 8 + bit;
            }
        }
    }
}

}  // namespace
}  // namespace korvane
