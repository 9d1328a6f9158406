#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/pixel_size.hh"
#include "files/pending_file.hh"
#include "movie/frame_sink.hh"

namespace korvane {

// How a movie is encoded: H.264 at constant quality (crf: 0 lossless .. 51, lower better),
// 4:2:0 colour, a constant frame rate, no sound, in MP4.
struct VideoSettings {
    PixelSize size;
    double fps = 30;
    uint32_t crf = 18;
};
inline constexpr uint32_t default_crf = 18;
inline constexpr uint32_t most_crf = 51;

// An empty string, or the line that refuses a size H.264 cannot take (4:2:0 colour needs an
// even width and height), naming the nearest even one.
std::string even_size_fault(PixelSize size);

// Where the program of this name lies on the search path given (PATH's value), as a shell
// would find it; an empty string where it is not there to run.
std::string find_program(const std::string& name, const char* search_path);
inline constexpr const char* missing_encoder =
    "ffmpeg is needed to encode movies and is not installed: install the ffmpeg package (apt-get install ffmpeg)";

// The frames handed to ffmpeg, started as a child with its arguments as a list (never a
// shell), raw frames on a socket as its input, writing the movie into a new file beside the
// output that becomes it when ffmpeg has finished well. What ffmpeg says goes to a file of its
// own, and its last line is told on failure. Destroyed unfinished (stopped, or failed), the
// child is killed and the new file removed.
class VideoEncoder final : public FrameSink {
public:
    VideoEncoder() = default;
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;
    ~VideoEncoder() override;

    // Takes the output's place, early, so that a name that cannot be written fails before
    // any work; ffmpeg is the program to run.
    [[nodiscard]] std::string open(const std::string& out, const VideoSettings& settings, const std::string& ffmpeg);
    // Starts ffmpeg.
    [[nodiscard]] std::string begin() override;
    [[nodiscard]] std::string add(std::span<const uint8_t> rgb) override;
    // Ends the frames, waits for ffmpeg and puts the movie in place.
    [[nodiscard]] std::string finish() override;

    // ffmpeg's arguments, its name first, for a movie written into the file named.
    static std::vector<std::string> arguments(const std::string& ffmpeg, const VideoSettings& settings,
                                              const std::string& file);

private:
    std::string failed(const std::string& what);
    // ffmpeg's exit status, or -1 when a signal ended it; it is gone after.
    int wait_for_child();
    void abandon();

    VideoSettings m_settings;
    std::string m_ffmpeg;
    std::optional<PendingFile> m_file;
    std::string m_temporary;  // the file's name for ffmpeg
    pid_t m_child = 0;
    int m_frames = -1;  // our end of the socket
    std::FILE* m_messages = nullptr;
};

}  // namespace korvane
