#pragma once

// Seeded random plots for the property tests: windows wide and tiny, inside, around and far
// from the set, limits from 1 to 4096 and a few far higher, both screens, both colour schemes,
// and some plots stopped by a key part-way.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <ostream>
#include <random>
#include <vector>

#include "strategies/plot.hh"

namespace korvane::property {

struct RandomPlot {
    unsigned seed = 0;
    View view;
    uint32_t max_iter = 1;
    int16_t height = largest_screen_height;
    ColorScheme colors = ColorScheme::cyclic;
    long stop_at_key_test = 0;  // a key is waiting from this keyboard test on; 0: none ever
};

inline std::ostream& operator<<(std::ostream& out, const RandomPlot& p)
{
    out.precision(17);
    return out << "seed " << p.seed << ": x " << p.view.x_min << " .. " << p.view.x_max << ", y " << p.view.y_min
               << " .. " << p.view.y_max << ", max_iter " << p.max_iter << ", 640x" << p.height << ", "
               << (p.colors == ColorScheme::logged ? "logged" : "cyclic") << ", key at test " << p.stop_at_key_test;
}

// A point near the boundary of the set: bisected along a ray from 0, which lies inside.
inline double boundary_radius(double angle, uint32_t max_iter)
{
    double inside = 0;
    double outside = 2.5;
    for (int i = 0; i < 50; ++i) {
        const double middle = (inside + outside) / 2;
        const bool escapes = escape_count(middle * std::cos(angle), middle * std::sin(angle), max_iter) <= max_iter;
        (escapes ? outside : inside) = middle;
    }
    return outside;
}

// Lowers the limit until a complete scan of the window would take at most `budget` steps of
// z <- z^2 + c, judged from a coarse grid, so that every case stays quick.
inline uint32_t affordable_max_iter(const View& view, uint32_t max_iter, uint64_t budget)
{
    constexpr int columns = 16;
    constexpr int rows = 12;
    const uint32_t probe_limit = std::min<uint32_t>(max_iter, 8192);
    std::vector<uint32_t> counts;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const double x = view.x_min + (view.x_max - view.x_min) * (column + 0.5) / columns;
            const double y = view.y_min + (view.y_max - view.y_min) * (row + 0.5) / rows;
            const uint32_t count = escape_count(x, y, probe_limit);
            counts.push_back(count > probe_limit ? highest_max_iter + 1 : count);  // inside: costs the limit
        }
    const auto scan_cost = [&](uint32_t limit) {
        uint64_t steps = 0;
        for (uint32_t count : counts)
            steps += std::min(count, limit);
        return steps * (uint64_t{screen_width} * largest_screen_height / counts.size());
    };
    while (max_iter > 1 && scan_cost(max_iter) > budget)
        max_iter /= 2;
    return max_iter;
}

inline RandomPlot random_plot(unsigned seed, uint64_t scan_budget)
{
    std::mt19937_64 rng(seed);
    const auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng); };
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };

    uint32_t max_iter = 0;
    switch (pick(0, 15)) {
    case 0: max_iter = 1; break;
    case 1: max_iter = 4096; break;
    case 2: max_iter = 32768; break;
    case 3: max_iter = highest_max_iter; break;
    default: max_iter = static_cast<uint32_t>(std::lround(std::pow(2, uniform(0, 12))));
    }

    double cx = 0;
    double cy = 0;
    double width = 0;
    const int place = pick(0, 19);
    if (place < 3) {  // the whole set, more or less
        cx = uniform(-0.9, -0.1), cy = uniform(-0.3, 0.3), width = uniform(2.5, 5);
    } else if (place < 11) {  // anywhere around it, at any scale down to the fine
        cx = uniform(-2.2, 0.8), cy = uniform(-1.3, 1.3), width = std::pow(10, uniform(-6, 0.5));
    } else if (place < 16) {
        // Tiny, on the boundary as this limit sees it, down to the last bits of a double. Nearly
        // every pixel there takes about the limit's steps, so the limit is lowered first: lowering
        // it afterwards would put the window inside.
        max_iter = static_cast<uint32_t>(
            std::clamp<uint64_t>(scan_budget / (uint64_t{screen_width} * largest_screen_height), 1, max_iter));
        const double angle = uniform(0, 2 * std::numbers::pi);
        const double radius = boundary_radius(angle, max_iter);
        cx = radius * std::cos(angle), cy = radius * std::sin(angle), width = std::pow(10, uniform(-13, -3));
    } else if (place < 18) {  // inside: in the main cardioid or the disc to its left
        if (pick(0, 1) == 0)
            cx = uniform(-0.3, 0.1), cy = uniform(-0.3, 0.3);
        else
            cx = uniform(-1.1, -0.9), cy = uniform(-0.08, 0.08);
        width = std::pow(10, uniform(-5, -1.5));
    } else {  // far outside, where everything escapes at once
        const double angle = uniform(0, 2 * std::numbers::pi);
        const double radius = uniform(2.5, 20);
        cx = radius * std::cos(angle), cy = radius * std::sin(angle), width = std::pow(10, uniform(-3, 1));
    }
    const double height = width * 0.75 * std::pow(2, uniform(-1, 1));

    RandomPlot p;
    p.seed = seed;
    p.view = View{cx + width / 2, cx - width / 2, cy + height / 2, cy - height / 2};
    p.max_iter = affordable_max_iter(p.view, max_iter, scan_budget);
    p.height = pick(0, 2) == 0 ? 350 : largest_screen_height;
    p.colors = pick(0, 1) == 0 ? ColorScheme::logged : ColorScheme::cyclic;
    if (pick(0, 3) == 0)
        p.stop_at_key_test = pick(1, 3000);  // in the seeding or early in the trace
    return p;
}

// KORVANE_PROPERTY_CASES, where set, caps the number of cases of every property.
inline int case_count(int wanted)
{
    const char* cap = std::getenv("KORVANE_PROPERTY_CASES");
    return cap ? std::clamp(std::atoi(cap), 1, wanted) : wanted;
}

// scan_budget: steps of z <- z^2 + c that a complete scan of one case may take at most
// (10 million are about 50 ms here).
inline std::vector<RandomPlot> random_plots(unsigned first_seed, int wanted, uint64_t scan_budget)
{
    std::vector<RandomPlot> plots;
    for (int i = 0; i < case_count(wanted); ++i)
        plots.push_back(random_plot(first_seed + static_cast<unsigned>(i), scan_budget));
    return plots;
}

// Thrown where the program would end the plot.
struct PlotStopped {};

// Hooks that run a check at every keyboard test, tick and bell, and let a key arrive at the
// case's keyboard test.
class CheckingHooks final : public PlotHooks {
public:
    explicit CheckingHooks(long stop_at_key_test) : m_stop_at(stop_at_key_test) {}

    bool key_waiting() override
    {
        ++key_tests;
        check();
        return m_stop_at > 0 && key_tests >= m_stop_at;
    }
    void stop_plot() override { throw PlotStopped{}; }
    void take_scan_key() override {}
    void bell() override
    {
        ++bells;
        check();
    }
    void tick() override { check(); }

    std::function<void()> on_check;
    long key_tests = 0;
    long bells = 0;

private:
    void check()
    {
        if (on_check)
            on_check();
    }

    long m_stop_at;
};

inline std::unique_ptr<Plot> set_up_plot(PlotHooks& hooks, const RandomPlot& p)
{
    auto plot = std::make_unique<Plot>(hooks);
    plot->set_up(p.view, p.max_iter, p.colors, screen_width, p.height);
    return plot;
}

// Runs the contour plot to its end or to the key; true if it ran to its end.
inline bool run_contour_plot(Plot& plot)
{
    try {
        plot.contour_plot();
        return true;
    } catch (const PlotStopped&) {
        return false;
    }
}

}  // namespace korvane::property
