#include "strategies/thread_pool.hh"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace korvane {
namespace {

// One worker, held by a first job until every other job is in: the order it then takes
// them in is the pool's order.
TEST(ThreadPool, ThreadsTakeUrgentJobsFirstThenTheHeaviestThenTheFirstGiven)
{
    std::vector<std::string> taken;
    std::mutex taken_mutex;
    std::promise<void> holding;
    std::promise<void> all_in;
    std::promise<void> done;
    const auto job = [&](std::string name) {
        return [&, name](unsigned) {
            const std::scoped_lock lock(taken_mutex);
            taken.push_back(name);
        };
    };
    {
        ThreadPool pool(1);
        using Jobs = std::vector<ThreadPool::WeighedJob>;
        pool.submit(Jobs{{[&](unsigned) {
            holding.set_value();
            all_in.get_future().wait();
        }}});
        // Until the worker holds the first job, it could take the others as they come in.
        holding.get_future().wait();
        pool.submit(Jobs{{job("light"), 1}, {job("heavy"), 9}});
        pool.submit_urgent({job("urgent 1")});
        pool.submit(Jobs{{job("light, later"), 1}, {job("weightless")}});
        pool.submit_urgent({job("urgent 2")});
        pool.submit(Jobs{{job("medium"), 5}, {job("heaviest"), 12}});
        pool.submit(Jobs{{[&](unsigned) { done.set_value(); }}});
        all_in.set_value();
        done.get_future().wait();
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"urgent 1", "urgent 2", "heaviest", "heavy", "medium", "light", "light, later",
                                              "weightless"}));
}

}  // namespace
}  // namespace korvane
