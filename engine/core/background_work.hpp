#pragma once
// A few worker threads for work that needs no engine state: encoding and
// writing a picture, decoding the next scene's images. Tasks must not touch
// the context (the log, the cache, GL); they hand their results back through
// what they were given, and the engine's thread picks them up.
//
// Where threads cannot be made (a browser build without them), post() runs
// the task at once, on the caller's thread: the same results, only not in the
// background. Destruction waits for every task posted.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class BackgroundWork {
public:
    // Threads are started on the first post: runs that never need them make none.
    explicit BackgroundWork(unsigned threads = defaultThreads());
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    void post(std::function<void()> task);
    // Blocks until every task posted so far has run.
    void drain();
    // One below the cores there are (the engine's own thread needs one), one at least, two at most.
    static unsigned defaultThreads();

private:
    void start();
    void run();

    unsigned wanted_;
    bool started_ = false;
    bool stopping_ = false;
    size_t busy_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
};

}  // namespace engine
