#include "flow/program_flow.hh"

#include <algorithm>
#include <thread>

#include "control/program_exit.hh"
#include "platform/platform.hh"
#include "screens/run_report.hh"
#include "screens/title_page.hh"

namespace korvane {

namespace {

// The strategy and the colours that the key leaving the pages asks for.
bool starts_complete_scan(uint16_t key_code)
{
    return key_code == key_alt_p || key_code == 'p' || key_code == 'P';
}

// The complete scan is worked out on every core; the keys and the picture stay this thread's.
int scan_threads()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

ColorScheme colors_for_key(uint16_t key_code)
{
    return key_code == 'l' || key_code == 'L' || key_code == key_alt_p ? ColorScheme::logged
                                                                             : ColorScheme::cyclic;
}

}  // namespace

// How the strategies reach the program while a plot runs.
class ProgramFlow::Hooks final : public PlotHooks {
public:
    explicit Hooks(ProgramFlow& flow) : m_flow(flow) {}

    bool key_waiting() override { return m_flow.m_platform.key_waiting(); }
    void stop_plot() override { m_flow.stop_plot(); }
    void take_scan_key() override { m_flow.wait_for_key(); }
    void bell() override { m_flow.m_platform.write("\a"); }
    void tick() override { m_flow.m_platform.tick(); }

private:
    ProgramFlow& m_flow;
};

ProgramFlow::ProgramFlow(Platform& platform)
    : m_platform(platform), m_keyboard(platform, m_state), m_hooks(std::make_unique<Hooks>(*this)),
      m_plot(std::make_unique<Plot>(*m_hooks))
{
}

ProgramFlow::~ProgramFlow() = default;

void ProgramFlow::run()
{
    fill_preset_table();
    const bool complete_scan = starts_complete_scan(m_state.key_code);
    m_state.start_time = m_platform.calendar_seconds();
    set_up_plot();
    if (complete_scan) {
        m_platform.show_hint(Hint::scan_ends_on_f10);
        m_plot->complete_scan(scan_threads());
    } else {
        m_plot->contour_plot();
    }
    m_state.end_time = m_platform.calendar_seconds();
    m_state.plot_completed = 1;
    if (complete_scan)
        finish_complete_plot();
    finish_contour_plot();
}

// The preset table is a constant and the run counters start at zero with the plot.
void ProgramFlow::fill_preset_table()
{
    m_state.saved_video_config = m_platform.query_video_config();
    m_state.plot.plot_number = 0;
    PageContext pages{m_platform, m_keyboard, m_state};
    show_title_page(pages);
}

void ProgramFlow::set_up_plot()
{
    m_state.plot_completed = 0;
    m_state.saved_video_config = m_platform.query_video_config();
    if (m_platform.set_video_mode(vga_mode) == 0 && m_platform.set_video_mode(ega_mode) == 0) {
        m_platform.write("\n\tThis program requires 16 color 640x480 VGA or 640x320 EGA\n");
        // No plot was timed: the report shows an elapsed time of 0.
        m_state.end_time = m_state.start_time;
        shut_down();
    }
    const video_config screen = m_platform.query_video_config();
    m_plot->set_up(m_state.plot.view, m_state.plot.max_iter, colors_for_key(m_state.key_code),
                   screen.screen_width, screen.screen_height);
    m_platform.show_picture(m_plot->picture());
}

void ProgramFlow::stop_plot()
{
    m_state.end_time = m_platform.calendar_seconds();
    wait_for_key();
    finish_contour_plot();
}

// Every wait for the user outside the chooser: F10 there ends the program.
void ProgramFlow::wait_for_key()
{
    m_keyboard.read_key();
    m_keyboard.check_exit_key();
}

void ProgramFlow::finish_contour_plot()
{
    m_platform.write("\a");
    m_platform.show_hint(Hint::key_fills_picture);
    wait_for_key();
    m_plot->interior_fill();
    m_plot->blacken_inside();
    m_platform.write("\a");
    m_platform.show_hint(Hint::key_ends_run);
    wait_for_key();
    shut_down();
}

void ProgramFlow::finish_complete_plot()
{
    m_plot->blacken_inside();
    m_platform.write("\a");
    m_platform.show_hint(Hint::key_ends_run);
    wait_for_key();
    shut_down();
}

void ProgramFlow::shut_down()
{
    m_platform.set_video_mode(m_state.saved_video_config.mode);
    print_run_report(report_of(*m_plot, m_state.plot, m_state.start_time, m_state.end_time, m_state.plot_completed),
                     m_platform);
    throw ProgramExit{0};
}

}  // namespace korvane
