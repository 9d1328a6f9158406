#include "strategies/band_stacks.hh"

#include <gtest/gtest.h>

#include <vector>

namespace korvane {
namespace {

// The tracer looks at the next pixel of a band before popping it: both must agree on every
// pop, newest first, also where a stack's top chunk runs out and the one below comes up.
TEST(BandStacks, TheNextInABandIsWhatItsPopGivesAcrossChunks)
{
    for (const uint32_t pushed : {1U, 255U, 256U, 257U, 600U}) {
        SCOPED_TRACE(pushed);
        BandStacks stacks;
        stacks.set_up(2000, 16);
        for (uint32_t n = 0; n < pushed; ++n) {
            stacks.push_point(3, n);
            stacks.push_point(9, 10000 + n);
        }
        std::vector<uint32_t> popped;
        while (stacks.band_waiting(3)) {
            const uint32_t next = stacks.next_in_band(3);
            popped.push_back(stacks.pop_band(3));
            EXPECT_EQ(popped.back(), next);
        }
        ASSERT_EQ(popped.size(), pushed);
        for (uint32_t n = 0; n < pushed; ++n)
            EXPECT_EQ(popped[n], pushed - 1 - n);
        EXPECT_EQ(stacks.next_in_band(9), 10000 + pushed - 1);
    }
}

}  // namespace
}  // namespace korvane
