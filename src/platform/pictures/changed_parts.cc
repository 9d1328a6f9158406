/*
 * Compares two frames of one byte per pixel, band by band. Each band's rows are scanned from both
 * ends for the outermost changed columns and the last changed row; that box is then widened to the
 * grid and either joined to the part above it or added as a new one.
 */
#include "platform/pictures/changed_parts.hh"

#include <algorithm>

namespace korvane {

std::vector<PixelRect> changed_parts(std::span<const uint8_t> before, std::span<const uint8_t> now, PixelSize size,
                                     PartGrid grid)
{
    if (size.width <= 0 || size.height <= 0)
        return {};
    // An empty before, as when nothing has been drawn, differs in length from a real picture and
    // so gives all of it.
    if (before.size() != now.size())
        return {PixelRect{0, 0, size.width, size.height}};
    const auto width = static_cast<size_t>(size.width);
    std::vector<PixelRect> parts;
    for (int top = 0; top < size.height; top += grid.band_height) {
        const int bottom = std::min(top + grid.band_height, size.height);
        int first = size.width;
        int last = -1;
        int last_row = -1;
        for (int y = top; y < bottom; ++y) {
            const uint8_t* old_row = before.data() + static_cast<size_t>(y) * width;
            const uint8_t* new_row = now.data() + static_cast<size_t>(y) * width;
            int left = 0;
            while (left < size.width && old_row[left] == new_row[left])
                ++left;
            if (left == size.width)
                continue;
            int right = size.width - 1;
            // Needs no bound: the row is known to differ at left, so the scan stops there at the
            // latest.
            while (old_row[right] == new_row[right])
                --right;
            first = std::min(first, left);
            last = std::max(last, right);
            last_row = y;
        }
        if (last < 0)
            continue;
        const int x = first / grid.column_step * grid.column_step;
        // With a column_step of 8, changes in columns 10 to 17 give x 8 and end 24.
        const int end = std::min(size.width, (last / grid.column_step + 1) * grid.column_step);
        const int rows = last_row + 1 - top;
        const int height = std::min(bottom - top, (rows + grid.height_step - 1) / grid.height_step * grid.height_step);
        const PixelRect band{x, top, end - x, height};
        // A part cut short of its band's bottom does not touch the next band, so the two stay
        // apart.
        if (!parts.empty() && parts.back().x == band.x && parts.back().width == band.width &&
            parts.back().y + parts.back().height == band.y)
            parts.back().height += band.height;
        else
            parts.push_back(band);
    }
    return parts;
}

}  // namespace korvane
