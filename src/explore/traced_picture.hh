#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "explore/explore_view.hh"
#include "strategies/free_render.hh"

namespace korvane {

// The picture of a view as its tiles come in: shared between the tracer's threads, which
// put tiles into it, and the explorer, which takes copies of it to show.
class TracedPicture final : public TileListener {
public:
    // All of it at once, while no tracer runs.
    void replace(PixelSize size, std::vector<uint8_t> colors);
    // A copy, where the picture changed since the last one; false where it did not.
    bool copy_if_changed(std::vector<uint8_t>& into);
    std::vector<uint8_t> copy() const;
    PixelSize size() const;

    void tile_finished(const FinishedTile& tile) override;

private:
    mutable std::mutex m_mutex;
    PixelSize m_size;
    std::vector<uint8_t> m_colors;
    bool m_changed = false;
};

}  // namespace korvane
