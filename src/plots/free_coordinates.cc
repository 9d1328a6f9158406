#include "plots/free_coordinates.hh"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace korvane {

namespace {

long double largest_magnitude(long double first, long double last)
{
    return std::max(std::fabs(first), std::fabs(last));
}

// The spacing of the format's values near x, no finer than its subnormal ones (0 at zero).
template <typename Format>
long double ulp_near(long double x)
{
    if (x == 0)
        return 0;
    const int digits = std::numeric_limits<Format>::digits;
    const long double finest = std::numeric_limits<Format>::denorm_min();
    return std::max(std::ldexp(1.0L, std::ilogb(x) - (digits - 1)), finest);
}

}  // namespace

void accumulate_table(double start, double step, double* table, uint32_t entries)
{
    table[0] = start;
    for (uint32_t j = 1; j < entries; ++j)
        table[j] = static_cast<double>(static_cast<long double>(table[j - 1]) + step);
}

bool beyond_extended_precision(long double first, long double last, uint32_t count)
{
    const long double step = count > 1 ? (last - first) / (count - 1) : last - first;
    return std::fabs(step) < 16 * ulp_near<long double>(largest_magnitude(first, last));
}

FreeAxis::FreeAxis(long double first, long double last, uint32_t count, uint32_t group)
{
    assert(count >= 1 && group >= 1 && group <= m_in_group.size());
    if (count == 1) {
        m_first = (first + last) / 2;
        return;
    }
    m_first = first;
    m_step = (last - first) / (count - 1);

    const uint32_t entries = (count + group - 1) / group;
    const long double largest = largest_magnitude(first, last);
    const long double rounding = entries * ulp_near<double>(largest) / 2;
    // Coordinates beyond the doubles' range have no table of doubles.
    m_accumulated = largest <= std::numeric_limits<double>::max() && rounding <= std::fabs(m_step) / 8;
    if (!m_accumulated)
        return;

    // The step of a group is worked out in extended precision and rounded to double once,
    // as the classic tables do.
    m_group = group;
    const double group_step = static_cast<double>((last - first) / (count - 1) * group);
    m_group_start.resize(entries);
    accumulate_table(static_cast<double>(first), group_step, m_group_start.data(), entries);
    for (uint32_t j = 0; j < group; ++j)
        m_in_group[j] = static_cast<double>(j * (1.0L / group) * group_step);
}

FreeCoordinates::FreeCoordinates(const FreeView& view)
    : x(view.window.x_min, view.window.x_max, view.size.width, 8),
      y(view.window.y_max, view.window.y_min, view.size.height, 1)
{
}

}  // namespace korvane
