/*
 * Runs one trace on its own thread, which stores the outcome under the mutex and then calls done.
 */
#include "explore/view_tracer.hh"

namespace korvane {

ViewTracer::ViewTracer(const FreeView& view, const TraceMethod& method, TracedPicture& picture,
                       std::function<void()> done)
    : m_start(Clock::now()), m_thread([this, view, method, &picture, done = std::move(done)] {
          const FreeRenderResult result = render_free_view(view, method, {.tiles = &picture}, m_stop);
          // An abandoned trace leaves no outcome and never calls done.
          if (!result.finished)
              return;
          {
              // The lock ends before done(), which may therefore call outcome() without deadlock.
              const std::scoped_lock lock(m_mutex);
              m_outcome = Outcome{result, Clock::now() - m_start};
          }
          done();
      })
{
}

ViewTracer::~ViewTracer()
{
    // Set before the join, which would otherwise wait for the whole trace.
    m_stop = true;
    m_thread.join();
}

std::optional<ViewTracer::Outcome> ViewTracer::outcome() const
{
    const std::scoped_lock lock(m_mutex);
    return m_outcome;
}

std::chrono::duration<double> ViewTracer::elapsed() const
{
    if (const std::optional<Outcome> finished = outcome())
        return finished->time;
    return Clock::now() - m_start;
}

}  // namespace korvane
