#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/pixel_size.hh"
#include "platform/pictures/frame_presenter.hh"
#include "platform/terminal/terminal_query.hh"

namespace korvane {

// How the terminal shows the raster.
struct PictureOutput {
    std::unique_ptr<FramePresenter> presenter;
    // What ends an image cut short and takes the picture away when the graphics screen is
    // left; static, so that the emergency restore can write it.
    std::string_view teardown;
    // The cell size to take the window's pixels from where the window does not say them.
    PixelSize cell;
};

// Kitty graphics where the terminal has them (their colours are exact), else sixel where it
// has a register for each of the 16 colours, else block symbols; real pixels only where the
// cell size is known. KORVANE_GRAPHICS chooses
// instead, for a terminal that answers wrongly or for measuring.
PictureOutput choose_picture_output(const TerminalAnswers& answers, const TerminalEnvironment& environment);

// A line for standard error where KORVANE_GRAPHICS names no way of showing a picture, which
// is then chosen as without it; empty where it names one or is not set.
std::string graphics_choice_warning(const TerminalEnvironment& environment);

}  // namespace korvane
