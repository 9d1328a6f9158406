// Random contour plots, watched while they run: the work lists never pass their limits and
// hold only evaluated pixels of their own colour, and nothing off the screen is evaluated.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <sstream>
#include <string>

#include "property/random_plots.hh"

namespace korvane {
namespace {

using property::CheckingHooks;
using property::RandomPlot;

constexpr uint64_t scan_budget = 300'000'000;
constexpr int cases = 48;

// What is wrong with the top counters, or "" when nothing is.
std::string top_fault(const WorkLists& lists)
{
    const auto out_of_range = [](int16_t top, int16_t limit) { return top < -1 || top > limit; };
    for (int code = 1; code <= color_codes; ++code)
        if (out_of_range(lists.band_top[code - 1], band_stack_limit))
            return "band_top of code " + std::to_string(code) + " is " + std::to_string(lists.band_top[code - 1]);
    if (out_of_range(lists.near_spill_top, near_spill_limit))
        return "near_spill_top is " + std::to_string(lists.near_spill_top);
    if (out_of_range(lists.far_spill_top, far_spill_limit))
        return "far_spill_top is " + std::to_string(lists.far_spill_top);
    return "";
}

// A waiting pixel lies on the screen, has been evaluated and has the code it waits under;
// read_point tells all three at once (-1 off the screen, 0 not evaluated).
std::string entry_fault(const PlotRaster& raster, const work_entry& entry, int code, const char* store)
{
    const int16_t stored = raster.read_point(entry.byte_index, entry.bit);
    if (stored == code)
        return "";
    std::ostringstream out;
    out << store << " holds byte " << entry.byte_index << " bit " << int{entry.bit} << " under code " << code
        << ", which the raster reads as " << stored;
    return out.str();
}

template <size_t N>
std::string spill_fault(const PlotRaster& raster, const std::array<work_entry, N>& list, int16_t top,
                        const char* store)
{
    for (int i = 0; i <= top; ++i)
        if (std::string fault = entry_fault(raster, list[i], list[i].color, store); !fault.empty())
            return fault;
    return "";
}

std::string entries_fault(const WorkLists& lists, const PlotRaster& raster)
{
    for (int code = 1; code <= color_codes; ++code)
        for (int i = 0; i <= lists.band_top[code - 1]; ++i)
            if (std::string fault = entry_fault(raster, lists.band_stack[code - 1][i], code, "a band stack");
                !fault.empty())
                return fault;
    if (std::string fault = spill_fault(raster, lists.near_spill, lists.near_spill_top, "near_spill"); !fault.empty())
        return fault;
    return spill_fault(raster, lists.far_spill, lists.far_spill_top, "far_spill");
}

// Looks at the work lists at every keyboard test, tick and bell, and keeps the first fault.
// The tops are cheap to test every time; the entries are tested every so often.
class WorkListWatch {
public:
    WorkListWatch(const WorkLists& lists, const PlotRaster& raster) : m_lists(lists), m_raster(raster) {}

    void look(bool entries_too = false)
    {
        ++m_looks;
        if (!m_fault.empty())
            return;
        m_fault = top_fault(m_lists);
        if (m_fault.empty() && (entries_too || m_looks % 256 == 0))
            m_fault = entries_fault(m_lists, m_raster);
        if (!m_fault.empty())
            m_fault = "look " + std::to_string(m_looks) + ": " + m_fault;
    }

    const std::string& fault() const { return m_fault; }

private:
    const WorkLists& m_lists;
    const PlotRaster& m_raster;
    long m_looks = 0;
    std::string m_fault;
};

long set_bits(const std::array<uint8_t, raster_bytes>& map)
{
    long bits = 0;
    for (uint8_t byte : map)
        bits += std::popcount(byte);
    return bits;
}

TEST(ContourTrace, WorkListsStayWithinTheirLimitsAndHoldOnlyEvaluatedPixelsOfTheirCode)
{
    for (const RandomPlot& p : property::random_plots(1000, cases, scan_budget)) {
        SCOPED_TRACE(::testing::PrintToString(p));
        CheckingHooks hooks(p.stop_at_key_test);
        auto plot = property::set_up_plot(hooks, p);
        WorkListWatch watch(plot->work_lists(), plot->raster());
        hooks.on_check = [&] { watch.look(); };

        const bool completed = property::run_contour_plot(*plot);
        watch.look(true);
        EXPECT_EQ(watch.fault(), "");
        if (completed) {
            const WorkLists& lists = plot->work_lists();
            EXPECT_TRUE(std::all_of(lists.band_top.begin(), lists.band_top.end(), [](int16_t top) { return top == -1; }));
            EXPECT_EQ(lists.near_spill_top, -1);
            EXPECT_EQ(lists.far_spill_top, -1);
        }
        if (HasFailure())
            return;
    }
}

TEST(ContourTrace, EvaluatesOnlyPixelsOnTheScreenAndEachOnceButTheProbesTwo)
{
    for (const RandomPlot& p : property::random_plots(2000, cases, scan_budget)) {
        SCOPED_TRACE(::testing::PrintToString(p));
        CheckingHooks hooks(p.stop_at_key_test);
        auto plot = property::set_up_plot(hooks, p);
        property::run_contour_plot(*plot);

        const PlotRaster& raster = plot->raster();
        const size_t screen_bytes = size_t{bytes_per_row} * p.height;
        ASSERT_EQ(raster.last_byte + 1u, screen_bytes);
        for (size_t i = 0; i < raster_bytes; ++i) {
            const bool on_screen = i < screen_bytes;
            if (!on_screen && (raster.done_map[i] != 0 || raster.inside_map[i] != 0))
                ADD_FAILURE() << "byte " << i << " beyond the screen is marked";
            if ((raster.inside_map[i] & ~raster.done_map[i]) != 0)
                ADD_FAILURE() << "byte " << i << " has inside pixels that are not done";
            if (!on_screen && std::any_of(&raster.pixels[i * 8], &raster.pixels[i * 8] + 8, [](uint8_t c) { return c; }))
                ADD_FAILURE() << "byte " << i << " beyond the screen is painted";
            if (HasFailure())
                return;
        }
        // Off-screen addresses that wrapped back onto the screen would show as extra evaluations.
        const long repeats = plot->counters().points_calculated - set_bits(raster.done_map);
        EXPECT_GE(repeats, 0);
        EXPECT_LE(repeats, 2) << "only the middle-row probe evaluates pixels again: its first and its last";
        EXPECT_EQ(plot->counters().points_at_max_iter, set_bits(raster.inside_map));
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace korvane
