#include "plots/coordinate_tables.hh"

#include <cassert>

#include "plots/free_coordinates.hh"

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
    accumulate_table(view.x_min, tables.x_byte_step, tables.x_of_byte.data(), (tables.max_x + 1) / 8);
    accumulate_table(view.y_max, -tables.y_step, tables.y_of_row.data(), tables.max_y + 1);

    for (int j = 0; j < 8; ++j)
        tables.x_of_bit[j] = static_cast<double>(j * 0.125L * tables.x_byte_step);
}

}  // namespace korvane
