#include "plots/coordinate_tables.hh"

#include <cassert>

namespace korvane {

void build_coordinate_tables(CoordinateTables& tables, int16_t width, int16_t height, const View& view)
{
    assert(width == screen_width && height >= 2 && height <= largest_screen_height);
    tables.max_x = static_cast<int16_t>(width - 1);
    tables.max_y = static_cast<int16_t>(height - 1);
    tables.last_byte = static_cast<uint16_t>((tables.max_x + 1) / 8 * (tables.max_y + 1) - 1);

    // Each step is worked out in extended precision and rounded to double once, when stored.
    tables.x_byte_step = static_cast<double>(
        (static_cast<long double>(view.x_max) - view.x_min) / tables.max_x * 8.0L);
    tables.y_step = static_cast<double>(
        (static_cast<long double>(view.y_max) - view.y_min) / tables.max_y);

    // Built by repeated addition, so the rounding errors accumulate along the row as they
    // always have; x_min + j * step would give different last bits.
    tables.x_of_byte[0] = view.x_min;
    for (int j = 1; j <= tables.max_x / 8; ++j)
        tables.x_of_byte[j] = static_cast<double>(
            static_cast<long double>(tables.x_of_byte[j - 1]) + tables.x_byte_step);

    tables.y_of_row[0] = view.y_max;
    for (int j = 1; j <= tables.max_y; ++j)
        tables.y_of_row[j] = static_cast<double>(
            static_cast<long double>(tables.y_of_row[j - 1]) - tables.y_step);

    for (int j = 0; j < 8; ++j)
        tables.x_of_bit[j] = static_cast<double>(j * 0.125L * tables.x_byte_step);
}

}  // namespace korvane
