#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane {

// Workers that take jobs in order, urgent ones first. Owned like any object: its destructor
// asks the workers to stop, drops the jobs not yet started and joins every worker, so no
// exit unwinds past a running thread. A job learns which worker runs it (0..size-1).
class ThreadPool {
public:
    using Job = std::function<void(unsigned worker)>;

    explicit ThreadPool(unsigned workers);
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;
    ~ThreadPool();

    void submit(Job job, bool urgent = false);
    unsigned size() const { return static_cast<unsigned>(m_workers.size()); }

private:
    void work(unsigned worker);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_urgent;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

}  // namespace korvane
