#pragma once

#include <optional>
#include <variant>

#include "base/pixel_size.hh"

namespace korvane {

// The replies to the questions the program asks a terminal at the start (terminal_queries).

// ESC [ ? class ; features c: the primary device attributes; feature 4 is sixel graphics.
struct DeviceAttributes {
    bool sixel = false;

    bool operator==(const DeviceAttributes&) const = default;
};

// ESC [ 6 ; height ; width t: one character cell in pixels.
struct CellSizeReport {
    PixelSize cell;

    bool operator==(const CellSizeReport&) const = default;
};

// ESC [ ? 2 ; status ; width ; height S: the largest sixel image, none where status says the
// terminal cannot tell.
struct SixelLimitReport {
    std::optional<PixelSize> limit;

    bool operator==(const SixelLimitReport&) const = default;
};

// ESC [ ? 1 ; status ; registers S: the colour registers a sixel image may use.
struct SixelRegistersReport {
    std::optional<int> registers;

    bool operator==(const SixelRegistersReport&) const = default;
};

// ESC _ G ... ST: the kitty graphics protocol's answer; ok when it accepts our test image.
struct KittyGraphicsReply {
    bool ok = false;

    bool operator==(const KittyGraphicsReply&) const = default;
};

using TerminalReply =
    std::variant<DeviceAttributes, CellSizeReport, SixelLimitReport, SixelRegistersReport, KittyGraphicsReply>;

}  // namespace korvane
