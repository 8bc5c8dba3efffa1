// The range's paper trims its oldest holes in a long session, but never the holes a running drill is counting.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "scene/range_target.h"

namespace {

using fireline::range_target;

// Fills a paper to capacity and checks what make_room drops from holes and hole_frames, two
// parallel lists that must keep the same length. The drill's start is an index into holes, so it
// shifts down by the number of holes removed from the front; with no drill it stays npos.
TEST(RangePaper, TrimsTheOldestHolesButNeverADrills) {
    constexpr std::size_t full = range_target::kPaperHoles, trim = range_target::kTrimmedHoles,
                          none = range_target::npos;
    struct Case {
        const char* what;
        std::size_t drill_from;  // before the trim
        std::size_t left;        // holes after it
        std::size_t drill_after;
    } cases[] = {
        {"no drill: the oldest go", none, full - trim, none},
        {"a drill from late on: the oldest go, its index follows", full - 10, full - trim, full - 10 - trim},
        {"a drill from near the start: only the holes before it go", 300, full - 300, 0},
        {"a drill from the first hole: nothing goes", 0, full, 0},
    };
    for (const Case& c : cases) {
        range_target paper;
        for (std::size_t i = 0; i < full; ++i) {
            // x carries the hole's original index, so the front hole's x after the trim equals the
            // number of holes dropped.
            paper.holes.push_back({static_cast<float>(i), 0, 0, static_cast<double>(i)});
            paper.hole_frames.push_back(i);
        }
        paper.drill_from = c.drill_from;
        // A drill caps the trim at its own start: from 300 the first kept hole is 300, from 0 it
        // is 0.
        const auto first_kept = static_cast<float>(c.drill_from == none ? trim : std::min(trim, c.drill_from));
        paper.make_room();
        EXPECT_EQ(paper.holes.size(), c.left) << c.what;
        EXPECT_EQ(paper.hole_frames.size(), c.left) << c.what;
        EXPECT_EQ(paper.drill_from, c.drill_after) << c.what;
        EXPECT_EQ(paper.holes.front().x, first_kept) << c.what;
        // npos is no index, so the lookup runs only with a drill.
        if (c.drill_from != none) {
            EXPECT_EQ(paper.holes[paper.drill_from].x, static_cast<float>(c.drill_from)) << c.what;
        }
    }
}

TEST(RangePaper, RoomIsMadeOnlyWhenFull) {
    range_target paper;
    // One hole short of capacity, so nothing may go.
    paper.holes.resize(range_target::kPaperHoles - 1);
    paper.hole_frames.resize(range_target::kPaperHoles - 1);
    paper.make_room();
    EXPECT_EQ(paper.holes.size(), range_target::kPaperHoles - 1);
}

}  // namespace
