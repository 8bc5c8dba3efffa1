// The swipe fire-mode selector (directions, mirror, the 0.2 s settle) and the weapon's tilt.

#include <gtest/gtest.h>

#include "../fixtures/weapons/mech2/stage.h"
#include "effects/mirror.h"
#include "weapons/mg/kalasLock.h"
#include "weapons/mg/mg_shakeRotate.h"
#include "weapons/mg/mg_swipeHoriz.h"

namespace {

using namespace platform;
using fireline::mg_swipeHoriz;

// The two clips the cases tell apart: the first plays when a swipe is accepted, the second when it
// is refused.
const std::string kOn = "weapons/belt/selector";
const std::string kOff = "weapons/belt/dry_click";

// Builds the swipe weapon with its selector set up for one case. The order matters: the mirror
// flag is written before the weapon exists because the selector reads it on activating, and
// lockFree and the vertical settings go in before frames() lets it start. The mode flags are
// static, so the tests read them from the class and not through sel.
struct SelectorStage : mech2::Stage {
    mg_swipeHoriz* sel = nullptr;
    SelectorStage(bool mirrored, bool vertical = false, bool lock_free = false) {
        fireline::mirror::mirorBool = mirrored;
        GameObject* g = weapon("swipe");
        sel = g->child("selector")->get<mg_swipeHoriz>();
        sel->lockFree = lock_free;
        if (vertical) {
            sel->vertical = true;
            sel->invert = false;
        }
        frames();
    }
    // A swipe of the given pixels starting on the selector; the sounds it made.
    std::vector<std::string> swipe_by(Vec2 d) {
        // Marking the sound list first keeps what earlier swipes played out of the result. The
        // offset is added after screen() has converted the start point, so it stays in pixels.
        const std::size_t m = mark();
        const Vec2 from = screen({-4, 0});
        swipe(from, from + d);
        std::vector<std::string> out;
        for (const auto& st : sounds_since(m)) out.push_back(st.clip);
        return out;
    }
};

struct DirCase {
    const char* what;
    bool mirrored, vertical;
    Vec2 d;
    bool to_auto;
    std::vector<std::string> sounds;
};

TEST(Swipe, DirectionsFromSafe) {
    // Positive y is up. The swipe {120, 70} lies about 30 degrees off the horizontal, which counts
    // as neither sideways nor upright: no sound and no change of mode.
    const DirCase cases[] = {
        {"unmirrored: left is automatic", false, false, {-120, 0}, true, {kOn}},
        {"unmirrored: right is refused", false, false, {120, 0}, false, {kOff}},
        {"mirrored: right is automatic", true, false, {120, 0}, true, {kOn}},
        {"mirrored: left is refused", true, false, {-120, 0}, false, {kOff}},
        {"unmirrored: down is automatic", false, false, {0, -120}, true, {kOn}},
        {"mirrored: up is automatic", true, false, {0, 120}, true, {kOn}},
        {"between the bands", true, false, {120, 70}, false, {}},
        {"a tap", false, false, {0, 0}, false, {}},
        {"vertical: up is automatic", false, true, {0, 120}, true, {kOn}},
        {"vertical: sideways does nothing", false, true, {-120, 0}, false, {}},
    };
    for (const DirCase& c : cases) {
        // A new stage for each case starts on safe again, as the asserts below confirm, so a case
        // that ended on automatic can't decide the next one.
        SelectorStage s(c.mirrored, c.vertical);
        ASSERT_TRUE(mg_swipeHoriz::locked);
        ASSERT_TRUE(mg_swipeHoriz::prstDole == false);
        EXPECT_EQ(s.swipe_by(c.d), c.sounds) << c.what;
        EXPECT_EQ(mg_swipeHoriz::auto_, c.to_auto) << c.what;
        EXPECT_EQ(mg_swipeHoriz::locked, !c.to_auto) << c.what;
        EXPECT_FALSE(mg_swipeHoriz::prstDole) << c.what;
    }
}

// Mirrored, so right goes to automatic and left goes back to safe. The left swipe is refused while
// the change is fresh and accepted after another 0.25 s, which is past the 0.2 s settle.
TEST(Swipe, ABackSwipeWithinTheSettleTimeIsRefused) {
    SelectorStage s(true);
    EXPECT_EQ(s.swipe_by({120, 0}), std::vector<std::string>{kOn});
    EXPECT_EQ(s.swipe_by({120, 0}), std::vector<std::string>{kOn}) << "the change plays again";
    EXPECT_EQ(s.swipe_by({-120, 0}), std::vector<std::string>{kOff});
    EXPECT_TRUE(mg_swipeHoriz::auto_);
    s.seconds(0.25);
    EXPECT_EQ(s.swipe_by({-120, 0}), std::vector<std::string>{kOn});
    EXPECT_TRUE(mg_swipeHoriz::locked);
    EXPECT_FALSE(mg_swipeHoriz::auto_);
}

TEST(Swipe, MirrorIsReadOnlyWhenTheSelectorActivates) {
    SelectorStage s(false);
    // The constructor has already run the frames in which the selector activated, so left still
    // means automatic, as in the unmirrored cases.
    fireline::mirror::mirorBool = true;
    EXPECT_EQ(s.swipe_by({-120, 0}), std::vector<std::string>{kOn});
    EXPECT_TRUE(mg_swipeHoriz::auto_);
}

TEST(Swipe, LockFreeStartsOnAutomaticButUnsettled) {
    SelectorStage s(true, false, true);
    EXPECT_FALSE(mg_swipeHoriz::locked);
    EXPECT_TRUE(mg_swipeHoriz::auto_);
    EXPECT_FALSE(fireline::kalasLock::locked);
    // Left leads to safe when mirrored, but straight after the start it is refused like a back
    // swipe within the settle time.
    EXPECT_EQ(s.swipe_by({-120, 0}), std::vector<std::string>{kOff});
    EXPECT_TRUE(mg_swipeHoriz::auto_);
}

TEST(Swipe, StartOverridesTheOtherSelectorsSafeFlags) {
    struct Case {
        bool lock_free;
        bool k_locked, k_semi, k_auto;  // kalasLock after the start, over leftovers of all three set
    };
    const Case cases[] = {{false, true, false, false}, {true, false, false, true}};
    for (const Case& c : cases) {
        mech2::Stage s;
        // Set after the stage is built and before frames() starts the selector. With all three
        // true beforehand, a flag expected to be false must have been cleared by the start.
        fireline::kalasLock::locked = fireline::kalasLock::semi = fireline::kalasLock::auto_ = true;
        s.weapon("swipe")->child("selector")->get<mg_swipeHoriz>()->lockFree = c.lock_free;
        s.frames();
        EXPECT_EQ(fireline::kalasLock::locked, c.k_locked) << c.lock_free;
        EXPECT_EQ(fireline::kalasLock::semi, c.k_semi) << c.lock_free;
        EXPECT_EQ(fireline::kalasLock::auto_, c.k_auto) << c.lock_free;
    }
}

// Each frame covers the share rotateFloat of what is left to rotate: from 0 toward 8 at 0.5 gives
// 4, then 4 + (8 - 4) * 0.5 = 6. With the _init object switched off the weapon stays at 0.
TEST(Shake, TiltsAShareOfTheWayEachFrame) {
    for (bool with_init : {true, false}) {
        mech2::Stage s;
        if (!with_init) s.find("_init")->set_active(false);
        GameObject* g = s.weapon("shake");
        fireline::mg_shakeRotate::rotate = 8;
        fireline::mg_shakeRotate::rotateFloat = 0.5f;
        s.frames();
        EXPECT_NEAR(g->local_euler().z, with_init ? 4 : 0, 1e-3);
        s.frames();
        EXPECT_NEAR(g->local_euler().z, with_init ? 6 : 0, 1e-3);
        // It does not come back by itself.
        fireline::mg_shakeRotate::rotateFloat = 0;
        // At a share of 0 the tilt holds at 6; at 0.5 the next frame would have reached 7.
        s.frames(5);
        EXPECT_NEAR(g->local_euler().z, with_init ? 6 : 0, 1e-3);
    }
}

}  // namespace
