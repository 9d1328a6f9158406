#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane {

// Workers that take jobs in order, urgent ones first, then the heaviest of the others (the
// first given of equal weight). Owned like any object: its destructor asks the workers to
// stop, drops the jobs not yet started and joins every worker, so no exit unwinds past a
// running thread. A job learns which worker runs it (0..size-1).
class ThreadPool {
public:
    using Job = std::function<void(unsigned worker)>;

    explicit ThreadPool(unsigned workers);
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;
    ~ThreadPool();

    struct WeighedJob {
        Job job;
        uint32_t weight = 0;
    };

    // Each call's jobs all go in at once, for one wake-up of every worker.
    void submit_urgent(std::vector<Job> jobs);
    // All of them before any is taken, so that the heaviest goes first.
    void submit(std::vector<WeighedJob> jobs);
    unsigned size() const { return static_cast<unsigned>(m_workers.size()); }

private:
    void work(unsigned worker);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    struct Weighed {
        uint32_t weight;
        uint64_t order;
        Job job;
        bool operator<(const Weighed& other) const
        {
            return weight != other.weight ? weight < other.weight : order > other.order;
        }
    };

    std::deque<Job> m_urgent;
    std::vector<Weighed> m_jobs;  // a heap, the next job on top
    uint64_t m_submitted = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

}  // namespace korvane
