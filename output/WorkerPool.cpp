/*
 * Runs one task at a time on a fixed set of threads. start() stores the task and raises the round
 * number, which wakes the threads in serve(); each runs the task and lowers m_busy, and the last
 * one wakes wait().
 */
#include "WorkerPool.h"

#include <system_error>

WorkerPool::WorkerPool(std::size_t threads) {
    try {
        for (std::size_t worker = 1; worker <= threads; ++worker)
            m_threads.emplace_back([this, worker] { serve(worker); });
    } catch (const std::system_error&) {
        // No (more) threads to be had: those that started do the work.
    }
}

WorkerPool::~WorkerPool() {
    wait();
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void WorkerPool::start(std::function<void(std::size_t worker)> task) {
    {
        const std::lock_guard lock(m_mutex);
        m_task = std::move(task);
        m_busy = m_threads.size();
        ++m_round;
    }
    m_wake.notify_all();
}

void WorkerPool::wait() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_busy == 0; });
}

void WorkerPool::run(const std::function<void(std::size_t worker)>& task) {
    start(task);
    task(0);
    wait();
}

void WorkerPool::serve(std::size_t worker) {
    std::uint64_t done = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_ending || m_round != done; });
            // The round is looked at before the end, so a task already started is still run.
            if (m_round == done)
                return; // ending
            done = m_round;
        }
        // Read without the lock: m_task must not change until m_busy is 0, hence wait() before the
        // next start().
        m_task(worker);
        bool last = false;
        {
            const std::lock_guard lock(m_mutex);
            last = --m_busy == 0;
        }
        if (last)
            m_idle.notify_all();
    }
}
