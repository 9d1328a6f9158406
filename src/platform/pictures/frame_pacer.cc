/*
 * Moves the due time on by one pace, or further where the frame started late or cost much.
 */
#include "platform/pictures/frame_pacer.hh"

#include <algorithm>

namespace korvane {

void FramePacer::presented(Clock::time_point start, Clock::time_point end)
{
    const Clock::time_point due = std::max(m_next + m_pace, start + m_pace / 2);
    // A 20 ms frame at a share of 11 puts the next at least 220 ms after its start.
    m_next = std::max(due, start + (end - start) * m_cost_share);
}

}  // namespace korvane
