#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::async {

// Worker threads for work that must leave the main thread (encoding, file reads).
// Results come back through FrameLoop::Post; nothing here touches scene state.
class ThreadPool {
public:
    static ThreadPool& Get();

    explicit ThreadPool(std::size_t threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void Submit(std::function<void()> work);

    // Runs `work` on a worker, then `done` on the main thread in the next frame's posted phase.
    void Run(std::function<void()> work, std::function<void()> done);

    // Blocks until every submitted job has finished and released what it captured (tests,
    // shutdown). Not a sleep: it joins work.
    void WaitIdle();

private:
    void Worker();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace platform::async
