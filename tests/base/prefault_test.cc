#include "base/prefault.hh"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace korvane {
namespace {

// Mapping pages ahead must not touch what they hold, wherever in a page the memory starts,
// around it as much as in it.
TEST(Prefault, LeavesEveryByteAsItWas)
{
    std::vector<uint8_t> memory(3 * 4096 + 123);
    std::iota(memory.begin(), memory.end(), uint8_t{1});
    const std::vector<uint8_t> before = memory;
    prefault(memory.data() + 7, memory.size() - 9);
    prefault(memory.data(), 0);
    prefault(nullptr, 0);
    EXPECT_EQ(memory, before);
}

}  // namespace
}  // namespace korvane
