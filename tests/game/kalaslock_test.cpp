// The three-position selector: safe, automatic, single along the swipe, and what the last weapon left behind.

#include <gtest/gtest.h>

#include "../fixtures/weapons/mech2/stage.h"
#include "platform/anim/animator.h"
#include "weapons/mg/kalasLock.h"
#include "weapons/mg/mg_swipeHoriz.h"

namespace {

using namespace platform;
using fireline::kalasLock;

// swipe_by() reports these two clips as "on" and "off". Another clip becomes "?", which matches
// none of the expected strings.
const std::string kOn = "weapons/belt/selector";
const std::string kOff = "weapons/belt/dry_click";

struct KalasStage : mech2::Stage {
    explicit KalasStage(bool lock_free = false) {
        GameObject* g = weapon("kalas");
        // Set before frames() so that the component already has its lockFree when its first frame
        // runs.
        g->child("selector")->get<kalasLock>()->lockFree = lock_free;
        frames();
    }
    std::string swipe_by(Vec2 d) {
        // Marked before the swipe, so only sounds from this swipe count. They are joined in order:
        // silence gives "", two clicks would give "onon".
        const std::size_t m = mark();
        const Vec2 from = screen({-4, 0});
        swipe(from, from + d);
        std::string out;
        for (const auto& st : sounds_since(m)) out += (st.clip == kOn ? "on" : st.clip == kOff ? "off" : "?");
        return out;
    }
    char position() {
        // The flags add up as 0 or 1 each, so none set, or two at once, gives '?' instead of
        // hiding behind the flag tested first.
        const int n = kalasLock::locked + kalasLock::semi + kalasLock::auto_;
        if (n != 1) return '?';
        return kalasLock::locked ? 'L' : kalasLock::auto_ ? 'A' : 'S';
    }
};

constexpr Vec2 kDown{0, -120}, kUp{0, 120};

struct Move {
    Vec2 d;
    char after;
    const char* sound;
    const char* state;  // Kocnica state entered, "" for none
};

// One stage runs through the whole table, so each row starts where the last one ended: L, then L,
// A, S, S, A, L. A row moved or removed changes what the later ones must expect.
TEST(KalasLock, PositionsLieSafeAutomaticSingle) {
    const Move moves[] = {
        {kUp, 'L', "off", ""},  // past the safe end
        {kDown, 'A', "on", "locked_auto"},
        {kDown, 'S', "on", "auto_semi"},
        {kDown, 'S', "off", "auto_semi"},  // past the single end
        {kUp, 'A', "on", "semi_auto"},
        {kUp, 'L', "on", "auto_locked"},
    };
    KalasStage s;
    ASSERT_EQ(s.position(), 'L');
    EXPECT_TRUE(fireline::mg_swipeHoriz::locked);
    auto* kocnica = s.find("Kocnica")->get<Animator>();
    int i = 0;
    for (const Move& m : moves) {
        EXPECT_EQ(s.swipe_by(m.d), m.sound) << "move " << i;
        EXPECT_EQ(s.position(), m.after) << "move " << i;
        // The first row has no state to check. The fourth names auto_semi again because the
        // refused swipe leaves the state of the third in place.
        if (*m.state) {
            EXPECT_EQ(kocnica->state_name(), m.state) << "move " << i;
            EXPECT_FLOAT_EQ(kocnica->speed, 0.7f);
        }
        EXPECT_FALSE(kalasLock::down);
        EXPECT_FALSE(kalasLock::prstDole);
        ++i;
    }
    EXPECT_TRUE(s.logged("locked_auto"));
    EXPECT_TRUE(s.logged("up swipe"));
    EXPECT_TRUE(s.logged("swipe down"));
    EXPECT_TRUE(s.logged("down = False"));
}

TEST(KalasLock, SidewaysSwipesAndTapsChangeNothing) {
    // {70, -120} goes further down than across and is still too slanted to count. Each swipe gets
    // its own stage because an ignored one leaves down set.
    for (Vec2 d : {Vec2{120, 0}, Vec2{70, -120}, Vec2{0, 0}}) {
        KalasStage s;
        EXPECT_EQ(s.swipe_by(d), "") << d.x << "," << d.y;
        EXPECT_EQ(s.position(), 'L');
        EXPECT_TRUE(kalasLock::down) << "left set until the next press";
    }
}

struct Leftover {
    const char* what;
    bool prev_locked, prev_semi, prev_auto;
    bool lock_free;
    bool locked, semi, auto_;
};

// Start comes up safe unless lockFree is set, and drops a leftover single. A leftover automatic
// survives beside safe, so the first row ends with two flags set.
TEST(KalasLock, StartKeepsAutomaticFromThePreviousWeapon) {
    const Leftover cases[] = {
        {"previous left automatic", false, false, true, false, true, false, true},
        {"previous left single", false, true, false, false, true, false, false},
        {"lockFree over single", false, true, false, true, false, false, true},
    };
    for (const Leftover& c : cases) {
        mech2::Stage s;
        kalasLock::locked = c.prev_locked;
        kalasLock::semi = c.prev_semi;
        kalasLock::auto_ = c.prev_auto;
        s.weapon("kalas")->child("selector")->get<kalasLock>()->lockFree = c.lock_free;
        s.frames();
        EXPECT_EQ(kalasLock::locked, c.locked) << c.what;
        EXPECT_EQ(kalasLock::semi, c.semi) << c.what;
        EXPECT_EQ(kalasLock::auto_, c.auto_) << c.what;
    }
}

TEST(KalasLock, SafeAndAutomaticBothSetActsAsSafe) {
    KalasStage s;
    kalasLock::auto_ = true;
    // Up is refused as at the safe end and leaves both flags alone. The swipe down then clears
    // safe, since position() gives 'A' only with one flag set.
    EXPECT_EQ(s.swipe_by(kUp), "off");
    EXPECT_TRUE(kalasLock::locked && kalasLock::auto_);
    EXPECT_EQ(s.swipe_by(kDown), "on");
    EXPECT_EQ(s.position(), 'A');
}

}  // namespace
