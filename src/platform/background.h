#pragma once
// Work off the frame (decoding, parsing) on one thread of its own, started on first use, at a lower priority
// (nice 10): the frame gets its time first even on two cores, yet a machine busy with other work still gives it a
// share (an idle-only thread could wait there for ever, and the load with it). Many jobs never mean many
// threads. The browser build has no threads and never uses it.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define FIRELINE_BACKGROUND_THREADS 0
#else
#define FIRELINE_BACKGROUND_THREADS 1
#endif

#if FIRELINE_BACKGROUND_THREADS && defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform {

inline constexpr bool kBackgroundThreads = FIRELINE_BACKGROUND_THREADS;

class Background {
public:
    Background() = default;
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    // The job under way finishes; the ones not begun are dropped (their futures say so).
    ~Background() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

    template <class F>
    auto run(F work) {
        using R = decltype(work());
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(work));
        auto result = task->get_future();
        {
            std::lock_guard lock(mutex_);
            jobs_.emplace_back([task] { (*task)(); });
            if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
        }
        wake_.notify_one();
        return result;
    }

private:
    void loop() {
#if FIRELINE_BACKGROUND_THREADS && defined(__linux__)
        // On Linux a thread's nice value is its own (the thread id names it).
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace platform
