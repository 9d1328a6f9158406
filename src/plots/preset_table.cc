/*
 * Holds the ready-made plots and loads one of them into the caller's choice. Each row gives a
 * description, then the window's right, left, top and bottom edges, then an iteration limit. Rows
 * count from 0, as the descriptions do that name another plot: "expanded from plot 6" is row 7, so
 * a row put in or moved would break those references as well as the numbers. load_preset finds the
 * row by the choice's plot number, fills in the view and, if asked, the limit, and then reports
 * the result on the console.
 */
#include "plots/preset_table.hh"

#include "base/console_sink.hh"

namespace korvane {

// clang-format off
const std::array<plot_preset, last_plot_number + 1> preset_table = {{
    {"standard, full view basic plot",                         1.1,         -2.1,         1.2,         -1.2,         256},
    {"standard, reduced full view plot",                       4.0,         -4.0,         3.0,         -3.0,         256},
    {"standard, very reduced full view plot",                  8.0,         -8.0,         6.0,         -6.0,         512},
    {"far left end of the plot, high iter OK",                 -1.996,      -2.0,         0.0015,      -0.0015,      1024},
    {"far right end of the plot",                              0.325,       0.245,        0.055,       -0.005,       256},
    {"expanded top half view of basic plot",                   0.6,         -2.0,         1.75,        -0.2,         256},
    {"nice expanded view, top and left, of basic plot",        -0.9938,     -1.5176,      0.314,       -0.079,       256},
    {"expanded from plot 6",                                   -1.24,       -1.49,        0.1375,      -0.05,        256},
    {"expanded from plot 7",                                   -1.47,       -1.49,        0.0075,      -0.0075,      256},
    {"expanded from plot 8",                                   -1.488,      -1.5,         0.0045,      -0.0045,      256},
    {"expanded from plot 9",                                   -1.49475,    -1.49495,     0.000075,    -0.000075,    1024},
    {"expanded from plot 10",                                  -1.494897,   -1.494901,    -0.000073,   -0.000076,    1024},
    {"expanded from plot 11",                                  -1.49489875, -1.49489879,  -0.00007474, -0.00007477,  2048},
    {"Top, antlers",                                           0.3,         -0.5,         1.2,         0.6,          256},
    {"Top hat of plot",                                        0.08,        -0.32,        0.93,        0.63,         256},
    {"diagonal m-plot 'hole'",                                 -1.252,      -1.259,       0.386,       0.374,        256},
    {"centered 'rosette'",                                     -0.689,      -0.6917,      0.3875,      0.3855,       256},
    {"rosette in top center",                                  -0.691022,   -0.69106,     0.387134,    0.387103,     256},
    {"very large centered rosette",                            -0.690906,   -0.69106,     0.387228,    0.387103,     256},
    {"major constriction, with a little top nub ",             -0.723,      -0.794,       0.02,        -0.14,        1024},
    {"major constriction, from top and bottom",                -0.723,      -0.794,       0.14,        -0.14,        1024},
    {"left of center constriction",                            -0.78,       -0.83,        -0.16,       -0.19,        256},
    {"right of center major constriction",                     -0.735,      -0.75,        -0.13,       -0.141,       128},
    {"Large, centered swirl",                                  -0.7425,     -0.744,       -0.13,       -0.1325,      256},
    {"right side, good plot & swirl",                          -0.715,      -0.745,       -0.2,        -0.222,       256},
    {"bottom right of spike, tilted sub-plot",                 -0.645,      -0.745,       -0.3,        -0.375,       256},
    {"bottom right of constriction, a nice tilted sub-plot",   -0.56,       -0.7,         -0.375,      -0.48,        256},
    {"good spiral",                                            -0.742,      -0.745,       -0.13,       -0.132,       256},
    {"nice meander, use high iterations, try 4096",            -0.86,       -0.885,       -0.25,       -0.27,        4096},
    {"pincers",                                                -0.5845,     -0.6195,      -0.4005,     -0.42675,     512},
    {"portion of pincer",                                      -0.612,      -0.62,        -0.4,        -0.406,       256},
    {"upper portion of pincer",                                -0.616,      -0.6192,      -0.399,      -0.4014,      512},
    {"spiral portion of pincer",                               -0.6173,     -0.6201,      -0.4026,     -0.4047,      256},
    {"portion of pincer",                                      -0.6164,     -0.6194,      -0.40345,    -0.4057,      1024},
    {"null plot, to test iter/sec calc rate",                  0.1,         0.09,         0.1,         0.09,         1024},
}};
// clang-format on

void load_preset(PlotChoice& choice, ConsoleSink& console, LimitLoad limit)
{
    // The plot number must be set before the call: it alone selects the row, and it is left as it
    // was.
    const plot_preset& row = preset_row(choice.plot_number);
    // Maximum before minimum on both axes, the order of the table's columns; swapped edges would
    // mirror the picture. Plot 0 becomes x from -2.1 to 1.1 and y from -1.2 to 1.2, which on a 640
    // x 480 screen makes a pixel step of 3.2 / 639, about 0.005, across and 2.4 / 479, also about
    // 0.005, down.
    choice.view = View{row.x_max, row.x_min, row.y_max, row.y_min};
    // With any other value of limit the choice keeps the max_iter it came with, so the caller must
    // have set one; the window is replaced either way.
    if (limit == LimitLoad::from_preset)
        choice.max_iter = row.iterations;

    // No line break here: the description follows on the same line.
    console.write(format_text("PLOT NUMBER %d, ", choice.plot_number));
    console.write(format_text("%s \n\n", row.description));
    // Printed from the choice, after it was filled, so the console shows the numbers handed on to
    // the plot. Eight decimals are needed by the finest window, plot 12: its x edges, -1.49489875
    // and -1.49489879, would both read -1.494899 with six.
    console.write(format_text("   X Max=%1.8f\n", choice.view.x_max));
    console.write(format_text("   X Min=%1.8f\n", choice.view.x_min));
    console.write(format_text("   Y Max=%1.8f\n", choice.view.y_max));
    console.write(format_text("   Y Min=%1.8f\n", choice.view.y_min));
    // The limit in force, which is the row's own only when it was taken from the preset: plot 28
    // then shows 4096, and otherwise whatever the caller had set. The cast makes the argument the
    // long that %ld expects.
    console.write(format_text("\nmax_iter=%ld\n", static_cast<long>(choice.max_iter)));
}

}  // namespace korvane
