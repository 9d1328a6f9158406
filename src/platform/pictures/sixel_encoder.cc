#include "platform/pictures/sixel_encoder.hh"

#include <sixel.h>

#include <array>

#include "base/palette.hh"

namespace korvane {

namespace {
constexpr int register_count = 16;
}

// The library's objects, made once: a fixed palette of 16 registers, and an output that
// appends to the string the current frame goes to.
struct SixelEncoder::Library {
    sixel_dither_t* dither = nullptr;
    sixel_output_t* output = nullptr;
    std::string* target = nullptr;

    static int append(char* data, int size, void* library)
    {
        static_cast<Library*>(library)->target->append(data, static_cast<size_t>(size));
        return size;
    }

    Library()
    {
        std::array<unsigned char, register_count * 3> palette{};
        for (size_t i = 0; i < register_count; ++i) {
            palette[i * 3] = default_palette[i].red;
            palette[i * 3 + 1] = default_palette[i].green;
            palette[i * 3 + 2] = default_palette[i].blue;
        }
        if (SIXEL_FAILED(sixel_dither_new(&dither, register_count, nullptr))) {
            dither = nullptr;
            return;
        }
        sixel_dither_set_palette(dither, palette.data());
        // The pixels are register numbers already: nothing is matched, mixed or dropped.
        sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
        sixel_dither_set_diffusion_type(dither, SIXEL_DIFFUSE_NONE);
        sixel_dither_set_optimize_palette(dither, 1);  // 1: every register, used or not
        if (SIXEL_FAILED(sixel_output_new(&output, append, this, nullptr)))
            output = nullptr;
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
    if (!m_library->dither || !m_library->output || picture.width <= 0 || picture.height <= 0)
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
