#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/indexed_image.hh"
#include "plots/coordinate_tables.hh"
#include "raster/color_table.hh"
#include "raster/plot_raster.hh"
#include "raster/point_evaluator.hh"
#include "strategies/classic_screen.hh"
#include "strategies/contour_ahead.hh"
#include "strategies/plot_context.hh"
#include "strategies/work_lists.hh"

namespace korvane {

// Everything one plot works on, of fixed size; the program makes one plot per run.
class Plot {
public:
    explicit Plot(PlotHooks& hooks);
    Plot(const Plot&) = delete;
    // A plot's memory (some 500 KiB) is all written as it is made: its pages are mapped in one go.
    static void* operator new(size_t size);
    static void operator delete(void* memory);
    Plot& operator=(const Plot&) = delete;

    // The plot's tables for a screen of width x height: empty band stacks, the colour
    // table, the screen limits and the coordinate tables.
    void set_up(const View& view, uint32_t max_iter, ColorScheme colors, int16_t width, int16_t height);

    void contour_plot();  // seed the border, then trace
    void complete_scan();
    // The same scan with its evaluations shared among threads: the same picture, counts
    // and keys.
    void complete_scan(int threads);
    // Escapes worked out ahead under the other rule are forgotten; set_up forgets them too.
    void set_cycle_check(bool on)
    {
        if (on == m_context.cycle_check())
            return;
        m_context.set_cycle_check(on);
        m_tracer.clear_ahead();
    }
    void interior_fill();
    void blacken_inside() { m_raster.blacken_inside(); }

    const PlotRaster& raster() const { return m_raster; }
    const CoordinateTables& tables() const { return m_tables; }
    const ColorTable& colors() const { return m_colors; }
    const RunCounters& counters() const { return m_counters; }
    uint64_t iterations() const { return m_evaluator.iterations(); }
    int16_t height() const { return static_cast<int16_t>(m_tables.max_y + 1); }
    // The screen as it stands, in the 16 colours.
    IndexedImage picture() const
    {
        const PixelSize size{screen_width, uint32_t(m_tables.max_y + 1)};
        return IndexedImage{size, std::span(m_raster.pixels.data(), size.area())};
    }
    // What the contour plot leaves waiting in its lists and worked out ahead.
    const WorkLists& work_lists() const { return m_lists; }
    const ContourAhead& ahead() const { return m_ahead; }

private:
    CoordinateTables m_tables;
    ColorTable m_colors;
    PlotRaster m_raster;
    RunCounters m_counters;
    PointEvaluator m_evaluator;
    WorkLists m_lists;
    ContourAhead m_ahead;
    PlotContext m_context;
    ContourTracer m_tracer;
};

}  // namespace korvane
