#pragma once
// Work handed off the frame to the world's background worker, awaited by a sequence:
//
//   auto job = off_frame(w, [bytes] { return decode(bytes); });  // nothing of the world inside
//   if (!job->done()) co_await job;
//   Result r = job->take();
//
// A window's frames go on while the worker decodes. Headless runs (WorldConfig::wait_for_off_frame) wait where
// done() is first asked instead, so a run resumes in the same frame every time and stays repeatable; the work is
// still done on the worker. The browser build has no threads: the work runs at once.

#include <future>
#include <memory>
#include <utility>

#include "platform/background.h"
#include "platform/world.h"

namespace platform {

// The world's worker for off-frame jobs, started on first use.
struct OffFrameWorker {
    std::unique_ptr<Background> background = std::make_unique<Background>();
};

template <class R>
class OffFrameJob {
public:
    OffFrameJob(std::future<R> result, bool wait) : result_(std::move(result)), wait_(wait) {}
    bool done() const {
        if (wait_) result_.wait();
        return result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // Once, after done(); throws when the worker ended first (the world is going).
    R take() { return result_.get(); }

private:
    mutable std::future<R> result_;
    bool wait_;
};

template <class F>
auto off_frame(World& w, F work) {
    using R = decltype(work());
    if constexpr (kBackgroundThreads) {
        return std::make_shared<OffFrameJob<R>>(w.service<OffFrameWorker>().background->run(std::move(work)),
                                                w.config().wait_for_off_frame);
    } else {
        std::promise<R> now;
        now.set_value(work());
        return std::make_shared<OffFrameJob<R>>(now.get_future(), true);
    }
}

}  // namespace platform
