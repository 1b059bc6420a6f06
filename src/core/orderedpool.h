// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pelorix {

/// What the pool keeps of a job: whether it ran and what it threw. Aligned to a cache line,
/// so that workers finishing neighbouring jobs do not write to one line.
struct alignas(64) PoolJob {
    std::atomic<bool> done = false;
    std::exception_ptr error;
};

/// The number of processors this process may run on (its CPU affinity), at least 1.
int usableProcessors();

/// Threads for work in blocks: requested when positive, else the usable processors up to
/// most; never more than the blocks, and from 1 to 64.
int workerThreads(int requested, int blocks, int most);

/// Worker threads that run jobs in the order they are submitted, each with a runner of its
/// own (its scratch space); the caller takes the results in the same order. The caller owns
/// the jobs and keeps them alive until they are waited for or the pool is gone. Destroying
/// the pool drops the jobs not started and waits for those running.
template <class Job> class OrderedPool {
public:
    using Runner = std::function<void(Job&)>;

    /// threads 0: submit runs each job at once on the caller's thread.
    OrderedPool(int threads, std::function<Runner()> makeRunner)
        : m_makeRunner(std::move(makeRunner))
    {
        try {
            for (int i = 0; i < threads; ++i) {
                m_threads.emplace_back([this] { work(); });
            }
        } catch (...) {
            stop();
            throw;
        }
    }
    ~OrderedPool() { stop(); }
    OrderedPool(const OrderedPool&) = delete;
    OrderedPool& operator=(const OrderedPool&) = delete;

    /// Queues a job; with no threads, runs it now.
    void submit(Job& job)
    {
        if (m_threads.empty()) {
            if (!m_inline) {
                m_inline = m_makeRunner();
            }
            run(m_inline, job);
            job.done = true;
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back(&job);
        }
        m_wake.notify_one();
    }

    /// Waits until the job ran; rethrows what it threw.
    void wait(Job& job)
    {
        if (!job.done.load(std::memory_order_acquire)) {
            std::unique_lock lock(m_mutex);
            m_finished.wait(lock, [&job] { return job.done.load(); });
        }
        if (job.error) {
            std::rethrow_exception(job.error);
        }
    }

private:
    static void run(const Runner& runner, Job& job)
    {
        try {
            runner(job);
        } catch (...) {
            job.error = std::current_exception();
        }
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_pending.clear();
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads) {
            t.join();
        }
        m_threads.clear();
    }

    void work()
    {
        Runner runner;
        for (;;) {
            Job* job = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
                if (m_stopping) {
                    return;
                }
                job = m_pending.front();
                m_pending.pop_front();
            }
            if (!runner) {
                try {
                    runner = m_makeRunner();
                } catch (...) {
                    job->error = std::current_exception();
                }
            }
            if (runner) {
                run(runner, *job);
            }
            {
                std::lock_guard lock(m_mutex);
                job->done.store(true, std::memory_order_release);
            }
            m_finished.notify_all();
        }
    }

    std::function<Runner()> m_makeRunner;
    Runner m_inline;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<Job*> m_pending;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

/// Blocks 0 to blocks - 1 run on threads workers (1 or fewer: on the caller's thread) and
/// handed to take on the caller's thread in their order. Two jobs a worker are in flight and
/// reused, so memory stays a few jobs whatever the number of blocks. Job has an int block, set
/// before it runs; makeRunner gives each thread its runner (its scratch space). What a runner
/// or take throws ends the work and comes out here.
template <class Job>
void runBlocksInOrder(int threads, int blocks,
    std::function<typename OrderedPool<Job>::Runner()> makeRunner,
    const std::function<void(Job&)>& take)
{
    const int workers = threads > 1 ? threads : 0;
    // The jobs outlive the pool that works on them.
    std::vector<std::unique_ptr<Job>> jobs(std::size_t(std::max(workers * 2, 1)));
    for (auto& job : jobs) {
        job = std::make_unique<Job>();
    }
    OrderedPool<Job> pool(workers, std::move(makeRunner));
    int submitted = 0;
    auto submitNext = [&] {
        if (submitted < blocks) {
            Job& job = *jobs[std::size_t(submitted) % jobs.size()];
            job.block = submitted++;
            job.done = false;
            pool.submit(job);
        }
    };
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        submitNext();
    }
    for (int b = 0; b < blocks; ++b) {
        Job& job = *jobs[std::size_t(b) % jobs.size()];
        pool.wait(job);
        take(job);
        submitNext();
    }
}

} // namespace pelorix
