/*
 * Tests the planar VGA raster by running it beside the in-memory raster and demanding the same
 * answers and the same plane contents after the same operations. Operations are plain Step values.
 * The fixture applies each one to both sides, once from a hand-written list with stated results
 * and once from seeded random sequences. The remaining tests go below that level and drive the
 * adapter model's registers and latches directly, or look at the register state that the raster
 * leaves behind. Both rasters need the same last_byte before any step whose result depends on the
 * screen's end.
 */
#include "raster/vga/vga_raster.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>

#include "raster/plot_raster.hh"
#include "raster/vga/vga_adapter.hh"

namespace korvane {
namespace {

// The last byte of a screen is its height times 80 bytes per row, less one: 480 * 80 - 1 = 38399
// and 350 * 80 - 1 = 27999.
constexpr uint16_t last_byte_480 = 38399;
constexpr uint16_t last_byte_350 = 27999;

// The palette index the planes hold for one pixel, whatever the maps say.
int screen_color(const VgaAdapter& adapter, uint16_t byte_index, uint8_t bit)
{
    // Plane p supplies bit p of the colour, so colour 5 shows as a set bit in planes 0 and 2 and a
    // clear one in planes 1 and 3.
    int color = 0;
    for (int plane = 0; plane < 4; ++plane)
        if (adapter.plane_byte(plane, byte_index) & bit_mask[bit])
            color |= 1 << plane;
    return color;
}

enum class Op { plot, mark_done, mark_inside, run, read, blacken, screen };

// Each operation reads only some of the fields: plot and run take a mask, run alone takes count,
// and the marks, read and screen take a single bit. The defaults let a step leave out the rest.
// Designated initialisers must follow the order of declaration, so moving a field here means
// reordering the step lists too.
struct Step {
    Op op;
    uint16_t byte_index = 0;
    uint8_t bit = 0;
    uint8_t mask = 0;
    uint8_t color = 0;
    uint16_t count = 0;
    int expected = 0;  // for read and screen
};

// A template, so that the same switch drives both raster types through the method names they
// share.
template <class Raster>
int16_t apply(Raster& raster, const Step& step)
{
    switch (step.op) {
    case Op::plot:
        raster.plot_pixel(step.byte_index, step.mask, step.color);
        break;
    case Op::mark_done:
        raster.mark_done(step.byte_index, step.bit);
        break;
    case Op::mark_inside:
        raster.mark_done(step.byte_index, step.bit);  // inside is only ever set with done
        raster.mark_inside(step.byte_index, step.bit);
        break;
    case Op::run:
        raster.draw_run(step.color, step.mask, step.byte_index, step.count);
        break;
    case Op::read:
        return raster.read_point(step.byte_index, step.bit);
    case Op::blacken:
        raster.blacken_inside();
        break;
    // apply_to_both answers screen steps itself, because the two rasters store their pixels
    // differently.
    case Op::screen:
        break;
    }
    // Operations without an answer give 0 on both sides, so the caller can compare results without
    // looking at the kind of step.
    return 0;
}

// The VGA realisation beside the in-memory raster, fed the same operations.
class VgaRasterTest : public ::testing::Test {
protected:
    // The adapter must stay declared before vga, since members are built in order of declaration
    // and vga is constructed from it.
    VgaAdapter adapter;
    VgaRaster vga{adapter};
    PlotRaster memory;

    void set_last_byte(uint16_t last_byte) { vga.last_byte = memory.last_byte = last_byte; }

    // Applies the step to both and checks that they agree; returns the VGA side's answer.
    int apply_to_both(const Step& step)
    {
        if (step.op == Op::screen) {
            const int color = screen_color(adapter, step.byte_index, step.bit);
            // The memory raster keeps one byte per pixel, so byte 100, bit 3 is pixel 803.
            EXPECT_EQ(color, memory.pixels[size_t{step.byte_index} * 8 + step.bit]);
            return color;
        }
        const int16_t from_vga = apply(vga, step);
        EXPECT_EQ(from_vga, apply(memory, step)) << "byte " << step.byte_index << " bit " << int{step.bit};
        return from_vga;
    }

    // All four planes, the whole segment: beyond the screen the VGA memory must stay untouched.
    void expect_same_planes()
    {
        for (int plane = 0; plane < 4; ++plane)
            for (size_t offset = 0; offset < VgaAdapter::plane_size; ++offset) {
                const auto byte_index = static_cast<uint16_t>(offset);
                const uint8_t want = offset < raster_bytes ? memory.plane_byte(plane, byte_index) : 0;
                if (adapter.plane_byte(plane, byte_index) != want) {
                    // Only the first difference is reported; one wrong fill could otherwise
                    // produce thousands of failures.
                    ADD_FAILURE() << "plane " << plane << " byte " << offset;
                    return;
                }
            }
    }
};

TEST_F(VgaRasterTest, HandPickedSequenceGivesTheStatedResults)
{
    // As a compile-time constant, last + 1 can be put into a uint16_t field inside braces without
    // a narrowing error.
    const uint16_t last = last_byte_480;
    // In a mask 0x80 is bit 0 and 0x01 is bit 7, so 0x18 covers bits 3 and 4. Painting and marking
    // are separate: a read gives 0 until the pixel is marked done, while a screen step sees the
    // paint at once. After blacken, the inside pixel of byte 400 shows 0 but still reads as
    // inside_code, because that answer does not come from its colour.
    const Step steps[] = {
        // A byte of colour 5, then its two middle pixels set to 12.
        {.op = Op::plot, .byte_index = 100, .mask = 0xFF, .color = 5},
        {.op = Op::blacken},  // nothing inside yet: nothing changes
        {.op = Op::screen, .byte_index = 100, .bit = 0, .expected = 5},
        {.op = Op::plot, .byte_index = 100, .mask = 0x18, .color = 12},
        {.op = Op::read, .byte_index = 100, .bit = 3, .expected = 0},  // painted but not evaluated
        {.op = Op::mark_done, .byte_index = 100, .bit = 3},
        {.op = Op::mark_done, .byte_index = 100, .bit = 4},
        {.op = Op::mark_done, .byte_index = 100, .bit = 2},
        {.op = Op::mark_done, .byte_index = 100, .bit = 5},
        {.op = Op::read, .byte_index = 100, .bit = 3, .expected = 12},
        {.op = Op::read, .byte_index = 100, .bit = 4, .expected = 12},
        {.op = Op::read, .byte_index = 100, .bit = 2, .expected = 5},
        {.op = Op::read, .byte_index = 100, .bit = 5, .expected = 5},
        {.op = Op::screen, .byte_index = 100, .bit = 7, .expected = 5},
        // Only the low four bits of a colour count.
        {.op = Op::plot, .byte_index = 101, .mask = 0x01, .color = 0xF3},
        {.op = Op::mark_done, .byte_index = 101, .bit = 7},
        {.op = Op::read, .byte_index = 101, .bit = 7, .expected = 3},
        // A run of the leftmost pixel of three bytes marks nothing.
        {.op = Op::run, .byte_index = 200, .mask = 0x80, .color = 7, .count = 3},
        {.op = Op::read, .byte_index = 201, .bit = 0, .expected = 0},
        {.op = Op::screen, .byte_index = 199, .bit = 7, .expected = 0},
        {.op = Op::screen, .byte_index = 200, .bit = 0, .expected = 7},
        {.op = Op::screen, .byte_index = 201, .bit = 1, .expected = 0},
        {.op = Op::screen, .byte_index = 202, .bit = 0, .expected = 7},
        {.op = Op::screen, .byte_index = 203, .bit = 0, .expected = 0},
        {.op = Op::mark_done, .byte_index = 202, .bit = 0},
        {.op = Op::read, .byte_index = 202, .bit = 0, .expected = 7},
        // A one-byte run with the full mask paints eight pixels.
        {.op = Op::run, .byte_index = 300, .mask = 0xFF, .color = 10, .count = 1},
        {.op = Op::screen, .byte_index = 300, .bit = 0, .expected = 10},
        {.op = Op::screen, .byte_index = 300, .bit = 7, .expected = 10},
        {.op = Op::screen, .byte_index = 301, .bit = 0, .expected = 0},
        // An escaped pixel of colour 9.
        {.op = Op::plot, .byte_index = 350, .mask = 0x01, .color = 9},
        {.op = Op::mark_done, .byte_index = 350, .bit = 7},
        {.op = Op::read, .byte_index = 350, .bit = 7, .expected = 9},
        // An inside pixel beside an escaped one in the same byte.
        {.op = Op::plot, .byte_index = 400, .mask = 0xFF, .color = 6},
        {.op = Op::plot, .byte_index = 400, .mask = 0x40, .color = inside_color},
        {.op = Op::mark_inside, .byte_index = 400, .bit = 1},
        {.op = Op::mark_done, .byte_index = 400, .bit = 2},
        {.op = Op::read, .byte_index = 400, .bit = 1, .expected = inside_code},
        {.op = Op::screen, .byte_index = 400, .bit = 1, .expected = inside_color},
        // The bottom right pixel is a normal one.
        {.op = Op::plot, .byte_index = last, .mask = 0x01, .color = 14},
        {.op = Op::mark_done, .byte_index = last, .bit = 7},
        {.op = Op::read, .byte_index = last, .bit = 7, .expected = 14},
        {.op = Op::blacken},
        {.op = Op::read, .byte_index = 400, .bit = 1, .expected = inside_code},
        {.op = Op::screen, .byte_index = 400, .bit = 1, .expected = 0},
        {.op = Op::read, .byte_index = 400, .bit = 2, .expected = 6},
        {.op = Op::screen, .byte_index = 400, .bit = 0, .expected = 6},
        {.op = Op::read, .byte_index = 350, .bit = 7, .expected = 9},
        // Addresses off the screen.
        {.op = Op::read, .byte_index = last, .bit = 8, .expected = off_screen},
        {.op = Op::read, .byte_index = 100, .bit = 255, .expected = off_screen},
        {.op = Op::read, .byte_index = last + 1, .bit = 0, .expected = off_screen},
        {.op = Op::read, .byte_index = 65535, .bit = 0, .expected = off_screen},
    };
    // Must come before the steps, as the reads at last and last + 1 expect the screen to end
    // exactly here.
    set_last_byte(last);
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const int got = apply_to_both(steps[i]);
        // The other operations have no stated result; for them the agreement checked in
        // apply_to_both is enough.
        if (steps[i].op == Op::read || steps[i].op == Op::screen) {
            EXPECT_EQ(got, steps[i].expected);
        }
    }
    expect_same_planes();
}

// The last byte varies as well as the seed, so that the off-screen limit is also tried on a
// shorter screen.
struct RandomRun {
    unsigned seed;
    uint16_t last_byte;
};

void PrintTo(const RandomRun& run, std::ostream* out)
{
    *out << "seed " << run.seed << ", last_byte " << run.last_byte;
}

class VgaRasterRandomTest : public VgaRasterTest, public ::testing::WithParamInterface<RandomRun> {};

// Many operations crowded into a few places, so that they overwrite and read back each other's pixels.
TEST_P(VgaRasterRandomTest, AgreesWithTheMemoryRasterStepByStep)
{
    const RandomRun run = GetParam();
    set_last_byte(run.last_byte);
    std::mt19937 rng(run.seed);
    // The standard leaves the algorithm of this distribution to the library, so a seed repeats its
    // sequence only with the same implementation.
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    // Three windows of 41 bytes: the start of the screen, a stretch in the middle and the very
    // end. With last_byte 38399 the third covers 38359 to 38399, so pick_byte cannot leave the
    // screen.
    const std::array<int, 3> places = {0, 1000, run.last_byte - 40};
    const auto pick_byte = [&] { return static_cast<uint16_t>(places[pick(0, 2)] + pick(0, 40)); };
    const auto pick_bit = [&] { return static_cast<uint8_t>(pick(0, 7)); };

    for (int i = 0; i < 20000; ++i) {
        Step step{.op = Op::screen};
        // Out of a hundred steps, on average 30 plot, 20 mark done, 5 mark inside, 8 draw a run, 1
        // blackens, 32 read on the screen and 4 read off it.
        const int kind = pick(0, 99);
        if (kind < 30)
            step = {.op = Op::plot, .byte_index = pick_byte(), .mask = static_cast<uint8_t>(pick(0, 255)),
                    .color = static_cast<uint8_t>(pick(0, 255))};
        else if (kind < 50)
            step = {.op = Op::mark_done, .byte_index = pick_byte(), .bit = pick_bit()};
        else if (kind < 55)
            step = {.op = Op::mark_inside, .byte_index = pick_byte(), .bit = pick_bit()};
        else if (kind < 63) {
            const auto count = static_cast<uint16_t>(pick(1, 40));
            // With 40 bytes and last_byte 38399 the latest start is 38360, and the run then ends
            // on 38399 itself.
            const int start = std::min<int>(pick_byte(), run.last_byte + 1 - count);  // the run stays on the screen
            // The mask of a run starts from 1 and so is not empty, whereas a plot may also get
            // mask 0 and must then change nothing on either side.
            step = {.op = Op::run, .byte_index = static_cast<uint16_t>(start),
                    .mask = static_cast<uint8_t>(pick(1, 255)), .color = static_cast<uint8_t>(pick(0, 255)),
                    .count = count};
        }
        else if (kind < 64)
            step = {.op = Op::blacken};
        else if (kind < 96)
            step = {.op = Op::read, .byte_index = pick_byte(), .bit = pick_bit()};
        else {
            // Off the screen: a bit past 7, or a byte past last_byte up to the top of the segment.
            const bool bad_bit = pick(0, 1) == 0;
            // Just one of the two coordinates is bad, so each check has to reject the read without
            // help from the other.
            step = {.op = Op::read,
                    .byte_index = bad_bit ? pick_byte() : static_cast<uint16_t>(pick(run.last_byte + 1, 65535)),
                    .bit = bad_bit ? static_cast<uint8_t>(pick(8, 255)) : pick_bit()};
        }
        SCOPED_TRACE("step " + std::to_string(i));
        apply_to_both(step);
        // Stops at the first disagreement, since the two rasters may differ from there on and
        // later failures would only repeat it.
        if (::testing::Test::HasFailure())
            return;
        // Comparing the planes goes through the whole segment four times, so it is done for ten of
        // the 20000 steps, beginning with the first.
        if (i % 2000 == 0)
            expect_same_planes();
    }
    // A last blacken makes the final comparison cover inside pixels marked since the previous one.
    apply_to_both({.op = Op::blacken});
    expect_same_planes();
}

INSTANTIATE_TEST_SUITE_P(Seeds, VgaRasterRandomTest,
                         ::testing::Values(RandomRun{1, last_byte_480}, RandomRun{20240611, last_byte_480},
                                           RandomRun{7, last_byte_350}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ within the suite; the third run becomes seed7_last27999.
                             return "seed" + std::to_string(info.param.seed) + "_last" +
                                    std::to_string(info.param.last_byte);
                         });

// Paints all eight pixels of a byte by the full protocol, latch read included.
void fill_byte(VgaAdapter& adapter, uint16_t offset, uint8_t color)
{
    // The low byte of the word selects the graphics register and the high byte is its value, so
    // 0x0205 puts 2 into register 5.
    adapter.out_word(0x3CE, 0x0205);  // write mode 2
    adapter.out_word(0x3CE, 0xFF08);  // bit mask: all pixels
    // The latches take the byte as it was before the write below. With the full mask they add
    // nothing to the result, but they do not hold the new colour afterwards.
    adapter.read_memory(offset);
    adapter.write_memory(offset, color);
}

TEST(VgaAdapterTest, WriteModeTwoWithoutTheLatchReadCorruptsTheOtherPixels)
{
    struct Case {
        bool load_latches;
        int other_pixels;
    };
    // Byte 20 holds colour 3, the latches hold byte 10 (colour 6); one pixel of byte 20 becomes 9.
    const Case cases[] = {{true, 3}, {false, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load_latches ? "with the latch read" : "without it");
        VgaAdapter adapter;
        fill_byte(adapter, 20, 3);
        fill_byte(adapter, 10, 6);
        // Loads colour 6 into the latches; the read inside fill_byte came before that colour was
        // written.
        adapter.read_memory(10);
        adapter.out_word(0x3CE, 0x8008);  // bit mask: the leftmost pixel
        if (c.load_latches)
            adapter.read_memory(20);
        // The mask lets only the leftmost pixel take the 9. The other seven are written back from
        // the latches, so they become whatever byte was read last: 3 from byte 20 or 6 from byte
        // 10.
        adapter.write_memory(20, 9);
        EXPECT_EQ(screen_color(adapter, 20, 0), 9);
        for (uint8_t bit = 1; bit < 8; ++bit)
            EXPECT_EQ(screen_color(adapter, 20, bit), c.other_pixels) << "bit " << int{bit};
    }
}

// The model refuses what it does not model rather than write something plausible.
TEST(VgaAdapterTest, RefusesRegisterSettingsItDoesNotModel)
{
    struct Case {
        uint8_t index;
        uint8_t value;
        const char* what;
    };
    // Register 5 holds the write mode in its two lowest bits and the read mode in bit 3. Register
    // 3 holds the rotation in its low three bits and the logical function above them.
    const Case cases[] = {
        {0x05, 0x01, "write mode 1"},
        {0x05, 0x03, "write mode 3"},
        {0x05, 0x08, "read mode 1"},
        {0x03, 0x10, "function OR"},
        {0x03, 0x01, "rotation in write mode 0"},
        {0x01, 0x0F, "set/reset in write mode 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VgaAdapter adapter;
        // This stands outside the expectation: setting the register must succeed, and the refusal
        // has to come from the memory access that would use it.
        adapter.out_word(0x3CE, static_cast<uint16_t>(c.value << 8 | c.index));
        // Both accesses are tried because a setting may matter to only one of them; read mode 1,
        // for example, concerns reads. An exception from either will do.
        EXPECT_THROW(
            {
                adapter.read_memory(0);
                adapter.write_memory(0, 0);
            },
            std::logic_error);
    }
}

TEST_F(VgaRasterTest, ReadPointLeavesWriteModeZeroAndPlotPixelSetsItsOwnAgain)
{
    vga.plot_pixel(50, 0xFF, 7);
    for (uint8_t bit = 0; bit < 8; ++bit)
        vga.mark_done(50, bit);
    // An assertion, because the register checks below mean nothing unless a read has really gone
    // through the planes.
    ASSERT_EQ(vga.read_point(50, 0), 7);

    EXPECT_EQ(adapter.graphics_register(0x05), 0x00);  // write mode 0, read mode 0
    EXPECT_EQ(adapter.graphics_index(), 0x04);         // Read Map Select
    // Plane 3 is still selected after the read.
    EXPECT_EQ(adapter.graphics_register(0x04), 3);

    // The read left write mode 0 behind, in which a colour of 10 would reach the planes as a bit
    // pattern. The mask 0x0F covers bits 4 to 7, so bits 0 to 3 must keep colour 7. The pixels are
    // still marked done from before and can be read at once.
    vga.plot_pixel(50, 0x0F, 10);
    for (uint8_t bit = 0; bit < 8; ++bit)
        EXPECT_EQ(vga.read_point(50, bit), bit < 4 ? 7 : 10) << "bit " << int{bit};
    EXPECT_EQ(adapter.graphics_register(0x04), 3);
}

}  // namespace
}  // namespace korvane
