#include "engine/core/background_work.hpp"

#include <algorithm>
#include <system_error>

namespace engine {

BackgroundWork::BackgroundWork(unsigned threads) : wanted_(threads) {}

BackgroundWork::~BackgroundWork() {
    drain();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

unsigned BackgroundWork::defaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 2u);
}

void BackgroundWork::start() {
    started_ = true;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // Built without threads: making one would fail, and there an exception
    // does not come back. Tasks run where they are posted (and the wanted
    // count goes unread, which clang would call an error).
    (void)wanted_;
#else
    try {
        for (unsigned i = 0; i < wanted_; ++i) threads_.emplace_back([this] { run(); });
    } catch (const std::system_error&) {
        // Whatever could be made serves; with none, tasks run where posted.
    }
#endif
}

void BackgroundWork::post(std::function<void()> task) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!started_) start();
    if (threads_.empty()) {
        lock.unlock();
        task();
        return;
    }
    tasks_.push_back(std::move(task));
    lock.unlock();
    wake_.notify_one();
}

void BackgroundWork::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && busy_ == 0; });
}

void BackgroundWork::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;  // stopping, and nothing left
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        ++busy_;
        lock.unlock();
        task();
        lock.lock();
        --busy_;
        if (tasks_.empty() && busy_ == 0) idle_.notify_all();
    }
}

}  // namespace engine
