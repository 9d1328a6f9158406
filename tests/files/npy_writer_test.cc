// The counts' NumPy array: the header as NumPy writes it, and rows streamed in any groups read
// back by a reader of our own as the array written.

#include "files/npy_writer.hh"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/npy_reader.hh"

namespace korvane {
namespace {

using testing::read_npy;

TEST(NpyHeader, IsWhatNumPyWritesForTheShape)
{
    const std::vector<uint8_t> header = npy_header({640, 480});
    // The first 10 bytes are the magic, the version 1.0 and the header's length, low byte first:
    // 118. The text is 63 characters of dictionary, 54 spaces and a newline, which makes those
    // 118, and 128 bytes in all. The shape has the rows first: 640 wide by 480 high is (480, 640).
    const std::string text(header.begin() + 10, header.end());
    EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.begin() + 10),
              (std::vector<uint8_t>{0x93, 'N', 'U', 'M', 'P', 'Y', 1, 0, 118, 0}));
    EXPECT_EQ(text, "{'descr': '<u4', 'fortran_order': False, 'shape': (480, 640), }" + std::string(54, ' ') + "\n");
    // Room for 21 digits of rows: a longer first axis pads less, as far as the next 64 bytes.
    for (const PixelSize size : {PixelSize{1, 1}, PixelSize{65535, 65535}, PixelSize{7, 12345}})
        EXPECT_EQ(npy_header(size).size(), 128u) << size.width << "x" << size.height;
}

struct NpyCase {
    PixelSize size;
    std::vector<uint32_t> groups;  // the rows added at a time, the last repeated
};

class StreamedCounts : public ::testing::TestWithParam<NpyCase> {};

TEST_P(StreamedCounts, ReadBackAsWritten)
{
    const auto [size, groups] = GetParam();
    std::vector<uint32_t> counts(size.area());
    uint32_t seed = 24;
    for (uint32_t& count : counts) {
        // Unsigned arithmetic wraps, so the fixed seed gives the same counts on each run. About
        // one in seven is UINT32_MAX; the others stay below 2^24.
        seed = seed * 1103515245 + 12345;
        count = seed % 7 == 0 ? UINT32_MAX : seed >> 8;
    }
    MemoryOutput memory;
    NpyWriter npy(size, memory);
    ASSERT_EQ(npy.begin(), "");
    for (uint32_t row = 0, group = 0; row < size.height; ++group) {
        // Past the end of groups the last one is used again, and a group is cut to the rows left.
        // For 200 rows, {1, 7, 256, 3} adds 1, 7 and 192, and the 3 is not reached; for 1000 rows,
        // {257} adds 257 three times and then 229.
        const uint32_t rows = std::min(groups[std::min<size_t>(group, groups.size() - 1)], size.height - row);
        ASSERT_EQ(npy.add(std::span(counts).subspan(size_t{row} * size.width, size_t{rows} * size.width)), "");
        row += rows;
    }
    ASSERT_EQ(npy.finish(), "");

    const testing::ReadNpy read = read_npy(memory.bytes());
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.rows, size.height);
    EXPECT_EQ(read.columns, size.width);
    EXPECT_EQ(read.header_bytes, npy_header(size).size());
    EXPECT_EQ(read.values, counts);
}

INSTANTIATE_TEST_SUITE_P(Shapes, StreamedCounts,
                         ::testing::Values(NpyCase{{1, 1}, {1}}, NpyCase{{640, 480}, {480}},
                                           NpyCase{{300, 200}, {1, 7, 256, 3}}, NpyCase{{65535, 2}, {1}},
                                           NpyCase{{3, 1000}, {257}}));

TEST(NpyWriter, RefusesRowsOutOfTurnAndAnUnfinishedArray)
{
    MemoryOutput memory;
    NpyWriter npy({4, 2}, memory);
    const std::vector<uint32_t> row(4, 9);
    EXPECT_EQ(npy.add(row), "the counts' header comes first");
    EXPECT_EQ(npy.finish(), "the counts' header comes first");
    ASSERT_EQ(npy.begin(), "");
    EXPECT_EQ(npy.add(std::span(row).first(3)), "counts of part of a row");
    ASSERT_EQ(npy.add(row), "");
    EXPECT_EQ(npy.finish(), "the counts have 1 of the picture's 2 rows");
    const std::vector<uint32_t> two_rows(8, 9);
    // One row is left, so two are refused whole and not cut to fit; the single row after them
    // still completes the array. The early finish() above did not close it either.
    EXPECT_EQ(npy.add(two_rows), "more rows of counts than the picture's 2");
    ASSERT_EQ(npy.add(row), "");
    EXPECT_EQ(npy.finish(), "");
}

}  // namespace
}  // namespace korvane
