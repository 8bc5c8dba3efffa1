#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/step_clock.h"

namespace {

using platform::StepClock;

struct Screen {
    const char* name;
    std::vector<double> frames;  // the real length of each frame, cycled
    int frames_run;
    int steps;                  // steps over the whole run
    int most_in_a_frame;        // at most this many in one frame
    int fewest_in_a_frame = 0;  // at least this many (1: a 60 Hz screen steps every frame despite its jitter)
};

// Steps over a run of frames: the game's time follows the wall clock, whatever the screen does.
TEST(StepClock, GameTimeFollowsTheWallClock) {
    const double s60 = 1.0 / 60;
    const std::vector<Screen> screens = {
        {"60 Hz", {s60}, 600, 600, 1, 1},
        {"60 Hz with a millisecond of jitter", {s60 - 0.001, s60 + 0.001}, 600, 600, 1, 1},
        {"60 Hz with 3 ms of jitter", {s60 - 0.003, s60 + 0.003, s60}, 600, 600, 1, 1},
        {"120 Hz", {s60 / 2}, 1200, 600, 1},
        {"144 Hz", {1.0 / 144}, 1440, 600, 1},
        {"30 Hz", {2 * s60}, 300, 600, 2, 2},
        {"100 ms frames (a phone drawing at full pixels)", {0.1}, 100, 600, 6},
        {"uneven frames of 20 to 90 ms", {0.02, 0.09, 0.04, 0.05}, 200, 600, 6},
    };
    for (const Screen& sc : screens) {
        StepClock clock;
        int steps = 0, most = 0, fewest = 1 << 20;
        for (int i = 0; i < sc.frames_run; ++i) {
            const int n = clock.advance(sc.frames[static_cast<std::size_t>(i) % sc.frames.size()]);
            steps += n;
            most = std::max(most, n);
            fewest = std::min(fewest, n);
        }
        EXPECT_NEAR(steps, sc.steps, 1) << sc.name;
        EXPECT_LE(most, sc.most_in_a_frame) << sc.name;
        EXPECT_GE(fewest, sc.fewest_in_a_frame) << sc.name;
        EXPECT_EQ(clock.dropped(), 0) << sc.name;
    }
}

// A stall gives at most kMaxSteps and is then forgotten; nonsense lengths count as no time.
TEST(StepClock, AStallIsBoundedAndForgotten) {
    StepClock clock;
    EXPECT_EQ(clock.advance(3.0), StepClock::kMaxSteps);
    EXPECT_NEAR(clock.dropped(), 3.0 - StepClock::kMaxSteps * StepClock::kStep, 1e-9);
    EXPECT_EQ(clock.advance(StepClock::kStep), 1);  // the next frame is an ordinary one
    EXPECT_EQ(clock.advance(-1.0), 0);
    EXPECT_EQ(clock.advance(std::nan("")), 0);
    EXPECT_EQ(clock.advance(StepClock::kStep), 1);
}

TEST(StepClock, SaysWhenTheNextStepIsDue) {
    StepClock clock;
    EXPECT_EQ(clock.advance(0.004), 0);
    EXPECT_NEAR(clock.until_next(), StepClock::kStep * 0.75 - 0.004, 1e-9);
    EXPECT_EQ(clock.advance(clock.until_next()), 1);
    clock.reset();
    EXPECT_NEAR(clock.until_next(), StepClock::kStep * 0.75, 1e-9);
    // A front end that must step now (a desktop frame woke a little early) takes the step in advance.
    EXPECT_EQ(clock.advance(0.001, 1), 1);
    EXPECT_EQ(clock.advance(StepClock::kStep), 0);
    EXPECT_EQ(clock.advance(StepClock::kStep), 1);
}

}  // namespace
