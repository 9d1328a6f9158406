#include "movie/movie_run.hh"

#include <array>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>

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

// The two key pictures the frames in hand are made from, read in as the zoom reaches them.
class HeldKeys {
public:
    HeldKeys(const MovieKeys& keys, const ZoomSchedule& schedule) : m_keys(keys), m_schedule(schedule) {}

    // Has the key in hand, keeping the other one named: an empty string, or why it cannot.
    std::string hold(uint32_t index, std::optional<uint32_t> keep)
    {
        if (find(index) != nullptr)
            return {};
        Held& slot = keep && m_held[0].index == keep ? m_held[1] : m_held[0];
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
    const auto height = size.height;
    const uint32_t rows = std::max(1u, height / (4 * pool.size()));
    const uint32_t pieces = (height + rows - 1) / rows;
    const size_t row_bytes = 3 * static_cast<size_t>(size.width);
    frame.rgb.resize(row_bytes * height);
    frame.done = std::make_unique<std::latch>(pieces);
    std::vector<ThreadPool::Job> jobs;
    for (uint32_t first = 0; first < height; first += rows) {
        const uint32_t end = std::min(height, first + rows);
        jobs.emplace_back([&maker, &finer, coarser, &frame, first, end, row_bytes](unsigned) {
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

// Which keys are in the folder whole, as the tracing goes on; the frames wait for theirs.
class KeysThere {
public:
    explicit KeysThere(uint32_t keys) : m_there(keys, false) {}

    void add(uint32_t index)
    {
        {
            const std::scoped_lock lock(m_mutex);
            m_there[index] = true;
        }
        m_changed.notify_all();
    }
    // No more are coming.
    void close()
    {
        {
            const std::scoped_lock lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
    }
    bool has(uint32_t finer, std::optional<uint32_t> coarser)
    {
        const std::scoped_lock lock(m_mutex);
        return there(finer, coarser);
    }
    // Waits until the keys are there: false when they never will be.
    bool wait_for(uint32_t finer, std::optional<uint32_t> coarser)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return there(finer, coarser) || m_closed; });
        return there(finer, coarser);
    }

private:
    bool there(uint32_t finer, std::optional<uint32_t> coarser) const
    {
        return m_there[finer] && (!coarser || m_there[*coarser]);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_there;
    bool m_closed = false;
};

// The progress told from the two phases' threads one at a time.
class Reporter {
public:
    explicit Reporter(const MovieProgress& progress) : m_progress(progress) {}
    void operator()(MoviePhase phase, uint64_t done, uint64_t total)
    {
        if (!m_progress)
            return;
        const std::scoped_lock lock(m_mutex);
        m_progress(phase, done, total);
    }

private:
    const MovieProgress& m_progress;
    std::mutex m_mutex;
};

// How the frames went, and their share of the figures.
struct FramesOutcome {
    int status = 0;
    bool stopped = false;
    std::string error;
    uint64_t frames = 0;
    double making_seconds = 0;
    double output_seconds = 0;
};

// Every frame in order, each made from its keys once they are there, while the one before
// goes to the sink. A key is read in only once the frame before has been made, as it may
// take the place of one of that frame's keys.
FramesOutcome make_frames(const MovieSettings& settings, const ZoomSchedule& schedule, const MovieKeys& keys,
                          KeysThere& there, FrameSink& sink, Reporter& report, std::atomic<bool>& stop)
{
    FramesOutcome outcome;
    ThreadPool pool(std::max(1u, settings.threads));
    HeldKeys held(keys, schedule);
    std::array<FrameInMaking, 2> making;
    std::array<std::optional<FrameMaker>, 2> makers;
    const uint64_t count = schedule.frames();
    const auto failed = [&outcome](int status, std::string error) {
        outcome.status = status;
        outcome.error = std::move(error);
        return outcome;
    };
    // Hands the frame made on, and tells whether to go on.
    const auto hand_on = [&](const FrameInMaking& frame) {
        const auto started = Clock::now();
        std::string error = sink.add(frame.rgb);
        outcome.output_seconds += seconds_since(started);
        if (!error.empty()) {
            failed(1, error);
            return false;
        }
        ++outcome.frames;
        report(MoviePhase::frames, outcome.frames, count);
        outcome.stopped = stop;
        return !outcome.stopped;
    };
    for (uint64_t k = 0; k <= count; ++k) {
        FrameInMaking& before = making[(k + 1) % 2];
        auto started = Clock::now();
        before.wait();
        outcome.making_seconds += seconds_since(started);
        bool handed = k == 0;
        if (k < count) {
            const MovieFrame frame = schedule.frame(k);
            const std::optional<uint32_t> coarser =
                frame.is_key() ? std::nullopt : std::optional<uint32_t>(frame.finer + 1);
            // Waiting for a key to be traced, the frame before is not held back.
            if (!there.has(frame.finer, coarser) && !handed) {
                if (!hand_on(before))
                    return outcome;
                handed = true;
            }
            started = Clock::now();
            if (!there.wait_for(frame.finer, coarser) || stop) {
                outcome.stopped = true;  // or the keys failed, which the tracing tells
                return outcome;
            }
            std::string error = held.hold(frame.finer, coarser);
            if (error.empty() && coarser)
                error = held.hold(*coarser, frame.finer);
            if (!error.empty())
                return failed(2, error);
            makers[k % 2].emplace(settings.frame, frame.scale);
            start_frame(pool, *makers[k % 2], *held.find(frame.finer), coarser ? held.find(*coarser) : nullptr,
                        settings.frame, making[k % 2]);
            outcome.making_seconds += seconds_since(started);
        }
        if (!handed && !hand_on(before)) {
            making[k % 2].wait();
            return outcome;
        }
    }
    const auto started = Clock::now();
    std::string error = sink.finish();
    outcome.output_seconds += seconds_since(started);
    return error.empty() ? outcome : failed(1, error);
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
    constexpr uint32_t largest = largest_free_side / 2;
    if (settings.frame.width < 1 || settings.frame.width > largest || settings.frame.height < 1 ||
        settings.frame.height > largest)
        return format_text("--size %ux%u: a movie's frames are 1..%u pixels each way, its key pictures twice that",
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
    const auto run_started = Clock::now();
    MovieSummary summary;
    const auto ended = [&summary, run_started](int status, std::string error, bool stopped = false) {
        summary.seconds = seconds_since(run_started);
        return MovieOutcome{status, stopped, std::move(error), summary};
    };
    if (std::string fault = movie_fault(settings); !fault.empty())
        return ended(2, fault);
    if (std::string error = make_folder(settings.keys_folder); !error.empty())
        return ended(1, error);
    const ZoomSchedule schedule(settings.zoom);
    const MovieKeys keys = movie_keys(settings);
    const KeyRange range = settings.keys.value_or(KeyRange{0, schedule.keys()});
    summary.keys = range.end - range.first;
    Reporter report(progress);

    // Every key already there is read through before any is traced, so that another movie's
    // folder is refused before any work.
    auto started = Clock::now();
    KeysThere there(schedule.keys());
    std::vector<uint32_t> missing;
    for (uint32_t index = range.end; index-- > range.first;) {
        const KeyFound found = find_key(keys, schedule.key(index));
        if (found.state == KeyState::foreign)
            return ended(2, foreign_key(key_path(keys.folder, index), found.why));
        if (found.state == KeyState::whole) {
            ++summary.keys_reused;
            there.add(index);
        } else {
            missing.push_back(index);
        }
    }
    summary.checking_seconds = seconds_since(started);
    report(MoviePhase::keys, summary.keys_reused, summary.keys);

    // The frames follow the keys down as they are traced, coarsest first, on a thread of
    // their own; the keys are traced on this one.
    const bool with_frames = !settings.keys && frames != nullptr;
    if (with_frames) {
        if (std::string error = frames->begin(); !error.empty())
            return ended(1, error);
    }
    FramesOutcome framed;
    std::atomic<bool> frames_failed{false};
    std::jthread frame_thread;
    if (with_frames)
        frame_thread = std::jthread([&] {
            framed = make_frames(settings, schedule, keys, there, *frames, report, stop);
            frames_failed = framed.status != 0;
        });
    started = Clock::now();
    std::string tracing_error;
    for (const uint32_t index : missing) {
        if (stop || frames_failed)
            break;
        const KeyPicture key = schedule.key(index);
        tracing_error = trace(key, key_path(keys.folder, index), key_note(keys, key), stop);
        if (!tracing_error.empty())
            break;  // and when stopped, whatever it says: nothing was left
        ++summary.keys_traced;  // also when the stop came as it was finished
        there.add(index);
        report(MoviePhase::keys, summary.keys_reused + summary.keys_traced, summary.keys);
    }
    summary.tracing_seconds = seconds_since(started);
    there.close();
    if (frame_thread.joinable())
        frame_thread.join();
    summary.frames = framed.frames;
    summary.making_seconds = framed.making_seconds;
    summary.output_seconds = framed.output_seconds;
    if (framed.status != 0)
        return ended(framed.status, framed.error);
    if (stop)
        return ended(0, {}, true);
    if (!tracing_error.empty())
        return ended(1, tracing_error);
    return ended(0, {});
}

}  // namespace korvane
