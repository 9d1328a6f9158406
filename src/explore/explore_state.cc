/*
 * Turns the explorer's commands into views and keeps the way back through them. An action is first
 * worked out as a candidate view without touching the state; only if it differs from the present
 * view and has no fault is the old view put in the history and the new one taken. Changes of
 * place, preset or plane carry the present colours, bands, palette and scan along. Going back
 * skips all this and takes the last view from the history.
 */
#include "explore/explore_state.hh"

#include "base/band_palette.hh"

#include "plots/preset_table.hh"
#include "plots/window_shape.hh"

namespace korvane {

namespace {

constexpr long double pan_step = 0.125L;  // an eighth of the picture

// The preset after or before this one, round the table.
int16_t stepped_preset(int16_t preset, Command command)
{
    // Wraps at both ends: after last_plot_number comes 0, and before 0 comes last_plot_number. Any
    // other command gives the preset back unchanged, so apply can call this for every action.
    if (command == Command::next_preset)
        return static_cast<int16_t>(preset == last_plot_number ? 0 : preset + 1);
    if (command == Command::previous_preset)
        return static_cast<int16_t>(preset == 0 ? last_plot_number : preset - 1);
    return preset;
}

// A preset's window or the whole Julia set's, as korvane-render widens it to the picture's shape.
ExploreView shown_whole(const AskedWindow& window, PixelSize size, uint32_t max_iter)
{
    return fitted_view(window_at(window, size), size, max_iter);
}

// The drawing of a view, which a change of place or plane keeps.
ExploreView drawn_like(ExploreView view, const ExploreView& drawing)
{
    // The place, the iteration limit and the Julia constant stay those of view.
    view.colors = drawing.colors;
    view.bands = drawing.bands;
    view.palette = drawing.palette;
    view.scan = drawing.scan;
    return view;
}

}  // namespace

bool changes_view(Command command)
{
    // A command added to the enum counts as changing the view unless it is listed here.
    switch (command) {
    case Command::none:
    case Command::toggle_difference:
    case Command::save:
    case Command::write_command:
    case Command::help:
    case Command::quit:
        return false;
    default:
        return true;
    }
}

ExploreState::ExploreState(const ExploreView& start, PixelSize size, int16_t preset)
    : m_view(start), m_size(size), m_preset(preset), m_mandelbrot(start)
{
}

long double ExploreState::zoom() const
{
    // The whole window is fitted to the present picture size first, so both spans belong to the
    // same shape: a view an eighth as wide as the whole gives 8.
    return shown_whole(m_view.julia ? whole_julia_set : preset_window(0), m_size, m_view.max_iter).place.span /
           m_view.place.span;
}

ExploreView ExploreState::preset_view(int16_t preset) const
{
    const plot_preset& row = preset_row(preset);
    return drawn_like(shown_whole(preset_window(preset), m_size, row.iterations), m_view);
}

ExploreView ExploreState::julia_switch(const Action& action) const
{
    // The stored Mandelbrot view counts only if the Julia set was entered from one; an explorer
    // started on a Julia set goes to its current preset instead.
    if (m_view.julia)
        return drawn_like(m_entered_julia ? m_mandelbrot : preset_view(m_preset), m_view);
    const PlanePoint c = action.at_point ? plane_point(m_view, m_size, action.point) : m_view.place.at({});
    ExploreView julia = drawn_like(shown_whole(whole_julia_set, m_size, m_view.max_iter), m_view);
    julia.julia = c;
    return julia;
}

ExploreView ExploreState::next_view(const Action& action) const
{
    const PicturePoint middle = middle_of(m_size);
    ExploreView view = m_view;
    switch (action.command) {
    case Command::pan_left: return panned(view, m_size, -pan_step, 0);
    case Command::pan_right: return panned(view, m_size, pan_step, 0);
    case Command::pan_up: return panned(view, m_size, 0, pan_step);
    case Command::pan_down: return panned(view, m_size, 0, -pan_step);
    case Command::zoom_in: return zoomed_about(view, m_size, middle, 2);
    case Command::zoom_out: return zoomed_about(view, m_size, middle, 0.5L);
    case Command::zoom_about: return zoomed_about(view, m_size, action.point, action.factor);
    case Command::zoom_to:
        // Moving the place brings the point to the middle, so the zoom that follows is about the
        // middle; zoom_about leaves the point where it is instead.
        view.place = view.place.moved(offset_of(view, m_size, action.point));
        return zoomed_about(view, m_size, middle, action.factor);
    case Command::box: return boxed(view, m_size, action.point, action.other);
    case Command::limit_down: view.max_iter = halved_limit(view.max_iter); return view;
    case Command::limit_up: view.max_iter = doubled_limit(view.max_iter); return view;
    case Command::toggle_colors:
        view.colors = view.colors == ColorScheme::cyclic ? ColorScheme::logged : ColorScheme::cyclic;
        return view;
    case Command::next_palette: view.palette = (view.palette + 1) % built_in_palettes().size(); return view;
    case Command::more_bands: view.bands = more_bands(view.bands); return view;
    case Command::fewer_bands: view.bands = fewer_bands(view.bands); return view;
    case Command::toggle_scan: view.scan = !view.scan; return view;
    case Command::julia: return julia_switch(action);
    case Command::next_preset:
    case Command::previous_preset: return preset_view(stepped_preset(m_preset, action.command));
    // Commands without a case give the present view back, which apply takes as nothing to do.
    default: return view;
    }
}

std::string ExploreState::apply(const Action& action, std::chrono::milliseconds now)
{
    if (action.command == Command::back) {
        // Forgetting the last command makes the next one start a history entry of its own, even if
        // it repeats the one just undone within the burst's time.
        m_last_command = Command::none;
        if (m_history.empty())
            return "this is the first view";
        m_view = m_history.back();
        m_history.pop_back();
        return {};
    }
    const ExploreView next = next_view(action);
    if (next == m_view)
        return {};
    // Nothing has been changed yet, so a refused action leaves the view, the history and the burst
    // as they were.
    if (std::string fault = view_fault(next, m_size); !fault.empty())
        return fault;

    // The gap runs from the latest accepted action, not from the burst's first, so a held key can
    // go on for long as one burst. Five quick zooms store only the view before the first, and a
    // single back undoes them all.
    const bool same_burst = action.command == m_last_command && now - m_last_time < burst_gap;
    if (!same_burst) {
        // At the limit the oldest view is dropped to make room.
        if (m_history.size() == longest_history)
            m_history.erase(m_history.begin());
        m_history.push_back(m_view);
    }
    m_last_command = action.command;
    m_last_time = now;

    // Has to run before m_view is replaced: it needs the view being left, and julia must still
    // tell which way the switch goes.
    if (action.command == Command::julia && !m_view.julia) {
        m_mandelbrot = m_view;
        m_entered_julia = true;
    }
    m_preset = stepped_preset(m_preset, action.command);
    m_view = next;
    return {};
}

void ExploreState::resize(PixelSize size)
{
    m_size = size;
    // Each turn zooms out by 2 about the middle until the view can be drawn at the new size. The
    // test on the span ends the loop even if a fault remains at the widest view.
    while (!view_fault(m_view, m_size).empty() && m_view.place.span < widest_span)
        m_view = zoomed_about(m_view, m_size, middle_of(m_size), 0.5L);
}

}  // namespace korvane
