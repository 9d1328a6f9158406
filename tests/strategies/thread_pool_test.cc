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
    {
        ThreadPool pool(1);
        pool.submit([&](unsigned) {
            holding.set_value();
            all_in.get_future().wait();
        });
        // Until the worker holds the first job, it could take the others as they come in.
        holding.get_future().wait();
        const auto job = [&](std::string name) {
            return [&, name](unsigned) {
                const std::scoped_lock lock(taken_mutex);
                taken.push_back(name);
            };
        };
        pool.submit(job("light"), 1);
        pool.submit(job("heavy"), 9);
        pool.submit_urgent(job("urgent 1"));
        pool.submit(job("light, later"), 1);
        pool.submit(job("weightless"));
        pool.submit_urgent(job("urgent 2"));
        pool.submit([&](unsigned) { done.set_value(); });
        all_in.set_value();
        done.get_future().wait();
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"urgent 1", "urgent 2", "heavy", "light", "light, later", "weightless"}));
}

}  // namespace
}  // namespace korvane
