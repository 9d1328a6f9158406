// Frames made from key pictures against korvane-render's own supersampled pictures of the
// frames' views: the same bytes at a key, close between keys.

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/band_palette.hh"
#include "base/console_sink.hh"
#include "movie/frame_maker.hh"
#include "movie/free_key_tracer.hh"
#include "movie/key_folder.hh"
#include "movie/zoom_schedule.hh"
#include "movie_pictures.hh"
#include "support/scratch_folder.hh"

namespace korvane {
namespace {

// A number as korvane-render reads back the same one.
std::string decimal(long double value)
{
    return format_text("%.21Lg", value);
}

// korvane-render with these arguments, its report thrown away: its exit status.
int run_render(const std::string& arguments)
{
    const std::string command = std::string(KORVANE_RENDER) + " " + arguments + " > /dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FramesAgainstViews : public testing::InScratchFolder {
protected:
    FramesAgainstViews() : InScratchFolder("movie-frames") {}

    struct Look {
        const char* flags;  // korvane-render's colour flags
        uint16_t bands;
        const BandPalette* palette;
        ColorScheme scheme;
    };

    KeyImage key(const Look& look, const KeyPicture& key)
    {
        const FreeView frame{{}, frame_size, 0, std::nullopt, FreeColors{look.scheme, look.bands, *look.palette}};
        const FreeView view = key_view(PlanePoint{center_re, center_im}, frame, key);
        MovieKeys keys{m_folder.string(), {2 * 160, 2 * 120}, "", {}, "", band_colors(*look.palette, look.bands)};
        const PngText note = key_note(keys, key);
        std::atomic<bool> stop{false};
        EXPECT_EQ(trace_free_key(view, TraceMethod{false, false, 4}, keys.palette, key_path(keys.folder, key.index),
                                 {&note, 1}, stop),
                  "");
        KeyImage image;
        EXPECT_EQ(find_key(keys, key, &image).state, KeyState::whole);
        return image;
    }

    std::vector<uint8_t> reference(const Look& look, long double span, uint32_t max_iter)
    {
        const std::string out = (m_folder / "reference.png").string();
        EXPECT_EQ(run_render("--center " + decimal(center_re) + "," + decimal(center_im) +
                                      " --span " + decimal(span) + " --size 160x120 --supersample 2" +
                                      " --max-iter " + std::to_string(max_iter) + " " + look.flags + " --png " + out),
                  0);
        const testing::ReadPng png = testing::read_png_file(out);
        EXPECT_EQ(png.error, "");
        return testing::rgb_of(png);
    }

    static std::vector<uint8_t> frame_of(const KeyImage& finer, const KeyImage* coarser, long double scale)
    {
        const FrameMaker maker(frame_size, scale);
        std::vector<uint8_t> rgb(3 * 160 * 120);
        maker.make_rows(finer, coarser, 0, 120, rgb);
        return rgb;
    }

    static constexpr PixelSize frame_size{160, 120};
    long double center_re = -0.7445L;
    long double center_im = 0.1125L;
};

// At a key, the frame is korvane-render's --supersample 2 picture of the key's view, byte for
// byte, whatever the colours: the whole set and the seahorse valley.
TEST_F(FramesAgainstViews, AKeyFrameIsTheViewSupersampledByteForByte)
{
    const Look looks[] = {
        {"", 15, &built_in_palettes().front(), ColorScheme::cyclic},
        {"--bands 255 --palette ocean --logged", 255, built_in_palette("ocean"), ColorScheme::logged},
    };
    struct View {
        long double re;
        long double im;
        long double span;
    };
    for (const View view : {View{-0.5L, 0, 4}, View{-0.75L, 0.1L, 0.01L}}) {
        center_re = view.re;
        center_im = view.im;
        for (const Look& look : looks) {
            SCOPED_TRACE(::testing::Message() << "span " << double(view.span) << " " << look.flags);
            const KeyImage image = key(look, KeyPicture{0, view.span, 2000});
            EXPECT_EQ(frame_of(image, nullptr, 1), reference(look, view.span, 2000));
        }
    }
}

// A short dive into the seahorse valley at a limit of 2000 as the movie's plan has it: its key
// frames exact, those between at least 30 dB from korvane-render's supersampled pictures of
// their views. Under the default colours the valley's finest bands alias: the supersampled
// picture itself differs from one of a span 1e-5 wider by 20 dB, so 255 logged bands of a
// smooth palette measure the scaling rather than the aliasing.
TEST_F(FramesAgainstViews, FramesBetweenKeysAreCloseToTheirViewsSupersampled)
{
    center_re = -0.75L;
    center_im = 0.1L;
    const Look look{"--bands 255 --palette ocean --logged", 255, built_in_palette("ocean"), ColorScheme::logged};
    const ZoomSchedule schedule(ZoomRequest{0.008L, 0.001L, 1, 10, 2000, 0});
    ASSERT_EQ(schedule.keys(), 4u);
    std::vector<KeyImage> keys;
    for (uint32_t j = 0; j < schedule.keys(); ++j)
        keys.push_back(key(look, schedule.key(j)));
    for (uint64_t k = 0; k < schedule.frames(); ++k) {
        const MovieFrame frame = schedule.frame(k);
        SCOPED_TRACE(::testing::Message() << "frame " << k << ", scale " << double(frame.scale));
        const std::vector<uint8_t> made =
            frame_of(keys[frame.finer], frame.is_key() ? nullptr : &keys[frame.finer + 1], frame.scale);
        const std::vector<uint8_t> view = reference(look, frame.span, frame.max_iter);
        if (frame.is_key())
            EXPECT_EQ(made, view);
        else
            EXPECT_GE(testing::psnr(view, made), 30);
    }
}

}  // namespace
}  // namespace korvane
