#pragma once

#include <cstdint>

#include "raster/plot_raster.hh"

namespace korvane {

// Paints every run of uncalculated pixels whose two calculated bounds have the same band
// colour, in that colour. Written once over the raster's lines: lines(), line_length(),
// pixel(line, position), done(pixel), read(pixel), inside() (the inside points' code) and
// paint(line, first, last, colour).
// Before a line's first pixel lies no bound.
template <class Lines>
void fill_lines(Lines& raster)
{
    for (uint32_t line = 0; line < raster.lines(); ++line) {
        bool in_run = false;
        uint32_t run_first = 0;
        int16_t left_code = 0;
        const uint32_t length = raster.line_length();
        for (uint32_t position = 0; position < length; ++position) {
            const auto pixel = raster.pixel(line, position);
            const bool done = raster.done(pixel);
            if (!in_run) {
                if (done)
                    continue;
                run_first = position;
                left_code = position == 0 ? off_screen : raster.read(raster.pixel(line, position - 1));
                in_run = true;
            } else if (done) {
                in_run = false;
                const int16_t right_code = raster.read(pixel);
                if (right_code != raster.inside() && left_code == right_code)
                    raster.paint(line, run_first, position - 1, right_code);
            }
        }
    }
}

// The classic screen: rows get no special treatment, the raster is one long line.
void interior_fill(PlotRaster& raster);

}  // namespace korvane
