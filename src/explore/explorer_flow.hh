#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "explore/explore_state.hh"
#include "explore/pointer_gestures.hh"
#include "explore/traced_picture.hh"
#include "explore/view_preview.hh"
#include "explore/view_tracer.hh"
#include "platform/explore_screen.hh"
#include "plots/window_shape.hh"

namespace korvane {

// Where the explorer starts.
struct ExploreStart {
    ExploreView view;                // the limit, the drawing, a Julia set's c; the centre and span unless fit
    std::optional<AskedWindow> fit;  // a window to show whole at the picture's size
    int16_t preset = 0;             // where p and P step from
    unsigned threads = 1;
    bool cycle_check = false;
};

// korvane --explore: the view traced in tiles on every core and shown as it grows, the old
// picture moved and scaled to a new view until its tiles come; keys and the mouse choose the
// next view, and abandon the trace of the one before at once.
class ExplorerFlow {
public:
    ExplorerFlow(ExploreScreen& screen, const ExploreStart& start);

    // Until q or F10, or the end of input: the korvane-render command of the last view.
    std::string run();

private:
    using Clock = ExploreScreen::Clock;

    void follow_window();
    bool take(const InputEvent& event);
    bool act(Action action);
    void start_trace();
    void start_comparison();
    void take_outcomes();
    void save();
    void show_text(const std::vector<std::string>& lines);
    void present(bool at_once);
    std::vector<std::string> status() const;
    void trace(std::unique_ptr<ViewTracer>& tracer, TracedPicture& picture, bool scan);
    PixelSize size() const { return m_state->size(); }

    ExploreScreen& m_screen;
    ExploreStart m_start;
    ScreenArea m_area;
    std::optional<ExploreState> m_state;  // once the window holds a picture
    PointerGestures m_gestures;

    // What the picture shows and has come to; the trace of the other strategy where the
    // difference is asked for.
    ExploreView m_traced_view;
    TracedPicture m_picture;
    TracedPicture m_other_picture;
    std::optional<ViewTracer::Outcome> m_outcome;
    std::optional<ViewTracer::Outcome> m_other_outcome;
    std::optional<Difference> m_difference;
    bool m_comparing = false;
    std::unique_ptr<ViewTracer> m_tracer;  // after the pictures, which they fill
    std::unique_ptr<ViewTracer> m_other_tracer;

    std::vector<uint8_t> m_shown;
    std::string m_message;
    bool m_save_waiting = false;
    bool m_text_shown = false;
    bool m_command_shown = false;  // the text shown is the command, not the keys
    bool m_view_changed = false;
    bool m_redraw = false;
    Clock::time_point m_next_frame;
};

}  // namespace korvane
