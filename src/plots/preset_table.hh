#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvane {

class ConsoleSink;

// A window on the complex plane: real part at the right and left edges,
// imaginary part at the top and bottom edges. The classic program's own, in the doubles and
// the order its presets and coordinate tables take; free views have FreeWindow.
struct View {
    double x_max = 0;
    double x_min = 0;
    double y_max = 0;
    double y_min = 0;
};

// One built-in plot.
struct plot_preset {
    char description[62];
    double x_max;
    double x_min;
    double y_max;
    double y_min;
    uint16_t iterations;
};

inline constexpr int16_t last_plot_number = 34;
inline constexpr uint32_t lowest_max_iter = 1;
inline constexpr uint32_t highest_max_iter = 131072;

// The 35 plots; written once, at compile time, and only read.
extern const std::array<plot_preset, last_plot_number + 1> preset_table;
// The row of a plot number 0..34.
inline const plot_preset& preset_row(int16_t plot_number) { return preset_table.at(static_cast<size_t>(plot_number)); }

// The plot that is selected and what the next plot will use.
struct PlotChoice {
    int16_t plot_number = 0;
    View view;
    uint32_t max_iter = 0;
};

enum class LimitLoad { from_preset, keep_current };

// Copies the selected row into the view (and, normally, its limit into max_iter)
// and prints the plot's parameter block where the console stands.
void load_preset(PlotChoice& choice, ConsoleSink& console, LimitLoad limit = LimitLoad::from_preset);

}  // namespace korvane
