#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// What a zoom movie asks for: a steady dive about one centre from one width on the plane to
// another, its length, and the iteration limit at its start and at its end.
struct ZoomRequest {
    long double span_from = 4;  // the first frame's width on the plane
    long double span = 0;       // the last frame's
    double seconds = 0;
    double fps = 0;
    uint32_t max_iter = 0;     // at the start
    uint32_t max_iter_to = 0;  // at the end; 0: max_iter all the way
};

// One picture traced per doubling of the span, counted back from the end: key j is the view
// of width span * 2^j, so that key 0 is the last frame's view exactly and the last key the
// first whose width reaches span_from.
struct KeyPicture {
    uint32_t index = 0;
    long double span = 0;
    uint32_t max_iter = 0;
};

// A frame, made from the key picture finer than it (or as wide) for its centre and the next
// coarser one for its rim. Its width is scale times the finer key's, 1 <= scale < 2; at 1 the
// frame is the finer key's picture averaged down alone.
struct MovieFrame {
    uint64_t index = 0;
    long double span = 0;
    uint32_t max_iter = 0;
    uint32_t finer = 0;
    long double scale = 1;

    bool is_key() const { return scale == 1; }
};

// Frames in a movie of this length: the nearest whole number, halves rounded up.
uint64_t frame_count(double seconds, double fps);
inline constexpr uint64_t most_movie_frames = 10'000'000;  // some four days at 30 a second

// An empty string, or the one line that says what is wrong with the request.
std::string zoom_fault(const ZoomRequest& request);

// The plan of a movie: its frames zoom at a steady rate, frame k of n at the width
// span_from * (span / span_from)^(k / (n - 1)), the first frame's exactly span_from and the
// last's exactly span. The limit rises geometrically with the zoom, from max_iter at the first
// frame (and the last key, which lies at or before it) to max_iter_to at the last.
class ZoomSchedule {
public:
    // For a request without a fault.
    explicit ZoomSchedule(const ZoomRequest& request);

    uint64_t frames() const { return m_frames; }
    uint32_t keys() const { return m_last_key + 1; }
    KeyPicture key(uint32_t index) const;
    MovieFrame frame(uint64_t index) const;

private:
    // The limit at a zoom depth doublings doublings before the end.
    uint32_t limit_at(long double doublings) const;

    ZoomRequest m_request;
    uint64_t m_frames = 0;
    uint32_t m_last_key = 0;
    long double m_doublings = 0;  // from the first frame to the last; a whole number when span_from is a key's
};

}  // namespace korvane
