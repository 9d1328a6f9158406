#pragma once

#include <chrono>
#include <mutex>
#include <string>

namespace korvane {

// A bar of how far a run has come, redrawn in place on standard error where a person watches
// it (else never shown): from any thread, at most ten times a second, cleared at the end.
class ProgressBar {
public:
    explicit ProgressBar(bool shown);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // The share done, 0..1, and what follows the bar: "3/35 plots".
    void show(double share, const std::string& after);
    // The share of a run timed from the bar's making, followed by the time left at the rate so
    // far: "0:12 left" (none until some is done).
    void show_with_time_left(double share);
    void clear();

private:
    using Clock = std::chrono::steady_clock;

    bool m_shown;
    bool m_drawn = false;
    Clock::time_point m_started = Clock::now();
    Clock::time_point m_last{};
    std::mutex m_mutex;
};

}  // namespace korvane
