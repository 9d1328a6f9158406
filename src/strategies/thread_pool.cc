/*
 * Runs jobs on a fixed set of threads fed from two queues under one mutex. Submitting fills a
 * queue and wakes the workers; each worker loops in work(), sleeping until there is a job or the
 * pool is stopping.
 */
#include "strategies/thread_pool.hh"

#include <algorithm>
#include <iterator>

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
        // Set under the mutex, so a worker that has just found nothing to do cannot miss the
        // wake-up and sleep through the join.
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void ThreadPool::submit_urgent(std::vector<Job> jobs)
{
    {
        const std::scoped_lock lock(m_mutex);
        std::move(jobs.begin(), jobs.end(), std::back_inserter(m_urgent));
    }
    m_wake.notify_all();
}

void ThreadPool::submit(std::vector<WeighedJob> jobs)
{
    {
        const std::scoped_lock lock(m_mutex);
        for (WeighedJob& job : jobs) {
            m_jobs.push_back(Weighed{job.weight, m_submitted++, std::move(job.job)});
            // The growing m_submitted breaks ties: of two jobs of weight 5, order 0 comes out
            // before order 1.
            std::push_heap(m_jobs.begin(), m_jobs.end());
        }
    }
    m_wake.notify_all();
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
            if (!m_urgent.empty()) {
                job = std::move(m_urgent.front());
                m_urgent.pop_front();
            } else {
                std::pop_heap(m_jobs.begin(), m_jobs.end());
                job = std::move(m_jobs.back().job);
                m_jobs.pop_back();
            }
        }
        // Runs unlocked, so other workers can take jobs and this job may submit more.
        job(worker);
    }
}

}  // namespace korvane
