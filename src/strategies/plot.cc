/*
 * Builds the tables of one plot and runs its strategies over one shared raster. The parts are tied
 * together by reference at construction, so set_up refills the tables in place and must come
 * before any plotting; interior_fill then works on what a contour trace has left.
 */
#include "strategies/plot.hh"

#include <algorithm>

#include "base/prefault.hh"

#include "strategies/complete_scan.hh"
#include "strategies/interior_fill.hh"

namespace korvane {

Plot::Plot(PlotHooks& hooks)
    : m_evaluator(m_tables, m_colors, m_raster, 0), m_lists(m_raster, hooks),
      m_context(m_raster, m_evaluator, m_counters, hooks, m_tables), m_tracer(m_context, m_lists, m_ahead)
{
}

void* Plot::operator new(size_t size)
{
    void* memory = ::operator new(size);
    prefault(memory, size);
    return memory;
}

void Plot::operator delete(void* memory)
{
    ::operator delete(memory);
}

void Plot::set_up(const View& view, uint32_t max_iter, ColorScheme colors, int16_t width, int16_t height)
{
    // Resets the band tops alone; the spill lists' tops keep their values.
    m_lists.clear_band_stacks();
    build_color_table(m_colors, max_iter, colors);
    build_coordinate_tables(m_tables, width, height, view);
    m_raster.last_byte = m_tables.last_byte;
    m_evaluator.set_max_iter(max_iter);
    // Reads coordinates back through the evaluator, so the coordinate tables must be built first.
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
    // Clamped before the cast: -1 would otherwise become a huge unsigned count.
    korvane::complete_scan(m_context, static_cast<unsigned>(std::max(threads, 1)));
}

void Plot::interior_fill()
{
    korvane::interior_fill(m_raster);
}

}  // namespace korvane
