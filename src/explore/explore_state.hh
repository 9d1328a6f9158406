#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "explore/explore_action.hh"
#include "explore/explore_view.hh"

namespace korvane {

// The explorer's view and the way back to the earlier ones. Pure: each action gives the next
// view, or a message where the view would be too fine to trace. Actions of one kind that
// follow each other closely (a burst of wheel steps, a held key's repeats) make one step of
// the history, so that going back undoes the burst as a whole.
class ExploreState {
public:
    static constexpr std::chrono::milliseconds burst_gap{250};
    static constexpr size_t longest_history = 1000;

    ExploreState(const ExploreView& start, PixelSize size, int16_t preset);

    const ExploreView& view() const { return m_view; }
    PixelSize size() const { return m_size; }
    int16_t preset() const { return m_preset; }
    size_t history_length() const { return m_history.size(); }
    // How far the view is zoomed in from the whole set (or the whole Julia set).
    long double zoom() const;

    // The view may have changed; the message is empty unless the action was refused.
    std::string apply(const Action& action, std::chrono::milliseconds now);
    // The same view at a new size; zoomed out where it would be too fine there.
    void resize(PixelSize size);

private:
    ExploreView next_view(const Action& action) const;
    ExploreView preset_view(int16_t preset) const;
    ExploreView julia_switch(const Action& action) const;

    ExploreView m_view;
    PixelSize m_size;
    int16_t m_preset = 0;
    ExploreView m_mandelbrot;  // the view a Julia set was entered from
    bool m_entered_julia = false;
    std::vector<ExploreView> m_history;
    Command m_last_command = Command::none;
    std::chrono::milliseconds m_last_time{};
};

}  // namespace korvane
