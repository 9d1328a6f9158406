#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "plots/free_view.hh"

namespace korvane {

// The coordinates along one axis of a view, by one rule: while the coordinates fit in doubles
// and the accumulated rounding of a table of them stays far below a pixel (entries x 1/2 ulp
// <= step / 8) the classic tables, built by repeated addition in groups of `group` pixels;
// beyond that each pixel's coordinate in extended precision as first + i x step. A single
// pixel lies at the middle.
class FreeAxis {
public:
    FreeAxis() = default;
    FreeAxis(long double first, long double last, uint32_t count, uint32_t group);

    long double at(uint32_t i) const
    {
        if (m_accumulated)
            return static_cast<long double>(m_group_start[i / m_group]) + m_in_group[i % m_group];
        return m_first + i * m_step;
    }

    bool accumulated() const { return m_accumulated; }

private:
    bool m_accumulated = false;
    uint32_t m_group = 1;
    long double m_first = 0;
    long double m_step = 0;
    std::vector<double> m_group_start;
    std::array<double, 8> m_in_group{};
};

// True when the axis' pixels lie too close for extended precision to tell apart: a step
// below 16 ulps of the largest coordinate.
bool beyond_extended_precision(long double first, long double last, uint32_t count);

// Both axes of a view, built once per view: x in groups of 8 pixels as the classic screen's
// bytes, y row by row from the top.
struct FreeCoordinates {
    explicit FreeCoordinates(const FreeView& view);

    // The point of the plane under the pixel's centre.
    PlanePoint at(uint32_t column, uint32_t row) const { return PlanePoint{x.at(column), y.at(row)}; }

    FreeAxis x;
    FreeAxis y;
};

// The table of doubles built as the classic plots build theirs: each entry the one before it
// plus step, summed in extended precision and rounded once.
void accumulate_table(double start, double step, double* table, uint32_t entries);

}  // namespace korvane
