#pragma once

#include <cstdint>

#include "raster/plot_raster.hh"

namespace korvane {

// Paints every run of uncalculated pixels whose two calculated bounds have the same band
// colour, in that colour. Written once over the raster's lines: lines(), line_length(),
// pixel(line, position), next(line, position, done), the first position from position on
// whose done() is done (line_length() if none), read(pixel), inside() (the inside points'
// code) and paint(line, first, last, colour).
// Before a line's first pixel lies no bound; a run to a line's end has no right bound.
template <class Lines>
void fill_lines(Lines& raster)
{
    for (uint32_t line = 0; line < raster.lines(); ++line) {
        const uint32_t length = raster.line_length();
        for (uint32_t first = raster.next(line, 0, false); first < length; first = raster.next(line, first, false)) {
            const int16_t left_code = first == 0 ? off_screen : raster.read(raster.pixel(line, first - 1));
            const uint32_t bound = raster.next(line, first, true);
            if (bound == length)
                break;
            const int16_t right_code = raster.read(raster.pixel(line, bound));
            if (right_code != raster.inside() && left_code == right_code)
                raster.paint(line, first, bound - 1, right_code);
            first = bound;
        }
    }
}

// The classic screen: rows get no special treatment, the raster is one long line.
void interior_fill(PlotRaster& raster);

}  // namespace korvane
