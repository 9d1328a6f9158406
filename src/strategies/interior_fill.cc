#include "strategies/interior_fill.hh"

namespace korvane {

namespace {

// Before the first pixel lies (65535, 7), which read_point rejects.
pixel_ref pixel_before(pixel_ref pixel)
{
    if (pixel.bit == 0)
        return pixel_ref{static_cast<uint16_t>(pixel.byte_index - 1), 7};
    return pixel_ref{pixel.byte_index, static_cast<uint8_t>(pixel.bit - 1)};
}

void paint_run(PlotRaster& raster, pixel_ref first, pixel_ref last, uint8_t color)
{
    if (last.byte_index == first.byte_index) {
        raster.draw_run(color, run_start_mask[first.bit] & run_end_mask[last.bit], first.byte_index, 1);
        return;
    }
    raster.draw_run(color, run_start_mask[first.bit], first.byte_index, 1);
    const uint16_t middle_bytes = static_cast<uint16_t>(last.byte_index - first.byte_index - 1);
    if (middle_bytes > 0)
        raster.draw_run(color, 0xFF, static_cast<uint16_t>(first.byte_index + 1), middle_bytes);
    raster.draw_run(color, run_end_mask[last.bit], last.byte_index, 1);
}

}  // namespace

void interior_fill(PlotRaster& raster)
{
    bool in_run = false;
    pixel_ref run_first;
    int16_t left_code = 0;

    for (uint32_t byte_index = 0; byte_index <= raster.last_byte; ++byte_index) {
        for (uint8_t bit = 0; bit < 8; ++bit) {
            const pixel_ref pixel{static_cast<uint16_t>(byte_index), bit};
            const bool done = raster.test_done(pixel.byte_index, bit) == 1;
            if (!in_run) {
                if (done)
                    continue;
                run_first = pixel;
                const pixel_ref before = pixel_before(pixel);
                left_code = raster.read_point(before.byte_index, before.bit);
                in_run = true;
            } else if (done) {
                in_run = false;
                const int16_t right_code = raster.read_point(pixel.byte_index, bit);
                if (right_code != inside_code && left_code == right_code)
                    paint_run(raster, run_first, pixel_before(pixel), static_cast<uint8_t>(right_code));
            }
        }
    }
}

}  // namespace korvane
