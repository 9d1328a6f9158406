/*
 * Turns the terminal's answers and the environment into a presenter, the bytes that end its
 * images, and a cell size. A recognised choice from the environment is taken without asking
 * whether the terminal reported support for it. Otherwise an unknown cell size means symbols, and
 * a known one tries kitty, then sixel, then symbols.
 */
#include "platform/pictures/picture_output.hh"

#include "platform/pictures/kitty_encoder.hh"
#include "platform/pictures/pixel_presenter.hh"
#include "platform/pictures/sixel_encoder.hh"
#include "platform/pictures/symbol_presenter.hh"

namespace korvane {

namespace {

constexpr PixelSize assumed_cell{8, 16};  // where a chosen pixel output meets a silent terminal

// Both the warning and the choice use this one list, so a value that is warned about is also one
// that is passed over.
bool is_graphics_choice(std::string_view choice)
{
    return choice == "sixel" || choice == "kitty" || choice == "symbols";
}

}  // namespace

std::string graphics_choice_warning(const TerminalEnvironment& environment)
{
    if (environment.graphics.empty() || is_graphics_choice(environment.graphics))
        return {};
    return "korvane: KORVANE_GRAPHICS=" + environment.graphics +
           " is not one of sixel, kitty, symbols; choosing by what the terminal can show\n";
}

PictureOutput choose_picture_output(const TerminalAnswers& answers, const TerminalEnvironment& environment)
{
    const bool cell_known = answers.cell.width > 0 && answers.cell.height > 0;
    // The picture's colours each need a register of their own.
    const bool sixel = answers.sixel && (answers.sixel_registers == 0 || answers.sixel_registers >= 16);
    std::string_view choice = environment.graphics;
    // An unset choice is empty and is decided here as well, though it gives no warning.
    if (!is_graphics_choice(choice))
        choice = !cell_known ? "symbols" : answers.kitty ? "kitty" : sixel ? "sixel" : "symbols";

    PictureOutput output;
    // The assumed size survives only for a kitty or sixel choice made by the environment; the
    // symbols branch clears it again.
    output.cell = cell_known ? answers.cell : assumed_cell;
    if (choice == "kitty") {
        // A limit of 0 x 0 leaves the picture's size bounded by the window alone.
        output.presenter = std::make_unique<PixelPresenter>(std::make_unique<KittyEncoder>(), PixelSize{});
        output.teardown = KittyEncoder::teardown;
    } else if (choice == "sixel") {
        output.presenter = std::make_unique<PixelPresenter>(std::make_unique<SixelEncoder>(answers.sixel_registers), answers.sixel_limit);
        output.teardown = SixelEncoder::teardown;
    } else {
        output.presenter = std::make_unique<SymbolPresenter>(environment.truecolor ? SymbolPresenter::Colors::truecolor
                                                                                   : SymbolPresenter::Colors::ansi16);
        if (!cell_known)
            output.cell = {};  // the symbols assume a cell of their own
    }
    return output;
}

}  // namespace korvane
