#include "platform/pictures/sixel_encoder.hh"

#include <sixel.h>

#include <algorithm>
#include <vector>

#include "base/palette.hh"

namespace korvane {

// The library's objects: a palette of a register for each of the picture's colours, made
// again when the colours change, and an output that appends to the string the current frame
// goes to.
struct SixelEncoder::Library {
    sixel_dither_t* dither = nullptr;
    sixel_output_t* output = nullptr;
    std::string* target = nullptr;
    std::vector<Rgb> colors;

    static int append(char* data, int size, void* library)
    {
        static_cast<Library*>(library)->target->append(data, static_cast<size_t>(size));
        return size;
    }

    Library()
    {
        if (SIXEL_FAILED(sixel_output_new(&output, append, this, nullptr)))
            output = nullptr;
    }

    // False where the library cannot make the palette.
    bool use_colors(std::span<const Rgb> wanted)
    {
        if (dither && std::ranges::equal(wanted, colors))
            return true;
        if (dither)
            sixel_dither_unref(dither);
        dither = nullptr;
        colors.assign(wanted.begin(), wanted.end());
        std::vector<unsigned char> palette;
        for (const Rgb& color : colors)
            palette.insert(palette.end(), {color.red, color.green, color.blue});
        if (colors.empty() || SIXEL_FAILED(sixel_dither_new(&dither, static_cast<int>(colors.size()), nullptr))) {
            dither = nullptr;
            return false;
        }
        sixel_dither_set_palette(dither, palette.data());
        // The pixels are register numbers already: nothing is matched, mixed or dropped.
        sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
        sixel_dither_set_diffusion_type(dither, SIXEL_DIFFUSE_NONE);
        sixel_dither_set_optimize_palette(dither, 1);  // 1: every register, used or not
        return true;
    }

    ~Library()
    {
        if (output)
            sixel_output_unref(output);
        if (dither)
            sixel_dither_unref(dither);
    }

    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

SixelEncoder::SixelEncoder() : m_library(std::make_unique<Library>()) {}

SixelEncoder::~SixelEncoder() = default;

void SixelEncoder::encode(const IndexedImage& picture, std::string& out)
{
    if (!m_library->output || picture.width <= 0 || picture.height <= 0 || !m_library->use_colors(picture.palette))
        return;
    const size_t start = out.size();
    m_library->target = &out;
    // The library only reads the pixels, though its signature does not say so.
    auto* pixels = const_cast<unsigned char*>(picture.pixels.data());
    if (SIXEL_FAILED(sixel_encode(pixels, picture.width, picture.height, 8, m_library->dither, m_library->output)))
        out.resize(start);
    m_library->target = nullptr;
}

}  // namespace korvane
