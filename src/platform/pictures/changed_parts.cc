/*
 * Compares two index buffers band by band and returns the rectangles to draw again. Each row is
 * scanned inwards from both ends, the outermost differences of a band make one box, and that box
 * is widened to the grid, then joined to the one above where they line up. The grid's three values
 * must be nonzero.
 */
#include "platform/pictures/changed_parts.hh"

#include <algorithm>
#include <optional>

namespace korvane {

std::vector<PixelRect> changed_parts(std::span<const uint8_t> before, std::span<const uint8_t> now, PixelSize size,
                                     PartGrid grid)
{
    if (size.area() == 0)
        return {};
    // An empty before, as when nothing is drawn yet, also ends here.
    if (before.size() != now.size())
        return {PixelRect{0, 0, size.width, size.height}};
    std::vector<PixelRect> parts;
    for (uint32_t top = 0; top < size.height; top += grid.band_height) {
        const uint32_t bottom = std::min(top + grid.band_height, size.height);
        uint32_t first = size.width;
        uint32_t last = 0;
        std::optional<uint32_t> last_row;  // none: no row of the band changed
        for (uint32_t y = top; y < bottom; ++y) {
            const uint8_t* old_row = before.data() + size_t{y} * size.width;
            const uint8_t* new_row = now.data() + size_t{y} * size.width;
            uint32_t left = 0;
            while (left < size.width && old_row[left] == new_row[left])
                ++left;
            if (left == size.width)
                continue;
            uint32_t right = size.width - 1;
            // Needs no bound: the pixel at left differs, so the scan stops there at the latest.
            while (old_row[right] == new_row[right])
                --right;
            first = std::min(first, left);
            last = std::max(last, right);
            last_row = y;
        }
        if (!last_row)
            continue;
        // With a column_step of 8, changes from column 13 to 17 give x 8 and end 24.
        const uint32_t x = first / grid.column_step * grid.column_step;
        const uint32_t end = std::min(size.width, (last / grid.column_step + 1) * grid.column_step);
        // Counted from the band's top, not from the first changed row. With a height_step of 6, a
        // last change in the band's row 7 gives 8 rows, rounded up to 12.
        const uint32_t rows = *last_row + 1 - top;
        const uint32_t height =
            std::min(bottom - top, (rows + grid.height_step - 1) / grid.height_step * grid.height_step);
        const PixelRect band{x, top, end - x, height};
        // A band whose height was cut short leaves a gap below it, so the next one starts a new
        // part.
        if (!parts.empty() && parts.back().x == band.x && parts.back().width == band.width &&
            parts.back().y + parts.back().height == band.y)
            parts.back().height += band.height;
        else
            parts.push_back(band);
    }
    return parts;
}

}  // namespace korvane
