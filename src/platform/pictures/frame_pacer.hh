#pragma once

#include <chrono>

namespace korvane {

// When the next frame is due while a picture grows: ten a second, and where a frame costs
// more than a tenth of that, later, so that presenting takes at most a tenth of the time.
// Paced from when a frame was due, so that late frames do not slow the pace down; after a
// long wait, from the frame's start. Pure: the times come in.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds interval{100};

    // cost_share: a frame and this many times its cost less one pass before the next; pace:
    // the time from one frame to the next where frames cost little.
    explicit FramePacer(int cost_share = 11, std::chrono::milliseconds pace = interval)
        : m_cost_share(cost_share), m_pace(pace)
    {
    }

    bool due(Clock::time_point now) const { return now >= m_next; }
    Clock::time_point next() const { return m_next; }
    // A frame was drawn from start to end.
    void presented(Clock::time_point start, Clock::time_point end);
    // The next frame is due at once.
    void restart(Clock::time_point now) { m_next = now; }

private:
    int m_cost_share;
    std::chrono::milliseconds m_pace;
    Clock::time_point m_next;
};

}  // namespace korvane
