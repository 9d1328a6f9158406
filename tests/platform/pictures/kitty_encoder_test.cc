/*
 * Takes apart the escape sequences that carry a picture to the terminal and checks that they give
 * back the same pixels. commands_in() splits the output into commands, base64_decoded() and
 * png_decoded() turn a payload into RGB bytes, and the tests compare those with the palette
 * colours of the source pixels. Whole pictures may be spread over several chunks, whose payloads
 * must be joined before decoding; parts are sent as commands that each hold a complete PNG.
 */
#include "platform/pictures/kitty_encoder.hh"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/pictures/pixel_presenter.hh"
#include "base/palette.hh"

namespace korvane {
namespace {

// The text before the first semicolon, and the payload after it, still in base64.
struct Command {
    std::string keys;
    std::string payload;
};

// The graphics commands in the bytes, and whatever is around them.
std::vector<Command> commands_in(std::string bytes, std::string& elsewhere)
{
    std::vector<Command> commands;
    size_t at = 0;
    for (size_t start; (start = bytes.find("\033_G", at)) != std::string::npos;) {
        elsewhere += bytes.substr(at, start - at);
        const size_t end = bytes.find("\033\\", start);
        if (end == std::string::npos)
            break;
        // Skips the three bytes ESC _ G; the 2 added to `end` below skips the closing ESC \.
        const std::string body = bytes.substr(start + 3, end - start - 3);
        const size_t semicolon = body.find(';');
        const std::string payload = semicolon == std::string::npos ? "" : body.substr(semicolon + 1);
        commands.push_back({body.substr(0, semicolon), payload});
        at = end + 2;
    }
    elsewhere += bytes.substr(at);
    return commands;
}

std::vector<uint8_t> base64_decoded(const std::string& text)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        const size_t value = alphabet.find(c);
        if (value == std::string::npos)
            return {};
        // Each character brings 6 bits, and a byte is taken from the top as soon as 8 are there.
        // After T (19) and W (22) there are 12 bits, 010011010110: the first 8 give 77, and 4 wait
        // for the next character. Older bits stay in `bits`, but the cast to a byte cuts them off.
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return bytes;
}

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// A failure gives an image of width 0 and no pixels, which the callers' checks on size catch
// before they index into it.
RgbImage png_decoded(const std::vector<uint8_t>& png)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return {};
    // Has to be set before PNG_IMAGE_SIZE is used, which works out the buffer's size from it. The
    // row stride of 0 passed below means rows packed without gaps, so pixel x, y is at (y * width
    // + x) * 3.
    image.format = PNG_FORMAT_RGB;
    RgbImage decoded{static_cast<int>(image.width), static_cast<int>(image.height),
                     std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr))
        return {};
    return decoded;
}

TEST(KittyFrames, ThePictureGoesAsAPngInChunksReplacingTheLast)
{
    // A picture that compresses badly, so that it takes many chunks.
    std::vector<uint8_t> pixels(size_t{640} * 480);
    // A fixed seed gives the same picture on every run. The multiplication wraps in 32 bits, and
    // the remainder keeps each pixel within 16 palette entries.
    uint32_t seed = 12345;
    for (uint8_t& pixel : pixels) {
        seed = seed * 1103515245 + 12345;
        pixel = static_cast<uint8_t>((seed >> 16) % 16);
    }
    PixelPresenter presenter(std::make_unique<KittyEncoder>(), {});
    // 10 x 20 cells, 1400 x 960 above the last row: the picture doubled, from column 6.
    const std::string frame = presenter.frame({640, 480, pixels}, {140, 49, 1400, 980});

    std::string elsewhere;
    const std::vector<Command> commands = commands_in(frame, elsewhere);
    EXPECT_EQ(elsewhere, "\033[1;7H") << "only the cursor is moved, before the image";
    // More than two, so that there is a first, a middle and a last chunk to look at: only the
    // first has the full keys, and m=1 says that more follows.
    ASSERT_GT(commands.size(), 2u);
    // Image 1 in placement 1, shown at once, as PNG, quietly, with the cursor left where it is.
    EXPECT_EQ(commands.front().keys, "a=T,f=100,i=1,p=1,q=2,C=1,m=1");
    std::string base64;
    for (size_t i = 0; i < commands.size(); ++i) {
        const bool last = i + 1 == commands.size();
        if (i > 0) {
            EXPECT_EQ(commands[i].keys, last ? "m=0" : "m=1") << "chunk " << i;
        }
        EXPECT_LE(commands[i].payload.size(), KittyEncoder::chunk_size);
        if (!last) {
            // Four characters stand for three bytes, so a chunk of whole quads can be decoded
            // without waiting for the next.
            EXPECT_EQ(commands[i].payload.size() % 4, 0u) << "every chunk but the last a whole number of quads";
        }
        base64 += commands[i].payload;
    }

    const RgbImage image = png_decoded(base64_decoded(base64));
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 960);
    for (size_t y = 0; y < 960; ++y)
        for (size_t x = 0; x < 1280; ++x) {
            // The picture is drawn at twice its size, so halving the coordinates finds the source
            // pixel: 1279, 959 comes from 639, 479.
            const Rgb& expected = default_palette[pixels[(y / 2) * 640 + x / 2]];
            const uint8_t* got = &image.rgb[(y * 1280 + x) * 3];
            ASSERT_TRUE(got[0] == expected.red && got[1] == expected.green && got[2] == expected.blue)
                << "pixel " << x << "," << y;
        }
}

TEST(KittyFrames, ASmallPictureTakesOneChunk)
{
    const std::vector<uint8_t> pixels(size_t{64} * 48, 12);
    KittyEncoder encoder;
    std::string out;
    encoder.encode({64, 48, pixels}, out);
    std::string elsewhere;
    const std::vector<Command> commands = commands_in(out, elsewhere);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].keys, "a=T,f=100,i=1,p=1,q=2,C=1,m=0");
    const RgbImage image = png_decoded(base64_decoded(commands[0].payload));
    ASSERT_EQ(image.rgb.size(), size_t{64} * 48 * 3);
    EXPECT_EQ(image.rgb[0], default_palette[12].red);
}

// A part replaces its rectangle of image 1 in place: frame 1 edited at its offset, overwritten.
TEST(KittyFrames, APartEditsTheImageInPlace)
{
    const std::vector<uint8_t> pixels(size_t{16} * 8, 10);
    KittyEncoder encoder;
    std::string out;
    encoder.encode_part({16, 8, pixels}, 40, 24, out);
    std::string elsewhere;
    const std::vector<Command> commands = commands_in(out, elsewhere);
    EXPECT_EQ(elsewhere, "");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].keys, "a=f,f=100,i=1,r=1,x=40,y=24,X=1,q=2,m=0");
    const RgbImage image = png_decoded(base64_decoded(commands[0].payload));
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 8);
    EXPECT_EQ(image.rgb[0], default_palette[10].red);
}

// A part too big for one chunk goes as edits of one chunk each (a terminal took a chunked edit
// for the whole image), which together put every pixel of the part in its place.
TEST(KittyFrames, APartTooBigForOneChunkGoesAsEditsOfOneChunkEach)
{
    constexpr int width = 300;
    constexpr int height = 40;
    std::vector<uint8_t> pixels(size_t{width} * height);
    uint32_t seed = 99;
    for (uint8_t& pixel : pixels) {
        seed = seed * 1103515245 + 12345;
        pixel = static_cast<uint8_t>((seed >> 16) % 16);
    }
    KittyEncoder encoder;
    std::string out;
    encoder.encode_part({width, height, pixels}, 100, 50, out);
    std::string elsewhere;
    const std::vector<Command> commands = commands_in(out, elsewhere);
    EXPECT_EQ(elsewhere, "");
    ASSERT_GT(commands.size(), 2u);
    // Counts how often each pixel is covered. A gap leaves 0 and an overlap gives 2, so both show
    // in the count of ones at the end.
    std::vector<int> painted(pixels.size(), 0);
    for (const Command& command : commands) {
        EXPECT_LE(command.payload.size(), KittyEncoder::chunk_size);
        int x = 0;
        int y = 0;
        // sscanf returns 2 once it has read both numbers, whatever comes after them. The keys are
        // therefore put together again from x and y and compared whole.
        ASSERT_EQ(std::sscanf(command.keys.c_str(), "a=f,f=100,i=1,r=1,x=%d,y=%d,X=1,q=2,m=0", &x, &y), 2)
            << command.keys;
        ASSERT_EQ(command.keys, "a=f,f=100,i=1,r=1,x=" + std::to_string(x) + ",y=" + std::to_string(y) +
                                    ",X=1,q=2,m=0");
        const RgbImage piece = png_decoded(base64_decoded(command.payload));
        // Without this a payload that fails to decode would pass through the loops below without a
        // single check.
        ASSERT_GT(piece.width, 0);
        for (int row = 0; row < piece.height; ++row)
            for (int column = 0; column < piece.width; ++column) {
                // The edit's offset is within the whole image, and the part itself begins at 100,
                // 50: an edit at x=100, y=60 starts in the part's row 10.
                const int px = x - 100 + column;
                const int py = y - 50 + row;
                // Comes before the index is worked out, as a negative coordinate would turn into a
                // huge size_t.
                ASSERT_TRUE(px >= 0 && px < width && py >= 0 && py < height);
                const size_t at = static_cast<size_t>(py) * width + static_cast<size_t>(px);
                ++painted[at];
                const Rgb& expected = default_palette[pixels[at]];
                const uint8_t* got = &piece.rgb[(static_cast<size_t>(row) * piece.width + column) * 3];
                ASSERT_TRUE(got[0] == expected.red && got[1] == expected.green && got[2] == expected.blue);
            }
    }
    EXPECT_EQ(std::count(painted.begin(), painted.end(), 1), static_cast<long>(painted.size()))
        << "every pixel of the part once";
}

}  // namespace
}  // namespace korvane
