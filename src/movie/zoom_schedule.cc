/*
 * Checks a zoom request and turns it into a plan by arithmetic alone: which key pictures to trace
 * and how each frame is made from them. A request has to pass zoom_fault before a ZoomSchedule is
 * built, as the constructor's loop and the divisions in frame rely on what it checks. The
 * constructor settles the depth of the dive in doublings of the span; key and frame then read that
 * state without changing it, so they can be called in any order.
 */
#include "movie/zoom_schedule.hh"

#include <algorithm>
#include <cmath>

#include "base/console_sink.hh"
#include "plots/free_view.hh"

namespace korvane {

namespace {

bool positive(long double value)
{
    return std::isfinite(value) && value > 0;
}

std::string limit_fault(const char* flag, uint32_t limit)
{
    if (limit >= 1 && limit <= highest_free_max_iter)
        return {};
    return format_text("%s must be 1..%u", flag, highest_free_max_iter);
}

}  // namespace

uint64_t frame_count(double seconds, double fps)
{
    const double frames = seconds * fps;
    // Negated so that a NaN product, which fails every comparison, also gives 0.
    if (!(frames >= 0))
        return 0;
    // Capped before llround, whose result is unspecified for a value too large; one above the
    // limit is enough for zoom_fault to refuse it.
    if (frames > static_cast<double>(most_movie_frames))
        return most_movie_frames + 1;
    return static_cast<uint64_t>(std::llround(frames));
}

std::string zoom_fault(const ZoomRequest& request)
{
    if (!positive(request.span))
        return "--span must be a finite number above 0";
    if (!positive(request.span_from))
        return "--span-from must be a finite number above 0";
    if (request.span > request.span_from)
        return format_text("--span %Lg is wider than --span-from %Lg: a movie zooms in", request.span,
                           request.span_from);
    if (!positive(request.seconds))
        return "--seconds must be a finite number above 0";
    if (!positive(request.fps))
        return "--fps must be a finite number above 0";
    const uint64_t frames = frame_count(request.seconds, request.fps);
    // Two at least, since frame divides by the frame count less one.
    if (frames < 2)
        return format_text("--seconds %g at --fps %g make %llu frames: a movie needs at least 2", request.seconds,
                           request.fps, static_cast<unsigned long long>(frames));
    if (frames > most_movie_frames)
        return format_text("--seconds %g at --fps %g make more than %llu frames", request.seconds, request.fps,
                           static_cast<unsigned long long>(most_movie_frames));
    if (std::string fault = limit_fault("--max-iter", request.max_iter); !fault.empty())
        return fault;
    if (request.max_iter_to != 0)
        return limit_fault("--max-iter-to", request.max_iter_to);
    return {};
}

ZoomSchedule::ZoomSchedule(const ZoomRequest& request)
    : m_request(request), m_frames(frame_count(request.seconds, request.fps))
{
    if (m_request.max_iter_to == 0)
        m_request.max_iter_to = m_request.max_iter;
    // For span 1 and span_from 5 the widths run 1, 2, 4, 8, so the last key is 3.
    while (std::ldexp(request.span, static_cast<int>(m_last_key)) < request.span_from)
        ++m_last_key;
    // Whole when the first frame is a key's view, so that it is made from that key alone.
    const long double last = m_last_key;
    if (std::ldexp(request.span, static_cast<int>(m_last_key)) == request.span_from)
        m_doublings = last;
    else
        m_doublings = std::clamp(std::log2(request.span_from) - std::log2(request.span), last - 1, last);
}

uint32_t ZoomSchedule::limit_at(long double doublings) const
{
    const long double from = m_request.max_iter;
    const long double to = m_request.max_iter_to;
    if (doublings <= 0)
        return m_request.max_iter_to;
    if (doublings >= m_doublings)
        return m_request.max_iter;
    // From 100 to 1600 over 4 doublings, halfway gives 100 * 16^0.5 = 400.
    return static_cast<uint32_t>(std::llround(from * std::pow(to / from, (m_doublings - doublings) / m_doublings)));
}

KeyPicture ZoomSchedule::key(uint32_t index) const
{
    return KeyPicture{index, std::ldexp(m_request.span, static_cast<int>(index)), limit_at(index)};
}

MovieFrame ZoomSchedule::frame(uint64_t index) const
{
    // Doublings left to the end: exact at the last frame, and at every frame whose width is a
    // key's when the first frame's is.
    const auto steps = static_cast<long double>(m_frames - 1);
    // The index must be below m_frames, or the unsigned subtraction wraps.
    const long double doublings = m_doublings * static_cast<long double>(m_frames - 1 - index) / steps;
    MovieFrame frame{index, 0, limit_at(doublings), m_last_key, 1};
    // With 2.32 doublings left, finer is 2 and scale about 1.25; at the last key itself the
    // initial values stand.
    if (doublings < m_last_key) {
        frame.finer = static_cast<uint32_t>(std::floor(doublings));
        frame.scale = std::exp2(doublings - frame.finer);
    }
    // The first width is copied, as going through log2 and exp2 could round it.
    frame.span = index == 0 ? m_request.span_from
                            : std::ldexp(m_request.span * frame.scale, static_cast<int>(frame.finer));
    return frame;
}

}  // namespace korvane
