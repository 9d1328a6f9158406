/*
 * Shows the opening text page and acts on the key pressed there. Each pass of the loop redraws the
 * page, waits for a key and checks for the exit key before looking at F1 and F2. The pages share
 * the run state, whose key_code decides where control goes next.
 */
#include "screens/title_page.hh"

#include "screens/plot_chooser.hh"

namespace korvane {

namespace {

void print_title(PageContext& pages)
{
    Platform& console = pages.platform;
    console.clear_screen();
    console.write("\n\n\n");
    console.write("/* Korvane " KORVANE_VERSION
                  ": the Mandelbrot set, plotted by following its contour lines   \n"
                  "   on a 16 colour screen, or by a complete scan of every point.              */\n");
    console.write("\n");
    console.write("   This program's object is to form a full and recognizable Mandelbrot plot\n");
    console.write("   by following contour lines. This program requires a 386/387, or 486 PC \n");
    console.write("   and 16 color VGA color adapter, with 640x480 resolution.\n");
    console.write("\n");
    // Runs on every redraw, so coming back from the information page loads the preset again.
    load_preset(pages.state.plot, console);
    console.write("\n");
    console.write("Press any key to accept basic plot, or;\n");
    console.write("Press L for logged colors,\nor P for complete plot scan, ALT-P for complete+logged colors, or;\n");
    console.write("Press F1 to change sample plot, F2 for more information, F10 to exit");
    console.write("\n");
}

void show_information_page(PageContext& pages)
{
    Platform& console = pages.platform;
    console.clear_screen();
    console.write("\n\n");
    console.write("This program is a Beta Test version!\n");
    console.write("Press any key to return to first page, or F10 to exit\n");
    // Apart from the exit check this key has no effect: the title page reads a new one before it
    // decides anything.
    pages.keyboard.read_key();
    pages.keyboard.check_exit_key();
}

}  // namespace

void show_title_page(PageContext& pages)
{
    // The information page leads back here; nothing happens on the way back out, so a loop
    // serves for the nesting.
    for (;;) {
        print_title(pages);
        pages.keyboard.read_key();
        pages.keyboard.check_exit_key();
        if (pages.state.key_code == key_f1)
            plot_chooser(pages);
        // Tested afresh, not as an else of F1, because the chooser leaves its own leaving key in
        // key_code: F2 there opens the information page, another key returns to the caller.
        if (pages.state.key_code != key_f2)
            return;
        show_information_page(pages);
    }
}

}  // namespace korvane
