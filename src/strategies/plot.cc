#include "strategies/plot.hh"

#include <atomic>
#include <thread>
#include <vector>

#include "strategies/complete_scan.hh"
#include "strategies/interior_fill.hh"

namespace korvane {

Plot::Plot(PlotHooks& hooks)
    : m_evaluator(m_tables, m_colors, m_raster, 0), m_lists(m_raster, hooks),
      m_context(m_raster, m_evaluator, m_counters, hooks, m_tables), m_tracer(m_context, m_lists, m_ahead)
{
}

void Plot::set_up(const View& view, uint32_t max_iter, ColorScheme colors, int16_t width, int16_t height)
{
    m_lists.clear_band_stacks();
    build_color_table(m_colors, max_iter, colors);
    build_coordinate_tables(m_tables, width, height, view);
    m_raster.last_byte = m_tables.last_byte;
    m_evaluator.set_max_iter(max_iter);
    m_context.set_limits(m_tables);
    m_tracer.clear_ahead();
}

void Plot::contour_plot()
{
    m_tracer.seed_border();
    m_tracer.trace_contours();
}

void Plot::complete_scan()
{
    korvane::complete_scan(m_context);
}

void Plot::complete_scan(int threads)
{
    if (threads <= 1) {
        complete_scan();
        return;
    }

    // Each thread works whole rows, so no two threads write the same byte of the maps.
    struct Share {
        UninterruptedHooks hooks;
        RunCounters counters;
        uint64_t iterations = 0;
    };
    std::vector<Share> shares(static_cast<size_t>(threads));
    std::atomic<int> next_row{0};
    const int rows = m_tables.max_y + 1;
    const auto work = [&](Share& share) {
        PointEvaluator evaluator(m_tables, m_colors, m_raster, m_evaluator.max_iter());
        PlotContext context(m_raster, evaluator, share.counters, share.hooks, m_tables);
        context.set_cycle_check(m_context.cycle_check());
        for (int row; (row = next_row.fetch_add(1)) < rows;)
            scan_bytes(context, static_cast<uint16_t>(row * bytes_per_row),
                       static_cast<uint16_t>(row * bytes_per_row + bytes_per_row - 1));
        share.iterations = evaluator.iterations();
    };

    std::vector<std::thread> workers;
    for (size_t i = 1; i < shares.size(); ++i)
        workers.emplace_back(work, std::ref(shares[i]));
    work(shares[0]);
    for (std::thread& worker : workers)
        worker.join();

    for (const Share& share : shares) {
        m_counters.points_calculated += share.counters.points_calculated;
        m_counters.points_at_max_iter += share.counters.points_at_max_iter;
        m_evaluator.add_iterations(share.iterations);
    }
}

void Plot::interior_fill()
{
    korvane::interior_fill(m_raster);
}

}  // namespace korvane
