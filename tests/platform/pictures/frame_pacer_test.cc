/*
 * Checks when the next frame is due, given when the last one was started and finished. The times
 * are made up from a zero point, so the tests neither sleep nor depend on the machine's speed.
 */
#include "platform/pictures/frame_pacer.hh"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

// A frame due at 0 ms, drawn from `start` for `cost`: when the next is due.
TEST(FramePacer, TenFramesASecondOrATenthOfTheTimeForCostlyFrames)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds start;
        std::chrono::milliseconds cost;
        std::chrono::milliseconds next;
    };
    // Each result is the latest of three times: the old due time plus 100 ms, the start plus 50
    // ms, and the start plus 11 times the cost. For the last case these are 100, 550 and 500 + 330
    // = 830.
    const Case cases[] = {
        {"on time and cheap", 0ms, 5ms, 100ms},
        {"a little late: the pace holds", 30ms, 5ms, 100ms},
        {"after a long wait: half a pace from its start", 500ms, 2ms, 550ms},
        {"costly: eleven times its cost", 0ms, 20ms, 220ms},
        {"costly after a wait", 500ms, 30ms, 830ms},
    };
    for (const Case& c : cases) {
        const Clock::time_point zero{};
        FramePacer pacer(11);
        pacer.restart(zero);
        EXPECT_TRUE(pacer.due(zero + c.start));
        pacer.presented(zero + c.start, zero + c.start + c.cost);
        EXPECT_EQ(pacer.next() - zero, c.next) << c.name;
        EXPECT_FALSE(pacer.due(zero + c.next - 1ms)) << c.name;
        EXPECT_TRUE(pacer.due(zero + c.next)) << c.name;
    }
}

TEST(FramePacer, AnotherShareAndPace)
{
    const Clock::time_point zero{};
    FramePacer pacer(10, 90ms);
    pacer.restart(zero);
    pacer.presented(zero, zero + 5ms);
    EXPECT_EQ(pacer.next() - zero, 90ms);
    // The cost is 20 ms, so the share decides: 90 + 10 * 20 = 290, later than 90 + 90 = 180.
    pacer.presented(zero + 90ms, zero + 110ms);
    EXPECT_EQ(pacer.next() - zero, 290ms);
}

}  // namespace
}  // namespace korvane
