#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/draw_ratio.h"

namespace {

using platform::DrawRatio;

// A screen whose frame interval follows the drawn pixels, as software drawing does: `cost` seconds a frame at
// ratio 1, growing with the square of the ratio, never under a 60 Hz refresh.
struct Screen {
    const char* name;
    double device_ratio;
    double cost;        // seconds a frame at ratio 1
    double settles_at;  // the ratio after a minute
};

TEST(DrawRatio, SettlesWhereFramesKeepUp) {
    const std::vector<Screen> runs = {
        {"a fast phone keeps the cap", 3, 0.003, 2},
        {"a ratio-1 screen stays at 1", 1, 0.003, 1},
        {"slow drawing goes down to where it keeps up", 3, 0.0075, 1.5},
        {"very slow drawing stops at one pixel per CSS pixel", 3, 0.05, 1},
        {"a screen under one keeps its own ratio", 0.75, 0.05, 0.75},
    };
    for (const Screen& r : runs) {
        DrawRatio d(r.device_ratio);
        double now = 0;
        while (now < 60) {
            const double interval = std::max(1.0 / 60, r.cost * d.ratio() * d.ratio());
            d.frame(interval, now);
            now += interval;
        }
        EXPECT_DOUBLE_EQ(d.ratio(), r.settles_at) << r.name;
    }
}

// Frames that turn short again (a throttled phone cooling down) win the ratio back, but a ratio found too slow
// is tried again only after a while, so the picture does not pump.
TEST(DrawRatio, ClimbsBackWithoutPumping) {
    DrawRatio d(3);
    double now = 0;
    int changes = 0;
    auto run = [&](double seconds, const std::function<double(double)>& interval_at) {
        for (const double end = now + seconds; now < end;) {
            const double i = interval_at(d.ratio());
            changes += d.frame(i, now);
            now += i;
        }
    };
    run(10, [](double r) { return std::max(1.0 / 60, 0.006 * r * r); });  // 2 is too slow, 1.75 keeps up
    EXPECT_DOUBLE_EQ(d.ratio(), 1.75);
    const int settled = changes;
    run(10, [](double r) { return std::max(1.0 / 60, 0.006 * r * r); });
    EXPECT_EQ(changes, settled) << "no trying 2 again at once";
    run(30, [](double) { return 1.0 / 60; });  // drawing got cheap
    EXPECT_DOUBLE_EQ(d.ratio(), 2);
}

TEST(DrawRatio, IgnoresNonsenseIntervals) {
    DrawRatio d(2);
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(d.frame(i % 2 ? -1.0 : 5.0, i));
    EXPECT_DOUBLE_EQ(d.ratio(), 2);
    DrawRatio odd(-3);
    EXPECT_DOUBLE_EQ(odd.ratio(), 1);
}

}  // namespace
