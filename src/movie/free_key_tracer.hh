#pragma once

#include <atomic>
#include <span>
#include <string>

#include "base/palette.hh"
#include "base/pixel_size.hh"
#include "base/plane_point.hh"
#include "files/png_header.hh"
#include "movie/zoom_schedule.hh"
#include "plots/free_view.hh"
#include "strategies/free_render.hh"

namespace korvane {

// The view a key picture is traced as: the frame's view at the key's span, on the grid that
// supersampling it by 2 traces (the frame's window, twice its pixels each way), so that the
// frame at the key's span is the key averaged 2x2. The frame view gives the centre and the
// rest: its Julia set, its size.
FreeView key_view(PlanePoint center, const FreeView& frame, const KeyPicture& key);

// Renders the view as a free view is, by the method, into an indexed PNG of the palette at path,
// with the notes, written whole or not at all: an empty string, or what went wrong (also when
// the stop flag ended it, and then no file is left).
std::string trace_free_key(const FreeView& view, const TraceMethod& method, std::span<const Rgb> palette,
                           const std::string& path, std::span<const PngText> notes, std::atomic<bool>& stop);

}  // namespace korvane
