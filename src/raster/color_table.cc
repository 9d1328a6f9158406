/*
 * Fills the lookup table from escape count to band colour, either cycling count by count or by
 * logarithmic level. Both builders write entries 0 to color_limit and leave higher ones untouched.
 * A change of limit, scheme or bands therefore needs a rebuild.
 */
#include "raster/color_table.hh"

#include <cmath>

namespace korvane {

uint16_t color_limit(uint32_t max_iter)
{
    return max_iter >= color_table_size ? color_table_size - 1 : static_cast<uint16_t>(max_iter);
}

void build_color_table(ColorTable& table, uint32_t max_iter, ColorScheme scheme, uint16_t bands)
{
    if (scheme == ColorScheme::logged)
        build_logged_colors(table, max_iter, bands);
    else
        build_cyclic_colors(table, max_iter, bands);
}

void build_cyclic_colors(ColorTable& table, uint32_t max_iter, uint16_t bands)
{
    table.bands = bands;
    const uint16_t limit = color_limit(max_iter);
    // With 15 bands, count 14 gets colour 15 and count 15 wraps to 1.
    for (uint32_t n = 0; n <= limit; ++n)
        table.color_of_count[n] = static_cast<uint8_t>(n % bands + 1);
}

void build_logged_colors(ColorTable& table, uint32_t max_iter, uint16_t bands)
{
    table.log_colors = 1;
    table.bands = bands;
    const uint16_t limit = color_limit(max_iter);
    const double scale = limit > 1024 ? 150.0 : 60.0;
    const double factor = static_cast<double>(scale / static_cast<long double>(std::log(limit + 1.0)));

    // First pass: the raw band value of every count, in extended precision, truncated.
    for (uint32_t n = 0; n <= limit; ++n) {
        // Reaches about 151 at most, so it fits the byte; at limit 1024, counts 0 and 1 give 1 and
        // 6.
        const long double raw = static_cast<long double>(std::log(n + 1.0)) * factor + 1.0L;
        table.color_of_count[n] = static_cast<uint8_t>(static_cast<int32_t>(raw));
    }

    // Second pass: each run of equal raw values becomes the next band colour.
    uint16_t band = 1;
    for (uint32_t n = 0; n < limit; ++n) {
        // Must precede the overwrite of entry n, while both entries still hold raw values.
        const bool run_ends = table.color_of_count[n] != table.color_of_count[n + 1];
        table.color_of_count[n] = static_cast<uint8_t>(band);
        if (run_ends && ++band == bands + 1)
            band = 1;
    }
    // The last entry has no successor to compare.
    table.color_of_count[limit] = static_cast<uint8_t>(band);
}

}  // namespace korvane
