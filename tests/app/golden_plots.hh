#pragma once

// The golden table of whole plots (tests/data/golden_plots.txt): one line per case, the case
// first and its figures after it. golden_plots_test checks them; golden_plots_table writes them.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace korvane::golden {

struct Case {
    int16_t plot = 0;
    uint32_t max_iter = 0;
    bool scan = false;
    bool logged = false;
    int16_t height = 0;
};

// What a run of a case leaves: its counters and a SHA-256 of the final screen, 640 x height
// bytes of palette indices, as korvane-render --png writes it.
struct Figures {
    int32_t points_calculated = 0;
    int32_t points_at_max_iter = 0;
    long bells = 0;
    uint64_t iterations = 0;
    std::string screen_sha256;
};

struct Line {
    Case key;
    Figures figures;
    int number = 0;  // in the table's file
};

inline constexpr const char* table_path = KORVANE_TEST_DATA "/golden_plots.txt";

// "plot07_256_contour_cyclic_480"
std::string case_name(const Case& c);

// Neither blank nor a comment (#).
bool is_case_line(const std::string& text);

// The case lines of a table; comments (#) and blank lines are skipped. Throws
// std::runtime_error naming the line where one is malformed.
std::vector<Line> read_table(std::istream& in);
std::vector<Line> read_table();

// Only the case columns of a case line, for regenerating its figures.
Case read_case(const std::string& text);
std::string format_line(const Line& line);

Figures run(const Case& c, int threads, bool cycle_check);

}  // namespace korvane::golden
