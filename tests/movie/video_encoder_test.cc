// The encoder on a pipe: frames through ffmpeg and back at the quality asked for, the movie
// in place only once ffmpeg has finished well; stopped or failed, nothing left and ffmpeg's
// last line told; the sizes and names refused; ffmpeg found on the search path.

#include "movie/video_encoder.hh"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "movie_pictures.hh"
#include "support/scratch_folder.hh"

namespace korvane {
namespace {

class Encoding : public testing::InScratchFolder {
protected:
    Encoding() : InScratchFolder("movie-video") {}

    void SetUp() override
    {
        InScratchFolder::SetUp();
        ASSERT_NE(ffmpeg, "") << "scripts/setup installs ffmpeg for the tests";
    }

    // Frame k of a short zoom through soft bands of colour, each channel its own, as a movie
    // in a smooth palette looks. (Sharp edges between saturated colours lose some 20 dB to
    // the 4:2:0 colour alone, lossless encoding or not.)
    static std::vector<uint8_t> frame(PixelSize size, int k)
    {
        std::vector<uint8_t> rgb;
        for (uint32_t y = 0; y < size.height; ++y)
            for (uint32_t x = 0; x < size.width; ++x) {
                const double r = std::hypot(x - size.width / 2.0, y - size.height / 2.0) * (1 + 0.06 * k);
                rgb.insert(rgb.end(), {static_cast<uint8_t>(128 + 100 * std::sin(r / 12)),
                                       static_cast<uint8_t>(128 + 90 * std::cos(r / 17)),
                                       static_cast<uint8_t>(60 + x + y / 2)});
            }
        return rgb;
    }

    std::vector<std::string> names_in_folder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A stand-in for ffmpeg: a script that says two lines and ends with status 1.
    std::string failing_encoder() const
    {
        const std::string path = (m_folder / "ffmpeg").string();
        std::ofstream(path) << "#!/bin/sh\necho 'first line' >&2\necho \"Unknown encoder 'libx264'\" >&2\nexit 1\n";
        ::chmod(path.c_str(), 0755);
        return path;
    }

    const std::string ffmpeg = find_program("ffmpeg", std::getenv("PATH"));
};

// A few frames encoded at crf 18, decoded back to PNG: within 35 dB of what was sent and
// further from its neighbours, at the frame rate asked for, no sound. The movie's name,
// though it looks like options and a protocol, is only ever a file's.
TEST_F(Encoding, FramesGoThroughFfmpegAndComeBackClose)
{
    const PixelSize size{96, 64};
    const std::string out = (m_folder / "-y pipe:1.mp4").string();
    VideoEncoder encoder;
    ASSERT_EQ(encoder.open(out, VideoSettings{size, 25, 18}, ffmpeg), "");
    ASSERT_EQ(encoder.begin(), "");
    constexpr int frames = 6;
    for (int k = 0; k < frames; ++k)
        ASSERT_EQ(encoder.add(frame(size, k)), "");
    EXPECT_FALSE(std::filesystem::exists(out)) << "only once ffmpeg has finished";
    ASSERT_EQ(encoder.finish(), "");
    EXPECT_EQ(names_in_folder(), std::vector<std::string>{"-y pipe:1.mp4"}) << "the new file became the movie";

    const std::string stream_of = "ffprobe -v error -show_entries stream=codec_name,pix_fmt,r_frame_rate,avg_frame_rate"
                                  " -of csv=p=0 'file:" + out + "'";
    std::FILE* probe = ::popen(stream_of.c_str(), "r");
    ASSERT_NE(probe, nullptr);
    std::string streams(256, '\0');
    streams.resize(std::fread(streams.data(), 1, streams.size(), probe));
    ::pclose(probe);
    EXPECT_EQ(streams, "h264,yuv420p,25/1,25/1\n") << "one stream, at a constant rate";

    const std::string decode = "ffmpeg -v error -i 'file:" + out + "' '" + (m_folder / "back-%d.png").string() + "'";
    ASSERT_EQ(std::system(decode.c_str()), 0);
    for (int k = 0; k < frames; ++k) {
        const std::string name = "back-" + std::to_string(k + 1) + ".png";
        const testing::ReadPng back = testing::read_png_file((m_folder / name).string());
        ASSERT_EQ(back.error, "") << "frame " << k;
        const std::vector<uint8_t> rgb = testing::rgb_of(back);
        const double close = testing::psnr(frame(size, k), rgb);
        EXPECT_GE(close, 35) << "frame " << k;
        EXPECT_LT(testing::psnr(frame(size, k == 0 ? 1 : k - 1), rgb), close - 5) << "frame " << k << " in its place";
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder / ("back-" + std::to_string(frames + 1) + ".png")));
}

// Stopped part way (the encoder destroyed unfinished), or failed, the old movie stays as it
// was and nothing else is left; a failure tells ffmpeg's last line.
TEST_F(Encoding, StoppedOrFailedNothingIsLeft)
{
    const PixelSize size{32, 16};
    const std::string out = (m_folder / "dive.mp4").string();
    std::ofstream(out) << "the old movie";
    {
        VideoEncoder encoder;
        ASSERT_EQ(encoder.open(out, VideoSettings{size, 30, 18}, ffmpeg), "");
        EXPECT_EQ(names_in_folder().size(), 2u) << "the new file beside it";
        ASSERT_EQ(encoder.begin(), "");
        ASSERT_EQ(encoder.add(frame(size, 0)), "");
    }
    EXPECT_EQ(names_in_folder(), std::vector<std::string>{"dive.mp4"});
    EXPECT_EQ(testing::file_contents(out), "the old movie");

    const std::string fake = failing_encoder();
    VideoEncoder encoder;
    ASSERT_EQ(encoder.open(out, VideoSettings{size, 30, 18}, fake), "");
    ASSERT_EQ(encoder.begin(), "");
    std::string error;
    for (int k = 0; k < 100 && error.empty(); ++k)  // the frames fill the socket until the script has gone
        error = encoder.add(frame(size, k));
    if (error.empty())
        error = encoder.finish();
    EXPECT_TRUE(error.starts_with("ffmpeg failed")) << error;
    EXPECT_TRUE(error.ends_with(": Unknown encoder 'libx264'")) << error;
    EXPECT_EQ(names_in_folder(), (std::vector<std::string>{"dive.mp4", "ffmpeg"}));
    EXPECT_EQ(testing::file_contents(out), "the old movie");
}

TEST_F(Encoding, SizesAndOutputsThatTakeNoMovieAreRefused)
{
    struct SizeCase {
        PixelSize size;
        const char* fault;
    };
    const SizeCase sizes[] = {
        {{640, 480}, ""},
        {{641, 480}, "--size 641x480: H.264 needs an even width and height; the nearest even size is 640x480"},
        {{1280, 721}, "--size 1280x721: H.264 needs an even width and height; the nearest even size is 1280x720"},
        {{1, 1}, "--size 1x1: H.264 needs an even width and height; the nearest even size is 2x2"},
    };
    for (const SizeCase& c : sizes)
        EXPECT_EQ(even_size_fault(c.size), c.fault);

    VideoEncoder encoder;
    const VideoSettings settings{{64, 48}, 30, 18};
    EXPECT_EQ(encoder.open((m_folder / "odd.mp4").string(), VideoSettings{{63, 48}, 30, 18}, ffmpeg),
              even_size_fault({63, 48}));
    EXPECT_EQ(encoder.open("-", settings, ffmpeg),
              "cannot write standard output: a movie is written to a file, which is read back as it is finished");
    EXPECT_EQ(encoder.open("/dev/null", settings, ffmpeg),
              "cannot write /dev/null: a movie is written to a file, which is read back as it is finished");
    EXPECT_EQ(encoder.open(m_folder.string(), settings, ffmpeg),
              "cannot write " + m_folder.string() + ": it is a folder");
    EXPECT_NE(encoder.open((m_folder / "none" / "dive.mp4").string(), settings, ffmpeg), "");
    EXPECT_TRUE(names_in_folder().empty());
}

TEST_F(Encoding, FfmpegIsFoundOnTheSearchPath)
{
    const auto folder = [this](const char* name, bool runnable) {
        std::filesystem::create_directory(m_folder / name);
        const std::string tool = (m_folder / name / "tool").string();
        std::ofstream(tool) << "#!/bin/sh\n";
        ::chmod(tool.c_str(), runnable ? 0755 : 0644);
        return (m_folder / name).string();
    };
    const std::string here = folder("here", true);
    const std::string not_runnable = folder("not-runnable", false);
    std::filesystem::create_directories(m_folder / "elsewhere" / "tool");  // a folder of the name
    const std::string folder_named_so = (m_folder / "elsewhere").string();
    EXPECT_EQ(find_program("tool", (not_runnable + ":" + folder_named_so + ":" + here).c_str()), here + "/tool");
    EXPECT_EQ(find_program("tool", (not_runnable + ":" + folder_named_so).c_str()), "");
    EXPECT_EQ(find_program("tool", ""), "");
    EXPECT_EQ(find_program("tool", nullptr), "");
    EXPECT_EQ(find_program(here + "/tool", ""), here + "/tool");
    EXPECT_EQ(find_program(not_runnable + "/tool", here.c_str()), "");
    EXPECT_EQ(std::string(missing_encoder), "ffmpeg is needed to encode movies and is not installed: "
                                            "install the ffmpeg package (apt-get install ffmpeg)");
}

}  // namespace
}  // namespace korvane
