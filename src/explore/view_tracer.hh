#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "explore/traced_picture.hh"
#include "strategies/free_render.hh"

namespace korvane {

// A view traced on a thread of its own, tile by tile into a picture, while the explorer reads
// keys. Owned like any object: its destructor abandons the trace (the kernels return within
// 65536 steps) and waits for the thread, so that no way out leaves a thread running.
class ViewTracer {
public:
    // `done` is called on the tracer's thread once the picture is whole.
    ViewTracer(const FreeView& view, const TraceMethod& method, TracedPicture& picture, std::function<void()> done);
    ~ViewTracer();
    ViewTracer(const ViewTracer&) = delete;
    ViewTracer& operator=(const ViewTracer&) = delete;

    struct Outcome {
        FreeRenderResult result;
        std::chrono::duration<double> time{};
    };
    // Once the trace has ended by itself.
    std::optional<Outcome> outcome() const;
    // How long it has taken so far.
    std::chrono::duration<double> elapsed() const;

private:
    using Clock = std::chrono::steady_clock;

    std::atomic<bool> m_stop{false};
    Clock::time_point m_start;
    mutable std::mutex m_mutex;
    std::optional<Outcome> m_outcome;
    std::thread m_thread;  // last, so that it starts when everything it uses is there
};

}  // namespace korvane
