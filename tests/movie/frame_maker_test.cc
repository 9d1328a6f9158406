// Frames made from key pictures: at scale 1 the 2x2 means of the finer key, rounded as a
// picture averaged down from twice its size is; between, the mean of what lies under each
// pixel's place on the plane; the centre from the finer key alone; weights that make the whole.

#include "movie/frame_maker.hh"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

namespace korvane {
namespace {

KeyImage random_key(PixelSize size, std::mt19937& random)
{
    KeyImage key{size, std::vector<uint8_t>(size_t(size.width) * size.height), std::vector<Rgb>(200)};
    for (Rgb& colour : key.palette)
        colour = Rgb{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
    for (uint8_t& pixel : key.pixels)
        pixel = static_cast<uint8_t>(random() % key.palette.size());
    return key;
}

// The frame in pieces of rows rows, the last what is left.
std::vector<uint8_t> frame_of(const FrameMaker& maker, PixelSize frame, const KeyImage& finer,
                              const KeyImage* coarser, uint32_t rows)
{
    const size_t row_bytes = 3 * size_t(frame.width);
    std::vector<uint8_t> rgb(row_bytes * frame.height);
    for (uint32_t first = 0; first < uint32_t(frame.height); first += rows) {
        const uint32_t end = std::min(first + rows, uint32_t(frame.height));
        maker.make_rows(finer, coarser, first, end, std::span(rgb).subspan(first * row_bytes));
    }
    return rgb;
}

TEST(FrameMaker, AtScaleOneEachPixelIsTheRoundedMeanOfItsBlock)
{
    std::mt19937 random(11);
    for (const PixelSize frame : {PixelSize{7, 5}, PixelSize{1, 1}, PixelSize{33, 2}, PixelSize{2, 19}}) {
        SCOPED_TRACE(::testing::Message() << frame.width << "x" << frame.height);
        const KeyImage key = random_key({2 * frame.width, 2 * frame.height}, random);
        std::vector<uint8_t> by_hand;
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x)
                for (const auto channel : {&Rgb::red, &Rgb::green, &Rgb::blue}) {
                    uint32_t sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            sum += key.palette[key.pixels[size_t(2 * y + dy) * key.size.width + 2 * x + dx]].*channel;
                    by_hand.push_back(static_cast<uint8_t>((sum + 2) / 4));
                }
        const FrameMaker maker(frame, 1);
        EXPECT_FALSE(maker.needs_coarser());
        for (const uint32_t rows : {1u, 2u, 1000u})
            EXPECT_EQ(frame_of(maker, frame, key, nullptr, rows), by_hand) << "rows " << rows << " at a time";
    }
}

// Along one axis of n frame pixels, what share of frame pixel i each key pixel has, worked
// out on the plane: pixel p of a key of width span lies at span * (p / (2n - 1) - 1/2) from the
// centre, a traced pixel wide, and a frame pixel covers two traced pixels of its own view.
// None when the frame pixel is not wholly on the key.
std::vector<double> shares_on_plane(int n, int i, double frame_span, double key_span)
{
    const double traced = 1.0 / (2 * n - 1);
    const double low = frame_span * ((2 * i - 0.5) * traced - 0.5);
    const double high = frame_span * ((2 * i + 1.5) * traced - 0.5);
    const double key_low = key_span * (-0.5 * traced - 0.5);
    const double key_high = key_span * ((2 * n - 0.5) * traced - 0.5);
    const double slack = 1e-12;  // at scale 1 the frame's edges are the key's
    if (low < key_low - slack || high > key_high + slack)
        return {};
    std::vector<double> shares;
    for (int p = 0; p < 2 * n; ++p) {
        const double pixel_low = key_span * ((p - 0.5) * traced - 0.5);
        const double pixel_high = key_span * ((p + 0.5) * traced - 0.5);
        shares.push_back(std::max(0.0, std::min(high, pixel_high) - std::max(low, pixel_low)) / (high - low));
    }
    return shares;
}

// Each frame pixel is the mean of the key pixels under it, each by its share, the finer key's
// where the pixel lies wholly on it: worked out on the plane for random keys, to the rounding
// of the weights and of the result.
TEST(FrameMaker, EachPixelIsTheMeanOfTheKeyPixelsUnderItsPlaceOnThePlane)
{
    std::mt19937 random(5);
    const PixelSize frame{24, 17};
    const KeyImage finer = random_key({48, 34}, random);
    const KeyImage coarser = random_key({48, 34}, random);
    for (const double scale : {1.0, 1.0001, 1.1, std::sqrt(2.0), 1.5, 1.9, 1.9999}) {
        SCOPED_TRACE(::testing::Message() << "scale " << scale);
        const FrameMaker maker(frame, scale);
        const std::vector<uint8_t> rgb = frame_of(maker, frame, finer, &coarser, 5);
        double worst = 0;
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x) {
                std::vector<double> across = shares_on_plane(frame.width, x, scale, 1);
                std::vector<double> down = shares_on_plane(frame.height, y, scale, 1);
                const bool on_finer = !across.empty() && !down.empty();
                if (!on_finer) {
                    across = shares_on_plane(frame.width, x, scale, 2);
                    down = shares_on_plane(frame.height, y, scale, 2);
                }
                const KeyImage& key = on_finer ? finer : coarser;
                for (int channel = 0; channel < 3; ++channel) {
                    double mean = 0;
                    for (uint32_t q = 0; q < key.size.height; ++q)
                        for (uint32_t p = 0; p < key.size.width; ++p) {
                            const Rgb colour = key.palette[key.pixels[size_t(q) * key.size.width + p]];
                            const uint8_t level = channel == 0 ? colour.red : channel == 1 ? colour.green : colour.blue;
                            mean += across[p] * down[q] * level;
                        }
                    const double got = rgb[3 * (size_t(y) * frame.width + x) + channel];
                    worst = std::max(worst, std::abs(got - mean));
                    ASSERT_NEAR(got, mean, 1.0) << "pixel " << x << "," << y << (on_finer ? ", finer" : ", coarser");
                }
            }
        EXPECT_LT(worst, scale == 1 ? 0.51 : 1.0);
    }
}

// A frame pixel wholly inside the finer key comes from it; every other from the coarser.
TEST(FrameMaker, TheCentreComesFromTheFinerKeyAndTheRimFromTheCoarser)
{
    const PixelSize frame{40, 30};
    const Rgb inner{200, 10, 30};
    const Rgb outer{5, 250, 90};
    const KeyImage finer{{80, 60}, std::vector<uint8_t>(80 * 60, 3), std::vector<Rgb>(4, inner)};
    const KeyImage coarser{{80, 60}, std::vector<uint8_t>(80 * 60, 1), std::vector<Rgb>(2, outer)};
    for (const long double scale : {1.0L, 1.01L, 1.25L, 1.5L, 1.75L, 1.999L, 2.0L}) {
        SCOPED_TRACE(::testing::Message() << "scale " << static_cast<double>(scale));
        const FrameMaker maker(frame, scale);
        const std::vector<uint8_t> rgb = frame_of(maker, frame, finer, &coarser, 7);
        // Pixel i covers [n (1 - s) + 2 i s, n (1 - s) + 2 (i + 1) s) of the finer key, 2n long.
        const auto inside = [scale](int i, int n) {
            return n * (1 - scale) + 2 * i * scale >= 0 && n * (1 - scale) + 2 * (i + 1) * scale <= 2 * n;
        };
        uint32_t centre = 0;
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x) {
                const Rgb got{rgb[3 * (size_t(y) * 40 + x)], rgb[3 * (size_t(y) * 40 + x) + 1],
                              rgb[3 * (size_t(y) * 40 + x) + 2]};
                const bool in = inside(x, 40) && inside(y, 30);
                EXPECT_EQ(got, in ? inner : outer) << x << "," << y;
                centre += in;
            }
        // The finer key covers 1 / scale of the frame each way, less the pixels cut by its edge.
        EXPECT_LE(centre, 40 * 30 / (scale * scale) + 1);
        EXPECT_GE(centre, (40 / scale - 2) * (30 / scale - 2));
    }
}

// Every box's weights make the whole, so that a flat colour stays itself exactly, and a frame
// pixel never takes in more key pixels than its width covers.
TEST(FrameMaker, BoxesWeighTheirPixelsByShareAndSumToTheWhole)
{
    for (const long double scale : {1.0L, 1.2L, 1.33L, 1.5L, 1.7L, 1.9L, 1.99999L}) {
        for (const uint32_t length : {1u, 2u, 7u, 720u, 1280u}) {
            const FrameMaker::Axis axis = FrameMaker::axis_of(length, scale);
            for (const auto* boxes : {&axis.finer, &axis.coarser}) {
                for (uint32_t i = 0; i < boxes->size(); ++i) {
                    const FrameMaker::Box& box = (*boxes)[i];
                    if (boxes == &axis.finer && (i < axis.inside_first || i >= axis.inside_end))
                        continue;  // the coarser key's
                    const uint32_t sum = std::accumulate(box.weights.begin(), box.weights.begin() + box.taps, 0u);
                    ASSERT_EQ(sum, 1u << FrameMaker::weight_bits) << "scale " << double(scale) << ", " << length;
                    ASSERT_LE(box.first + box.taps, 2 * length);
                    const long double width = boxes == &axis.finer ? 2 * scale : scale;
                    ASSERT_LE(box.taps, std::ceil(std::min<long double>(width, 2 * length)) + 1);
                }
            }
            EXPECT_EQ(axis.coarser.empty(), scale == 1);
        }
    }
}

}  // namespace
}  // namespace korvane
