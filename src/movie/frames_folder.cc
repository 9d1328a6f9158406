/*
 * Each frame becomes a PNG of its own: add compresses the whole picture as one piece, writes it
 * through a pending file, and commits that file only once the PNG is finished.
 */
#include "movie/frames_folder.hh"

#include "base/console_sink.hh"
#include "files/pending_file.hh"
#include "files/png_writer.hh"
#include "movie/key_folder.hh"

namespace korvane {

std::string frame_path(const std::string& folder, uint64_t index)
{
    return folder + format_text("/frame-%06llu.png", static_cast<unsigned long long>(index));
}

std::string FramesFolder::begin()
{
    return make_folder(m_folder);
}

std::string FramesFolder::add(std::span<const uint8_t> rgb)
{
    const PngFormat format{m_size.width, m_size.height, {}, std::nullopt, true};
    PendingFile file;
    if (std::string error = file.open(frame_path(m_folder, m_next)); !error.empty())
        return error;
    PngWriter png(format, file);
    std::string error = png.begin();
    if (error.empty())
        error = png.add(compress_rows(format, rgb));
    if (error.empty())
        error = png.finish();
    if (error.empty())
        error = file.commit();
    // Moves on only after a commit, so the numbers run without a gap: the third frame added is
    // frame-000002.png.
    m_next += error.empty();
    return error;
}

}  // namespace korvane
