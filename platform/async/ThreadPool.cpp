#include "platform/async/ThreadPool.h"

#include <algorithm>

#include "platform/engine/DrawList.h"
#include "platform/engine/FrameLoop.h"

namespace platform::async {
namespace {

// One worker per core beside the main thread, which draws its share of a tiled render too.
std::size_t DefaultThreads() {
    const std::size_t cores = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 2, 16);
}

// Tiled renders share these workers. The renderer sits below this module and cannot ask for them,
// so they are offered when this module is linked; the pool itself starts on the first band.
[[maybe_unused]] const bool kOfferedToRenderer = [] {
    engine::DrawList::SetWorkers([](std::function<void()> job) { ThreadPool::Get().Submit(std::move(job)); },
                                 static_cast<int>(DefaultThreads()));
    return true;
}();

}  // namespace

ThreadPool& ThreadPool::Get() {
    static ThreadPool pool(DefaultThreads());
    return pool;
}

ThreadPool::ThreadPool(std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Worker(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void ThreadPool::Submit(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void ThreadPool::Run(std::function<void()> work, std::function<void()> done) {
    Submit([work = std::move(work), done = std::move(done)]() mutable {
        engine::RunLogged(work, "Worker job");
        if (done) engine::FrameLoop::Get().Post(std::move(done));
    });
}

void ThreadPool::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && running_ == 0; });
}

void ThreadPool::Worker() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_ && jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++running_;
        }
        engine::RunLogged(job, "Worker job");
        job = nullptr;  // its captures go before the job counts as finished (WaitIdle)
        {
            std::lock_guard lock(mutex_);
            --running_;
            if (jobs_.empty() && running_ == 0) idle_.notify_all();
        }
    }
}

}  // namespace platform::async
