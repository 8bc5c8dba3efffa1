// Work handed off the frame: done on the world's worker, never on the frame's thread; a window's frame asks and
// goes on, a headless one waits at its first ask, so its sequence resumes in the same frame every run.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/off_frame.h"

namespace {

using namespace platform;

TEST(OffFrame, AWindowAsksAndGoesOnAHeadlessWorldWaitsAtItsFirstAsk) {
    for (const bool wait : {false, true}) {
        SCOPED_TRACE(wait ? "headless" : "window");
        WorldConfig c;
        c.wait_for_off_frame = wait;
        World w(c);
        std::atomic<bool> go{false};
        auto job = off_frame(w, [&go] {
            while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::this_thread::get_id();
        });
        if (wait) {
            std::thread opener([&go] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                go = true;
            });
            EXPECT_TRUE(job->done()) << "the first ask waits for the work";
            opener.join();
        } else {
            EXPECT_FALSE(job->done()) << "the frame does not wait";
            go = true;
            while (!job->done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_NE(job->take(), std::this_thread::get_id());
    }
}

}  // namespace
