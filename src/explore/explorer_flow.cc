#include "explore/explorer_flow.hh"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/band_palette.hh"
#include "explore/explore_keys.hh"
#include "explore/status_line.hh"
#include "explore/view_preview.hh"
#include "files/new_file.hh"
#include "files/png_encoder.hh"

namespace korvane {

namespace {

// The longest wait for an event, so that the loop looks at the window again at least this often.
constexpr std::chrono::milliseconds idle_wait{1000};
// Goes only into the printed command; save() gets its name from write_new_file().
constexpr const char* command_png = "korvane-view.png";

std::chrono::milliseconds since_epoch(ExploreScreen::Clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
}

// The words in lines of at most `width`.
std::vector<std::string> wrapped(const std::string& text, int width)
{
    // Starting with one empty line keeps back() valid from the first word on.
    std::vector<std::string> lines{""};
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // The 1 is the joining space: at width 20, a line of 14 takes a word of 5 but not of 6. A
        // word longer than the width stands uncut on its own line, and the empty() test keeps a
        // blank line from coming before it.
        if (!lines.back().empty() && static_cast<int>(lines.back().size() + 1 + word.size()) > width)
            lines.emplace_back();
        lines.back() += (lines.back().empty() ? "" : " ") + word;
    }
    return lines;
}

// The brightest of the colours, for the box to stand out in.
uint8_t brightest(std::span<const Rgb> colors)
{
    const auto light = [](const Rgb& c) { return c.red + c.green + c.blue; };
    // The distance from the start is the palette index, which is what the picture's bytes hold;
    // among equally bright colours the first is taken.
    return static_cast<uint8_t>(std::ranges::max_element(colors, {}, light) - colors.begin());
}

// The outline of the box, over the picture, on the outermost pixels whose centres lie in it:
// the box's edges lie between pixels, and an edge rounded outwards would be drawn in the cell
// beyond the one dragged to.
void draw_box(std::vector<uint8_t>& picture, PixelSize size, const PointerGestures::Box& box, uint8_t box_color)
{
    const auto clamped = [](long double value, uint32_t count) {
        return static_cast<uint32_t>(std::clamp<long double>(value, 0, count - 1));
    };
    const uint32_t left = clamped(std::ceil(box.corner.x), size.width);
    const uint32_t right = clamped(std::floor(box.other.x), size.width);
    const uint32_t top = clamped(std::ceil(box.corner.y), size.height);
    const uint32_t bottom = clamped(std::floor(box.other.y), size.height);
    for (uint32_t x = left; x <= right; ++x)
        picture[size_t{top} * size.width + x] = picture[size_t{bottom} * size.width + x] = box_color;
    for (uint32_t y = top; y <= bottom; ++y)
        picture[size_t{y} * size.width + left] = picture[size_t{y} * size.width + right] = box_color;
}

}  // namespace

// Keeps a reference to the screen, which must outlive the flow, and its own copy of the start.
ExplorerFlow::ExplorerFlow(ExploreScreen& screen, const ExploreStart& start) : m_screen(screen), m_start(start) {}

// The command is for the view in m_state, which may be newer than the one being traced; it is
// empty if no window has yet held a picture.
std::string ExplorerFlow::run()
{
    follow_window();
    for (;;) {
        const Clock::time_point now = Clock::now();
        const bool tracing = m_tracer && !m_outcome;
        // Rounded up, so that 0.4 ms left gives a wait of 1 ms and not a wake-up just before the
        // frame is due.
        const auto until_frame = std::chrono::ceil<std::chrono::milliseconds>(m_next_frame - now);
        std::optional<InputEvent> event =
            m_screen.next_event(tracing ? std::clamp(until_frame, std::chrono::milliseconds{0}, idle_wait) : idle_wait);
        // Gathers the reasons to redraw within one round; present() gets it as at_once.
        m_redraw = false;
        // Again after the wait, so that the events below are placed in the window as it is now.
        follow_window();
        // Everything that has come is taken before the next trace starts, so that a burst of
        // keys or wheel steps makes one new view.
        for (; event; event = m_screen.next_event(std::chrono::milliseconds{0}))
            if (!take(*event))
                return m_state ? render_command(m_state->view(), size(), command_png) : std::string();
        // Comes before the outcomes are taken, so that the outcome of a view already left is not
        // taken for the new one's.
        if (m_view_changed)
            start_trace();
        take_outcomes();
        present(m_redraw);
    }
}

// A new window traces the view again at its size; one too small traces nothing.
void ExplorerFlow::follow_window()
{
    const ScreenArea area = m_screen.picture_area();
    if (area == m_area && (m_state || area.columns <= 0))
        return;
    m_area = area;
    m_redraw = true;
    m_text_shown = false;  // a new window starts empty
    if (area.columns <= 0) {
        m_other_tracer.reset();
        m_tracer.reset();
        return;
    }
    const PixelSize traced = area.picture;
    if (!m_state) {
        ExploreView view = m_start.view;
        if (m_start.fit)
            view.place = fitted_view(window_at(*m_start.fit, traced), traced, view.max_iter).place;
        m_state.emplace(view, traced, m_start.preset);
        m_traced_view = view;
    }
    m_state->resize(traced);
    m_view_changed = true;
}

bool ExplorerFlow::take(const InputEvent& event)
{
    using Kind = MouseEvent::Kind;
    if (m_text_shown && (!event.mouse || (event.mouse->kind != Kind::motion && event.mouse->kind != Kind::release))) {
        // The text goes. A key that takes the command away acts too, but Escape; a key that
        // takes the keys away, and a click or wheel step, do nothing else: the keys are read
        // to be tried, and the pointer was aimed at a picture not seen.
        m_text_shown = false;
        m_redraw = true;
        if (!m_command_shown || event.mouse || event.key == key_escape)
            return event.key != key_f10;
    }
    if (!m_state)
        return command_of_key(event.key) != Command::quit;
    if (!event.mouse)
        return act(command_of_key(event.key));
    const bool boxing = m_gestures.box().has_value();
    const std::optional<Action> action = m_gestures.take(*event.mouse, m_area);
    m_redraw = m_redraw || boxing || m_gestures.box().has_value();
    return !action || act(*action);
}

bool ExplorerFlow::act(Action action)
{
    switch (action.command) {
    case Command::none: return true;
    case Command::quit: return false;
    case Command::help:
        show_text(key_help_lines());
        m_command_shown = false;
        return true;
    case Command::write_command:
        show_text(wrapped(render_command(m_state->view(), size(), command_png), std::max(m_area.columns, 20)));
        m_command_shown = true;
        return true;
    case Command::save:
        if (m_outcome) {
            save();
        } else {
            m_save_waiting = true;
            m_message = "saving once the picture is whole";
        }
        m_redraw = true;
        return true;
    case Command::toggle_difference:
        m_comparing = !m_comparing;
        m_other_tracer.reset();
        m_other_outcome.reset();
        m_difference.reset();
        if (m_comparing && m_outcome)
            start_comparison();
        m_redraw = true;
        return true;
    case Command::julia:
        if (const auto pointer = m_gestures.pointer(); pointer && !action.at_point)
            action = Action{Command::julia, *pointer};
        break;
    default: break;
    }
    m_message = m_state->apply(action, since_epoch(Clock::now()));
    m_view_changed = m_view_changed || m_state->view() != m_traced_view;
    m_redraw = true;
    return true;
}

// The view as traced into the picture, by the contour plot or the scan.
void ExplorerFlow::trace(std::unique_ptr<ViewTracer>& tracer, TracedPicture& picture, bool scan)
{
    const TraceMethod method{scan, m_start.cycle_check, m_start.threads};
    tracer = std::make_unique<ViewTracer>(free_view_of(m_state->view(), size()), method, picture,
                                          [this] { m_screen.wake(); });
}

// The trace before is abandoned; its picture, moved and scaled, shows until the new tiles come.
void ExplorerFlow::start_trace()
{
    m_view_changed = false;
    m_other_tracer.reset();
    m_tracer.reset();
    const ExploreView& view = m_state->view();
    m_picture.replace(size(), view_preview(m_picture.copy(), m_traced_view, m_picture.size(), view, size()));
    m_traced_view = view;
    m_outcome.reset();
    m_other_outcome.reset();
    m_difference.reset();
    trace(m_tracer, m_picture, view.scan);
}

void ExplorerFlow::start_comparison()
{
    m_other_picture.replace(size(), std::vector<uint8_t>(size_t{size().width} * size().height, 0));
    trace(m_other_tracer, m_other_picture, !m_traced_view.scan);
}

void ExplorerFlow::take_outcomes()
{
    // The assignment inside the condition takes the outcome once; in later rounds !m_outcome stops
    // the test, so the save and the comparison are not repeated.
    if (m_tracer && !m_outcome && (m_outcome = m_tracer->outcome())) {
        m_redraw = true;
        if (m_save_waiting)
            save();
        if (m_comparing)
            start_comparison();
    }
    if (m_other_tracer && !m_other_outcome && (m_other_outcome = m_other_tracer->outcome())) {
        // Both pictures are whole here, so a differing pixel is not just one that has yet to come.
        m_difference = difference_overlay(m_picture.copy(), m_other_picture.copy());
        m_redraw = true;
    }
}

void ExplorerFlow::save()
{
    m_save_waiting = false;
    const std::vector<uint8_t> colors = m_picture.copy();
    const std::vector<Rgb> palette = band_colors(built_in_palettes()[m_traced_view.palette], m_traced_view.bands);
    const std::vector<uint8_t> png =
        encode_indexed_png({size(), colors, palette});
    const NewFile file = write_new_file("korvane", ".png", png);
    m_message = file.error.empty() ? "saved " + file.name : file.error;
}

void ExplorerFlow::show_text(const std::vector<std::string>& lines)
{
    m_screen.show_text(lines);
    // Holds present() back until take() or a new window clears it.
    m_text_shown = true;
}

std::vector<std::string> ExplorerFlow::status() const
{
    StatusFacts facts;
    facts.view = m_traced_view;
    facts.size = size();
    facts.zoom = m_state->zoom();
    if (m_outcome) {
        facts.counters = m_outcome->result.counters;
        facts.seconds = m_outcome->time.count();
    } else if (m_tracer) {
        facts.seconds = m_tracer->elapsed().count();
    }
    facts.comparing = m_comparing;
    if (m_difference)
        facts.differing = m_difference->pixels;
    facts.message = m_message;
    return status_lines(facts, m_area.columns, ExploreScreen::status_rows);
}

void ExplorerFlow::present(bool at_once)
{
    if (m_text_shown)
        return;
    if (!m_state || m_area.columns <= 0) {
        m_next_frame = m_screen.present({}, {}, at_once);
        return;
    }
    m_picture.copy_if_changed(m_shown);
    std::vector<uint8_t> shown = m_difference ? m_difference->picture : m_shown;
    // The difference is drawn in the 16 colours, the picture in its bands' own.
    const std::vector<Rgb> palette =
        m_difference ? std::vector<Rgb>(default_palette.begin(), default_palette.end())
                     : band_colors(built_in_palettes()[m_traced_view.palette], m_traced_view.bands);
    if (const auto box = m_gestures.box())
        draw_box(shown, size(), *box, brightest(palette));
    m_next_frame = m_screen.present({size(), shown, palette},
                                    status(), at_once);
}

}  // namespace korvane
