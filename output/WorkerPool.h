// A few threads kept for the length of one job (the pages of a batch, the pages of a PDF): each
// task given to the pool runs once on every thread at the same time. Plain C++, no Qt.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    // Starts up to `threads` threads: fewer, or none, when the system has no more to give.
    explicit WorkerPool(std::size_t threads);
    ~WorkerPool(); // waits for the task in hand, then ends the threads
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    std::size_t threads() const { return m_threads.size(); }

    // Has every thread call task(worker), worker 1 to threads(), and returns at once; the task must
    // stay valid until wait() returns. One task at a time: wait() before the next start().
    void start(std::function<void(std::size_t worker)> task);
    // Returns once every thread has returned from the task started.
    void wait();
    // start(task), task(0) on the calling thread, wait(): threads() + 1 workers at once.
    void run(const std::function<void(std::size_t worker)>& task);

private:
    void serve(std::size_t worker);

    std::mutex m_mutex;
    std::condition_variable m_wake; // a task or the end
    std::condition_variable m_idle; // every thread is done with the task
    std::function<void(std::size_t)> m_task;
    std::uint64_t m_round = 0; // tasks started
    std::size_t m_busy = 0;    // threads still in the task
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};
