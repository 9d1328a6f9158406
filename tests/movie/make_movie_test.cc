// A movie made through: its keys traced once and then reused; a run stopped in either phase
// and started again gives the same frames, byte for byte, as one that ran through; the frames
// made as the keys are traced; a movie through ffmpeg; a key cut short is traced again;
// another movie's folder refused before any work; a range of keys alone; the settings that
// make no movie.

#include "movie/movie_run.hh"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "base/band_palette.hh"
#include "movie/frames_folder.hh"
#include "movie/free_key_tracer.hh"
#include "movie/video_encoder.hh"
#include "support/scratch_folder.hh"

namespace korvane {
namespace {

class MakeMovie : public testing::InScratchFolder {
protected:
    MakeMovie() : InScratchFolder("movie-run") {}

    void SetUp() override
    {
        InScratchFolder::SetUp();
        settings.keys_folder = (m_folder / "keys").string();
    }

    // A dive into the seahorse valley, its keys traced as free views are.
    MovieSettings settings{ZoomRequest{4, 4.0L / 64, 1, 12, 200, 400},
                           PixelSize{48, 32},
                           "-0.75,0.1",
                           "julia none\nstrategy contour\ncolours cyclic\n",
                           band_colors(built_in_palettes().front(), 15),
                           "",
                           std::nullopt,
                           3};
    uint32_t traced = 0;
    std::vector<std::pair<MoviePhase, uint64_t>> reports;
    // Set as the run reaches this many keys traced, or frames handed on.
    std::optional<uint32_t> stop_at_key;
    std::optional<uint64_t> stop_at_frame;
    std::atomic<bool> stop{false};

    KeyTracer tracer()
    {
        return [this](const KeyPicture& key, const std::string& path, const PngText& note, std::atomic<bool>& flag) {
            if (stop_at_key && traced == *stop_at_key)
                flag = true;  // as a signal would, half way through the key
            const FreeView frame{{}, PixelSize{48, 32}, 0, std::nullopt, FreeColors{ColorScheme::cyclic, 15}};
            std::string error = trace_free_key(key_view(PlanePoint{-0.75L, 0.1L}, frame, key), TraceMethod{false, false, 2},
                                               settings.palette, path, {&note, 1}, flag);
            traced += error.empty();
            return error;
        };
    }

    MovieOutcome run(const std::string& frames_folder)
    {
        traced = 0;
        reports.clear();
        stop = false;
        FramesFolder frames(frames_folder, settings.frame);
        return make_movie(settings, tracer(), &frames,
                          [this](MoviePhase phase, uint64_t done, uint64_t /*total*/) {
                              reports.emplace_back(phase, done);
                              if (phase == MoviePhase::frames && stop_at_frame && done == *stop_at_frame)
                                  stop = true;
                          },
                          stop);
    }

    static std::vector<std::string> files_in(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        if (std::filesystem::is_directory(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(MakeMovie, EachKeyIsTracedOnceAndEveryFrameMade)
{
    const MovieOutcome first = run((m_folder / "frames").string());
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(first.status, 0);
    EXPECT_FALSE(first.stopped);
    EXPECT_EQ(first.summary.keys, 7u);
    EXPECT_EQ(first.summary.keys_traced, 7u);
    EXPECT_EQ(first.summary.keys_reused, 0u);
    EXPECT_EQ(first.summary.frames, 12u);
    EXPECT_GT(first.summary.tracing_seconds, 0);
    EXPECT_GT(first.summary.making_seconds, 0);
    EXPECT_EQ(files_in(m_folder / "frames").size(), 12u);
    EXPECT_EQ(files_in(m_folder / "frames").back(), "frame-000011.png");
    EXPECT_EQ(files_in(settings.keys_folder).size(), 7u);
    // The progress of each phase in order: the keys there, then each traced; each frame.
    std::vector<uint64_t> keys_done;
    std::vector<uint64_t> frames_done;
    for (const auto& [phase, done] : reports)
        (phase == MoviePhase::keys ? keys_done : frames_done).push_back(done);
    EXPECT_EQ(keys_done, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(frames_done, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_GE(first.summary.seconds, first.summary.tracing_seconds);

    const MovieOutcome again = run((m_folder / "again").string());
    ASSERT_EQ(again.error, "");
    EXPECT_EQ(again.summary.keys_traced, 0u);
    EXPECT_EQ(again.summary.keys_reused, 7u);
    EXPECT_EQ(traced, 0u);
    for (const std::string& name : files_in(m_folder / "frames"))
        EXPECT_EQ(testing::file_contents(m_folder / "again" / name), testing::file_contents(m_folder / "frames" / name))
            << name;
}

// Stopped as a key is traced, then as the frames are made, then run through: the frames and
// the keys are those of a run that went through at once, and only what was missing is traced.
TEST_F(MakeMovie, ARunStoppedAndStartedAgainGivesTheSameFrames)
{
    const std::string through_keys = settings.keys_folder;
    ASSERT_EQ(run((m_folder / "through").string()).error, "");

    settings.keys_folder = (m_folder / "resumed-keys").string();
    stop_at_key = 3;
    MovieOutcome outcome = run((m_folder / "resumed").string());
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.summary.keys_traced, 3u);
    EXPECT_EQ(files_in(settings.keys_folder).size(), 3u) << "the key stopped half way left no file";
    // Keys 6 to 4 make frames 0 to 3 at most.
    EXPECT_LE(files_in(m_folder / "resumed").size(), 4u);

    stop_at_key.reset();
    stop_at_frame = 5;
    outcome = run((m_folder / "resumed").string());
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.summary.keys_reused, 3u);
    EXPECT_EQ(outcome.summary.frames, 5u);
    EXPECT_EQ(files_in(m_folder / "resumed").size(), 5u);
    const uint32_t traced_before = 3 + outcome.summary.keys_traced;

    stop_at_frame.reset();
    outcome = run((m_folder / "resumed").string());
    ASSERT_EQ(outcome.error, "");
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.summary.keys_reused, traced_before);
    EXPECT_EQ(outcome.summary.keys_reused + outcome.summary.keys_traced, 7u);
    EXPECT_EQ(outcome.summary.frames, 12u);
    ASSERT_EQ(files_in(m_folder / "resumed"), files_in(m_folder / "through"));
    const auto same_files = [](const std::filesystem::path& ours, const std::filesystem::path& theirs) {
        for (const std::string& name : files_in(theirs))
            EXPECT_EQ(testing::file_contents(ours / name), testing::file_contents(theirs / name)) << name;
    };
    same_files(m_folder / "resumed", m_folder / "through");
    same_files(m_folder / "resumed-keys", through_keys);
}

// The frames follow the keys down as they are traced: before the last key is traced, every
// frame made from the others has gone to the sink.
TEST_F(MakeMovie, ThreadsMakeTheFramesAsTheKeysAreTraced)
{
    std::mutex mutex;
    std::condition_variable handed;
    uint64_t frames = 0;
    const KeyTracer traced_as_a_movie = tracer();
    const KeyTracer waiting = [&](const KeyPicture& key, const std::string& path, const PngText& note,
                                  std::atomic<bool>& flag) {
        if (key.index == 0) {
            // Frames 0 to 9 lie a doubling or more before the end.
            std::unique_lock lock(mutex);
            EXPECT_TRUE(handed.wait_for(lock, std::chrono::seconds(60), [&] { return frames == 10; }))
                << frames << " frames before the last key";
        }
        return traced_as_a_movie(key, path, note, flag);
    };
    FramesFolder folder((m_folder / "frames").string(), settings.frame);
    const MovieOutcome outcome = make_movie(settings, waiting, &folder,
                                            [&](MoviePhase phase, uint64_t done, uint64_t /*total*/) {
                                                if (phase != MoviePhase::frames)
                                                    return;
                                                const std::scoped_lock lock(mutex);
                                                frames = done;
                                                handed.notify_all();
                                            },
                                            stop);
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.summary.frames, 12u);
}

// Through ffmpeg: every frame, at the frame rate asked for, and nothing else left beside it.
TEST_F(MakeMovie, AMovieGoesThroughTheEncoder)
{
    const std::string ffmpeg = find_program("ffmpeg", std::getenv("PATH"));
    ASSERT_NE(ffmpeg, "") << "scripts/setup installs ffmpeg for the tests";
    const std::string out = (m_folder / "dive.mp4").string();
    VideoEncoder encoder;
    ASSERT_EQ(encoder.open(out, VideoSettings{settings.frame, settings.zoom.fps, default_crf}, ffmpeg), "");
    const MovieOutcome outcome = make_movie(settings, tracer(), &encoder, nullptr, stop);
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.summary.frames, 12u);
    EXPECT_EQ(files_in(m_folder), (std::vector<std::string>{"dive.mp4", "keys"}));
    const std::string probe_command = "ffprobe -v error -count_frames -show_entries stream=nb_read_frames,r_frame_rate"
                                      " -of csv=p=0 'file:" + out + "'";
    std::FILE* probe = ::popen(probe_command.c_str(), "r");
    ASSERT_NE(probe, nullptr);
    std::string streams(256, '\0');
    streams.resize(std::fread(streams.data(), 1, streams.size(), probe));
    ::pclose(probe);
    EXPECT_EQ(streams, "12/1,12\n");
}

TEST_F(MakeMovie, AKeyCutShortIsTracedAgain)
{
    ASSERT_EQ(run((m_folder / "frames").string()).error, "");
    const std::string key = key_path(settings.keys_folder, 2);
    const std::string whole = testing::file_contents(key);
    std::ofstream(key, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    const MovieOutcome outcome = run((m_folder / "frames").string());
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.summary.keys_traced, 1u);
    EXPECT_EQ(outcome.summary.keys_reused, 6u);
    EXPECT_EQ(testing::file_contents(key), whole);
}

// Another movie's keys in the folder: one line naming the picture and what differs, status 2,
// before any key is traced or any frame written.
TEST_F(MakeMovie, AnotherMoviesKeyFolderIsRefusedBeforeAnyWork)
{
    settings.keys = KeyRange{5, 7};
    ASSERT_EQ(run((m_folder / "frames").string()).error, "");
    settings.keys.reset();
    settings.center = "-0.75,0.11";
    const MovieOutcome outcome = run((m_folder / "frames").string());
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.error, key_path(settings.keys_folder, 6) +
                                 " is a key picture of another movie (its center differs): give another --keys-dir, "
                                 "or empty this one");
    EXPECT_EQ(traced, 0u);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "frames"));
}

// --keys FROM:TO traces those keys alone and makes no frames; the movie run after them
// traces the rest.
TEST_F(MakeMovie, ARangeOfKeysAloneIsTraced)
{
    settings.keys = KeyRange{2, 5};
    MovieOutcome outcome = run((m_folder / "frames").string());
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.summary.keys, 3u);
    EXPECT_EQ(outcome.summary.keys_traced, 3u);
    EXPECT_EQ(outcome.summary.frames, 0u);
    EXPECT_EQ(files_in(settings.keys_folder),
              (std::vector<std::string>{"key-0002.png", "key-0003.png", "key-0004.png"}));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "frames"));

    settings.keys.reset();
    outcome = run((m_folder / "frames").string());
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.summary.keys_reused, 3u);
    EXPECT_EQ(outcome.summary.keys_traced, 4u);
    EXPECT_EQ(outcome.summary.frames, 12u);
}

TEST_F(MakeMovie, SettingsThatMakeNoMovieAreRefusedWithNothingWritten)
{
    struct Case {
        void (*change)(MovieSettings&);
        const char* fault;
    };
    const Case cases[] = {
        {[](MovieSettings& s) { s.zoom.span = 5; }, "--span 5 is wider than --span-from 4: a movie zooms in"},
        {[](MovieSettings& s) { s.zoom.seconds = 0; }, "--seconds must be a finite number above 0"},
        {[](MovieSettings& s) { s.frame = {40000, 300}; },
         "--size 40000x300: a movie's frames are 1..32767 pixels each way, its key pictures twice that"},
        {[](MovieSettings& s) { s.frame = {0, 300}; },
         "--size 0x300: a movie's frames are 1..32767 pixels each way, its key pictures twice that"},
        {[](MovieSettings& s) { s.keys = KeyRange{3, 3}; }, "--keys 3:3: the movie's keys are 0:7, FROM below TO"},
        {[](MovieSettings& s) { s.keys = KeyRange{5, 8}; }, "--keys 5:8: the movie's keys are 0:7, FROM below TO"},
    };
    for (const Case& c : cases) {
        MovieSettings changed = settings;
        c.change(changed);
        EXPECT_EQ(movie_fault(changed), c.fault);
        std::swap(settings, changed);
        const MovieOutcome outcome = run((m_folder / "frames").string());
        std::swap(settings, changed);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.error, c.fault);
    }
    EXPECT_TRUE(files_in(m_folder).empty());

    // A key that cannot be written: status 1 and what went wrong.
    std::filesystem::create_directories(settings.keys_folder + "/key-0006.png");
    const MovieOutcome outcome = run((m_folder / "frames").string());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.error, "cannot write " + key_path(settings.keys_folder, 6) + ": it is a folder");
}

}  // namespace
}  // namespace korvane
