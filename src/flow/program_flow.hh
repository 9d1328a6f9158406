#pragma once

#include <memory>

#include "control/keyboard.hh"
#include "control/run_state.hh"
#include "strategies/plot.hh"

namespace korvane {

class Platform;

// The one run of the program, from the title page to the report. Every way out is a
// ProgramExit thrown from whatever depth it happens at.
class ProgramFlow {
public:
    explicit ProgramFlow(Platform& platform);
    ~ProgramFlow();

    [[noreturn]] void run();

    const RunState& state() const { return m_state; }
    const Plot& plot() const { return *m_plot; }

private:
    class Hooks;

    void fill_preset_table();
    void set_up_plot();
    [[noreturn]] void stop_plot();
    [[noreturn]] void finish_contour_plot();
    [[noreturn]] void finish_complete_plot();
    [[noreturn]] void shut_down();
    void wait_for_key();

    Platform& m_platform;
    RunState m_state;
    Keyboard m_keyboard;
    std::unique_ptr<Hooks> m_hooks;
    std::unique_ptr<Plot> m_plot;
};

}  // namespace korvane
