#include "movie/movie_run.hh"

#include <array>
#include <chrono>
#include <latch>
#include <memory>

#include "base/console_sink.hh"
#include "movie/frame_maker.hh"
#include "plots/free_view.hh"
#include "strategies/thread_pool.hh"

namespace korvane {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

MovieOutcome ended(int status, std::string error, const MovieSummary& summary)
{
    return MovieOutcome{status, false, std::move(error), summary};
}

MovieOutcome stopped(const MovieSummary& summary)
{
    return MovieOutcome{0, true, {}, summary};
}

// The two key pictures the frames in hand are made from, read in as the zoom reaches them.
class HeldKeys {
public:
    HeldKeys(const MovieKeys& keys, const ZoomSchedule& schedule) : m_keys(keys), m_schedule(schedule) {}

    // Has the key in hand, keeping the other one named: an empty string, or why it cannot.
    std::string hold(uint32_t index, std::optional<uint32_t> keep)
    {
        if (find(index) != nullptr)
            return {};
        Held& slot = m_held[0].index && m_held[0].index == keep ? m_held[1] : m_held[0];
        slot.index.reset();
        const KeyFound found = find_key(m_keys, m_schedule.key(index), &slot.image);
        if (found.state != KeyState::whole)
            return key_path(m_keys.folder, index) + ": the key picture has changed since it was checked" +
                   (found.why.empty() ? std::string() : ": " + found.why);
        slot.index = index;
        return {};
    }
    const KeyImage* find(uint32_t index) const
    {
        for (const Held& held : m_held)
            if (held.index == index)
                return &held.image;
        return nullptr;
    }

private:
    struct Held {
        std::optional<uint32_t> index;
        KeyImage image;
    };
    const MovieKeys& m_keys;
    const ZoomSchedule& m_schedule;
    std::array<Held, 2> m_held;
};

// A frame being made on the pool, its rows in pieces; done when every piece is.
struct FrameInMaking {
    std::vector<uint8_t> rgb;
    std::unique_ptr<std::latch> done;

    void wait() const
    {
        if (done)
            done->wait();
    }
};

void start_frame(ThreadPool& pool, const FrameMaker& maker, const KeyImage& finer, const KeyImage* coarser,
                 PixelSize size, FrameInMaking& frame)
{
    const auto height = static_cast<uint32_t>(size.height);
    const uint32_t rows = std::max(1u, height / (4 * pool.size()));
    const uint32_t pieces = (height + rows - 1) / rows;
    const size_t row_bytes = 3 * static_cast<size_t>(size.width);
    frame.rgb.resize(row_bytes * height);
    frame.done = std::make_unique<std::latch>(pieces);
    std::vector<ThreadPool::Job> jobs;
    for (uint32_t first = 0; first < height; first += rows) {
        jobs.emplace_back([&maker, &finer, coarser, &frame, first, end = std::min(height, first + rows), row_bytes](unsigned) {
            maker.make_rows(finer, coarser, first, end, std::span(frame.rgb).subspan(first * row_bytes));
            frame.done->count_down();
        });
    }
    pool.submit_urgent(std::move(jobs));
}

std::string foreign_key(const std::string& path, const std::string& difference)
{
    return path + " is a key picture of another movie (its " + difference +
           " differs): give another --keys-dir, or empty this one";
}

}  // namespace

MovieKeys movie_keys(const MovieSettings& settings)
{
    return MovieKeys{settings.keys_folder, PixelSize{2 * settings.frame.width, 2 * settings.frame.height},
                     settings.center,      settings.zoom,
                     settings.view,        settings.palette};
}

std::string movie_fault(const MovieSettings& settings)
{
    if (std::string fault = zoom_fault(settings.zoom); !fault.empty())
        return fault;
    constexpr auto largest = static_cast<int>(largest_free_side / 2);
    if (settings.frame.width < 1 || settings.frame.width > largest || settings.frame.height < 1 ||
        settings.frame.height > largest)
        return format_text("--size %dx%d: a movie's frames are 1..%d pixels each way, its key pictures twice that",
                           settings.frame.width, settings.frame.height, largest);
    if (settings.keys) {
        const uint32_t keys = ZoomSchedule(settings.zoom).keys();
        const KeyRange range = *settings.keys;
        if (range.first >= range.end || range.end > keys)
            return format_text("--keys %u:%u: the movie's keys are 0:%u, FROM below TO", range.first, range.end, keys);
    }
    return {};
}

MovieOutcome make_movie(const MovieSettings& settings, const KeyTracer& trace, FrameSink* frames,
                        const MovieProgress& progress, std::atomic<bool>& stop)
{
    MovieSummary summary;
    if (std::string fault = movie_fault(settings); !fault.empty())
        return ended(2, fault, summary);
    if (std::string error = make_folder(settings.keys_folder); !error.empty())
        return ended(1, error, summary);
    const ZoomSchedule schedule(settings.zoom);
    const MovieKeys keys = movie_keys(settings);
    const KeyRange range = settings.keys.value_or(KeyRange{0, schedule.keys()});
    summary.keys = range.end - range.first;

    // Every key already there is read through before any is traced, so that another movie's
    // folder is refused before any work.
    auto started = Clock::now();
    std::vector<uint32_t> missing;
    for (uint32_t index = range.end; index-- > range.first;) {
        const KeyFound found = find_key(keys, schedule.key(index));
        if (found.state == KeyState::foreign)
            return ended(2, foreign_key(key_path(keys.folder, index), found.why), summary);
        if (found.state == KeyState::whole)
            ++summary.keys_reused;
        else
            missing.push_back(index);
    }
    summary.checking_seconds = seconds_since(started);
    if (progress)
        progress(MoviePhase::keys, summary.keys_reused, summary.keys);

    started = Clock::now();
    for (const uint32_t index : missing) {
        const KeyPicture key = schedule.key(index);
        const std::string error = trace(key, key_path(keys.folder, index), key_note(keys, key), stop);
        summary.tracing_seconds = seconds_since(started);
        if (stop)
            return stopped(summary);
        if (!error.empty())
            return ended(1, error, summary);
        ++summary.keys_traced;
        if (progress)
            progress(MoviePhase::keys, summary.keys_reused + summary.keys_traced, summary.keys);
    }
    if (settings.keys || frames == nullptr)
        return ended(0, {}, summary);

    if (std::string error = frames->begin(); !error.empty())
        return ended(1, error, summary);
    ThreadPool pool(std::max(1u, settings.threads));
    HeldKeys held(keys, schedule);
    std::array<FrameInMaking, 2> making;
    std::array<std::optional<FrameMaker>, 2> makers;
    // Frame k is made while frame k - 1 goes to the sink; a key is read in only once the frame
    // before has been made, as it may take the place of one of its keys.
    const uint64_t count = schedule.frames();
    for (uint64_t k = 0; k <= count; ++k) {
        FrameInMaking& before = making[(k + 1) % 2];
        started = Clock::now();
        before.wait();
        if (stop)
            return stopped(summary);
        if (k < count) {
            const MovieFrame frame = schedule.frame(k);
            const std::optional<uint32_t> coarser =
                frame.is_key() ? std::nullopt : std::optional<uint32_t>(frame.finer + 1);
            std::string error = held.hold(frame.finer, coarser);
            if (error.empty() && coarser)
                error = held.hold(*coarser, frame.finer);
            if (!error.empty())
                return ended(2, error, summary);
            makers[k % 2].emplace(settings.frame, frame.scale);
            start_frame(pool, *makers[k % 2], *held.find(frame.finer), coarser ? held.find(*coarser) : nullptr,
                        settings.frame, making[k % 2]);
        }
        summary.making_seconds += seconds_since(started);
        if (k == 0)
            continue;
        started = Clock::now();
        std::string error = frames->add(before.rgb);
        summary.output_seconds += seconds_since(started);
        if (!error.empty()) {
            making[k % 2].wait();
            return ended(1, error, summary);
        }
        ++summary.frames;
        if (progress)
            progress(MoviePhase::frames, summary.frames, count);
    }
    started = Clock::now();
    std::string error = frames->finish();
    summary.output_seconds += seconds_since(started);
    return ended(error.empty() ? 0 : 1, error, summary);
}

}  // namespace korvane
