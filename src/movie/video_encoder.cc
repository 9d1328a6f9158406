#include "movie/video_encoder.hh"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "base/console_sink.hh"

namespace korvane {

namespace {

int nearest_even(int side)
{
    return side % 2 == 0 ? side : side == 1 ? 2 : side - 1;
}

bool runnable(const std::string& path)
{
    struct stat entry {};
    return ::stat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The last line of what was written to the file that is not blank.
std::string last_line(std::FILE* file)
{
    constexpr long tail = 4096;
    if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0)
        return {};
    const long size = std::ftell(file);
    std::string text(static_cast<size_t>(std::min(size, tail)), '\0');
    if (std::fseek(file, size - static_cast<long>(text.size()), SEEK_SET) != 0)
        return {};
    text.resize(std::fread(text.data(), 1, text.size(), file));
    const size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos)
        return {};
    const size_t newline = text.find_last_of("\r\n", end);
    const size_t begin = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(begin, end + 1 - begin);
}

}  // namespace

std::string even_size_fault(PixelSize size)
{
    if (size.width % 2 == 0 && size.height % 2 == 0)
        return {};
    return format_text("--size %dx%d: H.264 needs an even width and height; the nearest even size is %dx%d",
                       size.width, size.height, nearest_even(size.width), nearest_even(size.height));
}

std::string find_program(const std::string& name, const char* search_path)
{
    if (name.find('/') != std::string::npos)
        return runnable(name) ? name : std::string();
    const std::string_view folders = search_path != nullptr ? search_path : "";
    for (size_t at = 0; at <= folders.size();) {
        const size_t end = std::min(folders.find(':', at), folders.size());
        const std::string_view folder = folders.substr(at, end - at);
        std::string path = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + name;
        if (runnable(path))
            return path;
        at = end + 1;
    }
    return {};
}

std::vector<std::string> VideoEncoder::arguments(const std::string& ffmpeg, const VideoSettings& settings,
                                                 const std::string& file)
{
    // The frames come on descriptor 3, and the movie goes to a file named with file: so that
    // no name is taken for another protocol or an option; its format is named, as the new
    // file's name has no extension to tell it by. x264's veryfast takes half the time of its
    // default at crf 18 on a deep dive's frames, for files no larger and 0.5 dB less.
    return {ffmpeg,
            "-hide_banner", "-nostdin", "-loglevel", "error",
            "-f", "rawvideo", "-pixel_format", "rgb24",
            "-video_size", format_text("%dx%d", settings.size.width, settings.size.height),
            "-framerate", format_text("%.10g", settings.fps),
            "-i", "pipe:3",
            "-an", "-c:v", "libx264", "-preset", "veryfast", "-crf", std::to_string(settings.crf),
            "-pix_fmt", "yuv420p", "-fps_mode", "cfr", "-movflags", "+faststart",
            "-f", "mp4", "-y", "file:" + file};
}

VideoEncoder::~VideoEncoder()
{
    abandon();
}

void VideoEncoder::abandon()
{
    if (m_frames >= 0)
        ::close(m_frames);
    m_frames = -1;
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        wait_for_child();
    }
    m_file.reset();  // the new file goes
    if (m_messages != nullptr)
        std::fclose(m_messages);
    m_messages = nullptr;
}

int VideoEncoder::wait_for_child()
{
    int status = 0;
    pid_t ended = 0;
    do {
        ended = ::waitpid(m_child, &status, 0);
    } while (ended < 0 && errno == EINTR);
    m_child = 0;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string VideoEncoder::failed(const std::string& what)
{
    const std::string said = last_line(m_messages);
    abandon();
    return said.empty() ? what : what + ": " + said;
}

std::string VideoEncoder::open(const std::string& out, const VideoSettings& settings, const std::string& ffmpeg)
{
    abandon();
    if (std::string fault = even_size_fault(settings.size); !fault.empty())
        return fault;
    m_settings = settings;
    m_ffmpeg = ffmpeg;
    m_file.emplace();
    if (std::string error = m_file->open(out); !error.empty()) {
        m_file.reset();
        return error;
    }
    m_temporary = m_file->temporary_name();
    if (m_temporary.empty()) {
        m_file.reset();
        return "cannot write " + (PendingFile::is_standard_output(out) ? std::string("standard output") : out) +
               ": a movie is written to a file, which is read back as it is finished";
    }
    return {};
}

std::string VideoEncoder::begin()
{
    if (!m_file)
        return "the movie's file is not open";
    m_messages = std::tmpfile();
    int ends[2] = {-1, -1};
    if (m_messages == nullptr || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return failed(std::string("cannot start ffmpeg: ") + std::strerror(errno));

    // The child: nothing to read on its standard input, nothing wanted on its output, what it
    // says into the file, the frames on descriptor 3 and no other descriptor of ours. Its own
    // process group, so that a key pressed at the terminal reaches us alone and we end it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ::fileno(m_messages), 2);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);  // SIGPIPE too, should we ignore it
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    const std::vector<std::string> words = arguments(m_ffmpeg, m_settings, m_temporary);
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));  // NOLINT(cppcoreguidelines-pro-type-const-cast): not written
    argv.push_back(nullptr);
    const int error = ::posix_spawn(&m_child, m_ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    m_frames = ends[0];
    if (error != 0) {
        m_child = 0;
        return failed("cannot start " + m_ffmpeg + ": " + std::strerror(error));
    }
    return {};
}

std::string VideoEncoder::add(std::span<const uint8_t> rgb)
{
    if (m_frames < 0)
        return "ffmpeg is not running";
    // send, not write: ffmpeg gone, the socket says so with an error rather than a SIGPIPE.
    for (size_t sent = 0; sent < rgb.size();) {
        const ssize_t part = ::send(m_frames, rgb.data() + sent, rgb.size() - sent, MSG_NOSIGNAL);
        if (part < 0 && errno == EINTR)
            continue;
        if (part <= 0) {
            ::close(m_frames);
            m_frames = -1;
            const int status = wait_for_child();
            return failed(status == 0 ? "ffmpeg ended before the last frame" : "ffmpeg failed");
        }
        sent += static_cast<size_t>(part);
    }
    return {};
}

std::string VideoEncoder::finish()
{
    if (m_frames < 0)
        return "ffmpeg is not running";
    ::close(m_frames);
    m_frames = -1;
    if (const int status = wait_for_child(); status != 0)
        return failed(status < 0 ? std::string("ffmpeg was ended by a signal")
                                 : format_text("ffmpeg failed with status %d", status));
    std::string error = m_file->commit();
    abandon();
    return error;
}

}  // namespace korvane
