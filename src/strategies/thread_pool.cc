#include "strategies/thread_pool.hh"

namespace korvane {

ThreadPool::ThreadPool(unsigned workers)
{
    m_workers.reserve(workers);
    for (unsigned i = 0; i < workers; ++i)
        m_workers.emplace_back([this, i] { work(i); });
}

ThreadPool::~ThreadPool()
{
    {
        const std::scoped_lock lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void ThreadPool::submit(Job job, bool urgent)
{
    {
        const std::scoped_lock lock(m_mutex);
        (urgent ? m_urgent : m_jobs).push_back(std::move(job));
    }
    m_wake.notify_one();
}

void ThreadPool::work(unsigned worker)
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_urgent.empty() || !m_jobs.empty(); });
            if (m_stopping)
                return;
            std::deque<Job>& queue = m_urgent.empty() ? m_jobs : m_urgent;
            job = std::move(queue.front());
            queue.pop_front();
        }
        job(worker);
    }
}

}  // namespace korvane
