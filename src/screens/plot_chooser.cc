/*
 * Runs the page on which a plot number and an iteration limit are picked with the arrow keys. Each
 * pass of the loop reads one key, applies it to the selected field of the shared run state and
 * redraws the whole page, which also loads the preset again. The key that ends the loop stays in
 * key_code for the caller to act on.
 */
#include "screens/plot_chooser.hh"

#include <array>
#include <algorithm>

namespace korvane {

namespace {

enum ChooserField : int16_t { plot_number_field = 0, iterations_field = 1 };

void print_first_display(PageContext& pages)
{
    Platform& console = pages.platform;
    console.clear_screen();
    console.write("\n\n\n");
    load_preset(pages.state.plot, console);
    console.write("\n");
    console.write("Change plot number, use right arrow to increase, left to decrease.\n");
    console.write("\nPress Enter to start plot, or\n");
    console.write("Press L for logged colors,\nor P for complete plot scan, ALT-P for complete+logged colors, or;\n");
}

// Whenever the plot-number field is selected, the preset's own limit comes back.
void rebuild_page(PageContext& pages, int16_t chooser_field)
{
    Platform& console = pages.platform;
    console.clear_screen();
    console.write("\n\n\n");
    load_preset(pages.state.plot, console,
                chooser_field == plot_number_field ? LimitLoad::from_preset : LimitLoad::keep_current);
    console.write("\n\n");
    if (chooser_field == plot_number_field) {
        console.write("Change plot number, use right arrow to increase, left to decrease.\n");
        console.write("Use up or down arrow for iterations.\n");
    } else {
        console.write("Change iterations, use right arrow to increase, left to decrease.\n");
        console.write("Use up or down arrow for plot number.\n");
    }
    console.write("\n");
    console.write("Press Enter to start contour plot, or L for logged color plot\n");
    console.write("Press P to start complete plot, or ALT-P for complete and logged.\n");
}

// Moves the selected field by one step: the plot number wraps round at both ends, while the limit
// doubles or halves and stops at its bounds.
void change_field(PlotChoice& plot, int16_t chooser_field, int step)
{
    if (chooser_field == plot_number_field) {
        plot.plot_number = static_cast<int16_t>(plot.plot_number + step);
        if (plot.plot_number > last_plot_number)
            plot.plot_number = 0;
        if (plot.plot_number < 0)
            plot.plot_number = last_plot_number;
    } else if (step > 0) {
        // The product is formed before the cap, so twice highest_max_iter must fit the type.
        plot.max_iter = std::min(plot.max_iter * 2, highest_max_iter);
    } else {
        // Halving truncates, so left then right need not restore the limit: bounds aside, 1001
        // becomes 500, then 1000.
        plot.max_iter = std::max(plot.max_iter / 2, lowest_max_iter);
    }
}

// The keys that leave the chooser, in the order they are tested.
bool is_leaving_key(uint16_t key_code)
{
    constexpr std::array<uint16_t, 8> leaving_keys = {key_f10, key_enter, key_line_feed, 'L', 'l',
                                                      key_alt_p, 'p', 'P'};
    return std::find(leaving_keys.begin(), leaving_keys.end(), key_code) != leaving_keys.end();
}

}  // namespace

void plot_chooser(PageContext& pages)
{
    print_first_display(pages);
    // With two fields, up and down both toggle between them.
    int16_t chooser_field = plot_number_field;
    // Tested before the first read, so the caller must arrive with a key that is not a leaving
    // one, such as F1; otherwise the page returns at once.
    while (!is_leaving_key(pages.state.key_code)) {
        pages.keyboard.read_key();
        switch (pages.state.key_code) {
        case key_right:
            change_field(pages.state.plot, chooser_field, +1);
            break;
        case key_left:
            change_field(pages.state.plot, chooser_field, -1);
            break;
        case key_up:
        case key_down:
            chooser_field = chooser_field == plot_number_field ? iterations_field : plot_number_field;
            break;
        default:
            break;
        }
        // Runs after a leaving key too, so the preset is loaded once more before the return.
        rebuild_page(pages, chooser_field);
    }
}

}  // namespace korvane
