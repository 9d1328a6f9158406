#pragma once

namespace korvane {

// How a running plot reaches the program above it: the keyboard, the bell and the screen.
class PlotHooks {
public:
    virtual bool key_waiting() = 0;
    // A key is waiting during a contour plot: ends the plot; never returns.
    virtual void stop_plot() = 0;
    // A key is waiting during a complete scan: reads it; F10 ends the program.
    virtual void take_scan_key() = 0;
    // Every work list was full and a pixel was dropped.
    virtual void bell() = 0;
    // Called every few milliseconds of plotting; the screen may be presented. Tests no keys.
    virtual void tick() = 0;

protected:
    ~PlotHooks() = default;
};

// Hooks for a run that no key can interrupt; counts the bells.
class UninterruptedHooks final : public PlotHooks {
public:
    bool key_waiting() override { return false; }
    void stop_plot() override {}
    void take_scan_key() override {}
    void bell() override { ++m_bells; }
    void tick() override {}
    long bells() const { return m_bells; }

private:
    long m_bells = 0;
};

}  // namespace korvane
