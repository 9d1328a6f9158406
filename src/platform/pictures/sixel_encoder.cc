#include "platform/pictures/sixel_encoder.hh"

#include <sixel.h>

#include <algorithm>
#include <vector>

#include "base/palette.hh"

namespace korvane {

// The library's objects: a palette of a register for each of the picture's colours, made
// again when the colours change, and an output that appends to the string the current frame
// goes to. Where the terminal has fewer registers than the picture has colours, neighbouring
// colours share one, as a band palette's neighbours are alike: colour i goes to register
// i x registers / colours, set to the first colour that goes there.
struct SixelEncoder::Library {
    sixel_dither_t* dither = nullptr;
    sixel_output_t* output = nullptr;
    std::string* target = nullptr;
    int registers = 0;  // 0: as many as the colours
    std::vector<Rgb> colors;
    std::vector<uint8_t> register_of;  // empty: each colour its own
    std::vector<uint8_t> shared;       // a frame's pixels as registers, where they share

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
        const size_t count = registers > 0 ? std::min(colors.size(), static_cast<size_t>(registers)) : colors.size();
        register_of.clear();
        std::vector<unsigned char> palette;
        for (size_t i = 0; i < colors.size(); ++i) {
            const size_t shared_register = i * count / colors.size();
            if (count < colors.size())
                register_of.push_back(static_cast<uint8_t>(shared_register));
            if (palette.size() == 3 * shared_register)
                palette.insert(palette.end(), {colors[i].red, colors[i].green, colors[i].blue});
        }
        if (colors.empty() || SIXEL_FAILED(sixel_dither_new(&dither, static_cast<int>(count), nullptr))) {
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

SixelEncoder::SixelEncoder(int registers) : m_library(std::make_unique<Library>())
{
    m_library->registers = registers;
}

SixelEncoder::~SixelEncoder() = default;

void SixelEncoder::encode(const IndexedImage& picture, std::string& out)
{
    if (!m_library->output || picture.size.area() == 0 || !m_library->use_colors(picture.palette))
        return;
    const size_t start = out.size();
    m_library->target = &out;
    // The library only reads the pixels, though its signature does not say so.
    auto* pixels = const_cast<unsigned char*>(picture.pixels.data());
    if (!m_library->register_of.empty()) {
        std::vector<uint8_t>& shared = m_library->shared;
        shared.resize(picture.pixels.size());
        std::ranges::transform(picture.pixels, shared.begin(), [&](uint8_t index) {
            return index < m_library->register_of.size() ? m_library->register_of[index] : uint8_t{0};
        });
        pixels = shared.data();
    }
    const auto [width, height] = picture.size;
    if (SIXEL_FAILED(sixel_encode(pixels, static_cast<int>(width), static_cast<int>(height), 8, m_library->dither,
                                  m_library->output)))
        out.resize(start);
    m_library->target = nullptr;
}

}  // namespace korvane
