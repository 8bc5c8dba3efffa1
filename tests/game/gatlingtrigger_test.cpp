// The belt-fed trigger: its own safe and click rules, the belt sprites, the belt dropping out at the last round
// and a fresh one 0.75 s later, the hot barrel, its advert check, and the twitching belt holder.

#include <gtest/gtest.h>

#include "../fixtures/weapons/mech1/stage.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "weapons/mg/kalasLock.h"
#include "weapons/mg/mg_clip_script.h"
#include "weapons/mg/mg_gatlingtrigger.h"
#include "weapons/mg/mg_gizmo.h"
#include "weapons/mg/mg_swipeHoriz.h"
#include "weapons/shared/mg_bulletsNo.h"
#include "weapons/shared/reload_script.h"

namespace {

using namespace platform;
using namespace fireline;

// The tests fire in two ways: hold() presses the trigger for a number of frames, so safes, handles
// and fire mode come into play, while trigger->Pucaj() fires a round without a press. The counter,
// selectors and handle flags are static, so they belong to no single stage and ready() has to set
// them once the weapon has started.
struct BeltStage : mech1::Stage {
    mg_gatlingtrigger* trigger = nullptr;

    explicit BeltStage(bool short_belt = false) {
        GameObject* g = weapon("belt");
        trigger = g->child("trigger_pivot/trigger")->get<mg_gatlingtrigger>();
        // Has to be set before the first frame, because the belt gets its full or short look when
        // the weapon starts.
        trigger->shortRed = short_belt;
        frames();  // starts: empty counter, full (or short) belt
    }
    // Belt in, cocked with the dragged handle, swipe selector on automatic.
    void ready(int bullets, int capacity = 100) {
        // The capacity is given to both the counter object and the static maximum. The hot barrel
        // and advert tests use 30 and expect their thresholds at 60 and 120.
        find("gui_bullets")->get<mg_bulletsNo>()->brojMetkova = capacity;
        mg_bulletsNo::max_bullets = capacity;
        mg_bulletsNo::Bullets = bullets;
        mg_gizmo::OnceReloaded = true;
        mg_clip_script::clip = true;
        mg_swipeHoriz::locked = false;
        mg_swipeHoriz::auto_ = true;
        // The three-position selector stays on safe here. That costs a click on a press but does
        // not stop the shot, so tests that expect no click have to clear it.
        kalasLock::locked = true;
        kalasLock::semi = kalasLock::auto_ = false;
    }
    // The argument is a mark taken earlier; 0 counts from the start of the stage.
    int shots(std::size_t since = 0) const { return count(mech1::kShot, since); }
    int clicks(std::size_t since = 0) const { return count(mech1::kClick, since); }
    // Returns the numbers in rising order, so a test can compare the result with a plain list.
    std::vector<int> hidden_rounds() {
        std::vector<int> out;
        for (int n = 1; n <= 50; ++n)
            if (!shown("MetakR" + std::to_string(n))) out.push_back(n);
        return out;
    }
};

// The clicks add up from two questions. One click comes if either safe is set, and still only one
// if both are; another comes if the dragged handle has not cocked the gun. With the three-position
// safe set and only the pressed handle used, that makes 2 clicks and still 1 shot.
TEST(GatlingTrigger, OnlyTheSwipeSafeStopsAShotAndEitherHandleCocks) {
    struct Case {
        const char* what;
        bool swipe_safe, kalas_safe, dragged, pressed;
        int clicks, shots;
    };
    const Case cases[] = {
        {"swipe selector off safe", false, true, true, false, 1, 1},
        {"swipe selector on safe", true, true, true, false, 1, 0},
        {"three-position selector only (it keeps the swipe safe set)", true, false, true, false, 1, 0},
        {"cocked with the pressed handle: fires, but clicks for the dragged one", false, true, false, true, 2, 1},
        {"not cocked at all", false, true, false, false, 2, 0},
        {"both safes clear", false, false, true, false, 0, 1},
    };
    for (const Case& c : cases) {
        BeltStage s;
        s.ready(100);
        // These lines come after ready(), which sets most of the same flags and would overwrite
        // them.
        mg_swipeHoriz::locked = c.swipe_safe;
        kalasLock::locked = c.kalas_safe;
        mg_gizmo::OnceReloaded = c.dragged;
        reload_script::OnceReloaded = c.pressed;
        // One frame is long enough for a single shot even on automatic, so the count says plainly
        // whether the gun fired.
        s.hold(1);
        EXPECT_EQ(s.clicks(), c.clicks) << c.what;
        EXPECT_EQ(s.shots(), c.shots) << c.what;
    }
}

// In the single shot case both the semi and the automatic flag are set, and 1 shot in place of 8
// shows that semi wins. With neither flag set, holding the trigger fires nothing.
TEST(GatlingTrigger, FireModeOfTheSelectorFlags) {
    struct Case {
        const char* what;
        bool semi, swipe_auto, kalas_auto;
        int shots;  // over one second held
    };
    const Case cases[] = {
        {"automatic on the swipe selector", false, true, false, 8},
        {"automatic on the three-position flags", false, false, true, 8},
        {"single shot", true, true, false, 1},
        {"no automatic flag", false, false, false, 0},
    };
    for (const Case& c : cases) {
        BeltStage s;
        s.ready(100);
        kalasLock::semi = c.semi;
        mg_swipeHoriz::auto_ = c.swipe_auto;
        kalasLock::auto_ = c.kalas_auto;
        // 60 frames are one second, in which automatic fire gets off 8 shots.
        s.hold(60);
        EXPECT_EQ(s.shots(), c.shots) << c.what;
        s.release();
        EXPECT_FALSE(mg_gatlingtrigger::pressed) << c.what;
    }
}

TEST(GatlingTrigger, BeltShowsItsLastFiftyRoundsGoingOneByOne) {
    BeltStage s;
    s.ready(100);
    // Fifty shots bring the count from 100 to 50, the point at which all fifty sprites still stand
    // for a round. From there sprite n goes when the count falls below n, so 49 hides number 50.
    for (int i = 0; i < 50; ++i) s.trigger->Pucaj();
    s.frames();
    EXPECT_TRUE(s.hidden_rounds().empty()) << "count 50";
    s.trigger->Pucaj();  // 50 -> 49
    EXPECT_TRUE(s.hidden_rounds().empty()) << "not before the next frame";
    s.frames();
    EXPECT_EQ(s.hidden_rounds(), std::vector<int>{50});
    // Stops at one round, because the last shot also drops the belt and is checked by itself. The
    // sprites follow the count once a frame, so each shot needs a frame after it.
    while (mg_bulletsNo::Bullets > 1) {
        s.trigger->Pucaj();
        s.frames();
    }
    std::vector<int> all_but_first;
    for (int n = 2; n <= 50; ++n) all_but_first.push_back(n);
    EXPECT_EQ(s.hidden_rounds(), all_but_first);
    s.trigger->Pucaj();  // the last round hides MetakR1 itself
    EXPECT_FALSE(s.shown("MetakR1"));
}

// A short belt leaves out sprites 14 to 23 and shows the other forty.
TEST(GatlingTrigger, ShortBeltNeverShowsItsMiddleRounds) {
    BeltStage s(true);
    std::vector<int> middle;
    for (int n = 14; n <= 23; ++n) middle.push_back(n);
    EXPECT_EQ(s.hidden_rounds(), middle);
    s.ready(1);
    // The only round is fired, which drops the belt. One second is longer than the 0.75 s wait, so
    // the second check sees the new belt and not the old one.
    s.trigger->Pucaj();
    s.seconds(1);  // the fresh belt is short too
    EXPECT_EQ(s.hidden_rounds(), middle);
}

TEST(GatlingTrigger, LastRoundDropsTheBeltAndAFreshOneShowsThreeQuartersOfASecondLater) {
    struct Case {
        bool noReload;
        bool cocked_after;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        BeltStage s;
        s.trigger->noReload = c.noReload;
        s.ready(1);
        // Set beforehand so that the test can see whether the last shot clears it: it does
        // normally, and does not with noReload.
        reload_script::OnceReloaded = true;
        s.trigger->Pucaj();
        EXPECT_EQ(s.shots(), 1);
        EXPECT_EQ(mg_bulletsNo::Bullets, 0);
        EXPECT_FALSE(mg_clip_script::clip);
        EXPECT_EQ(s.find("clip")->get<Animator>()->state_name(), "clip_down");
        EXPECT_EQ(reload_script::OnceReloaded, c.cocked_after) << "noReload " << c.noReload;
        EXPECT_FALSE(s.shown("MetakR1"));
        // 0.7 s and then 0.1 s more put one check on each side of the 0.75 s wait.
        s.seconds(0.7);
        EXPECT_FALSE(s.shown("MetakR1"));
        s.seconds(0.1);
        EXPECT_TRUE(s.hidden_rounds().empty()) << "a full belt although the count is 0";
        EXPECT_EQ(mg_bulletsNo::Bullets, 0);
    }
}

TEST(GatlingTrigger, RedDelayShowsTheBeltAfterItWasTakenOut) {
    BeltStage s;
    s.trigger->redenikOff();
    // Sent by name as a message, so renaming the method breaks this path without a compile error.
    // The belt comes back after the same wait as after a last round.
    s.find("trigger")->send("RedDelay");
    s.seconds(0.7);
    EXPECT_EQ(s.hidden_rounds().size(), 50u);
    s.seconds(0.1);
    EXPECT_TRUE(s.hidden_rounds().empty());
}

// With a capacity of 30 the barrel is hot at 60 shots: 59 before and this one reach it, 58 and
// this one make 59 and do not.
TEST(GatlingTrigger, HotBarrelAfterTwoCapacitiesSmokesAtOnceAndSoundsASecondLater) {
    struct Case {
        int fired_before;  // since the last hot-barrel sound, capacity 30
        bool hot;
    };
    for (const Case c : {Case{59, true}, Case{58, false}}) {
        BeltStage s;
        s.ready(1, 30);
        s.trigger->bulFired = c.fired_before;
        s.trigger->Pucaj();
        // No frame runs between the shot and this check, so the smoke has to be started by the
        // shot itself. The sound is due after one second and is checked at 0.95 and 1.05.
        EXPECT_EQ(s.playing(s.trigger->object().parent()->child("smoke")), c.hot) << c.fired_before;
        s.seconds(0.95);
        EXPECT_EQ(s.count(mech1::kHotBarrel), 0);
        s.seconds(0.1);
        EXPECT_EQ(s.count(mech1::kHotBarrel), c.hot ? 1 : 0) << c.fired_before;
        // A hot barrel starts the count again from 0; otherwise the shot is simply added.
        EXPECT_EQ(s.trigger->bulFired, c.hot ? 0 : c.fired_before + 1) << c.fired_before;
    }
}

// P counts shots and is compared with four capacities, here 4 x 30 = 120. 119 and this shot reach
// it, 118 and this shot do not. The advert comes between 0.7 and 0.8 s after the last round, and
// only then is P back at 0.
TEST(GatlingTrigger, EmptyBeltShowsAnAdvertAfterFourCapacitiesOfShots) {
    struct Case {
        int P_before;  // capacity 30: the threshold is 120
        bool advert;
    };
    for (const Case c : {Case{119, true}, Case{118, false}}) {
        BeltStage s;
        s.ready(1, 30);
        mg_gatlingtrigger::P = c.P_before;
        s.trigger->Pucaj();
        s.seconds(0.7);
        EXPECT_EQ(s.host_calls("ShowInterstitial_NoAdmob"), 0);
        s.seconds(0.1);
        EXPECT_EQ(s.host_calls("ShowInterstitial_NoAdmob"), c.advert ? 1 : 0) << c.P_before;
        EXPECT_EQ(mg_gatlingtrigger::P, c.advert ? 0 : c.P_before + 1);
        EXPECT_EQ(s.logged("\t!!!Sarzer reklama_Home_NoAdmob Pozvana !!!"), c.advert);
        EXPECT_EQ(s.logged("GAtling P = 0"), c.advert);
    }
}

TEST(GatlingTrigger, EachShotTwitchesTheBeltHolderAndLinksFlyOut) {
    for (bool double_barrel : {false, true}) {
        BeltStage s;
        s.trigger->doubleBarrel = double_barrel;
        s.ready(100);
        GameObject* holder = s.find("clipGO");
        s.trigger->Pucaj();
        // The holder jumps within the shot itself and is back at x = 0 a tenth of a second later.
        EXPECT_FLOAT_EQ(holder->transform().local_position.x, -0.074f);
        EXPECT_FLOAT_EQ(holder->transform().local_position.y, 0.03f);
        s.seconds(0.1);
        EXPECT_FLOAT_EQ(holder->transform().local_position.x, 0);
        EXPECT_EQ(s.emitted("Links"), 1u);
        EXPECT_EQ(s.emitted("Caure"), 1u);
        // The pressed handle is told to move forward; this stage has no handle to receive it.
        EXPECT_EQ(s.logged("SendMessage rel_part_fwdS has no receiver!"), double_barrel);
    }
}

// Each flag is given as a pointer to member, so one loop can set a different one each time;
// nullptr stands for a gun with no flag, which gets the plain "recoil" clip.
TEST(GatlingTrigger, RecoilClipAndPitchFollowTheWeaponFlags) {
    struct Case {
        bool mg_gatlingtrigger::*flag;
        const char* clip;
        float pitch;
    };
    const Case cases[] = {
        {&mg_gatlingtrigger::MG9, "mg9recoil", 0.8f},
        {&mg_gatlingtrigger::MG3, "mg3recoil", 1},
        {&mg_gatlingtrigger::MG4, "mg4recoil", 1},
        {&mg_gatlingtrigger::MG5, "mg5recoil", 1},
        {&mg_gatlingtrigger::MG11, "mg11recoil", 1.3f},
        {&mg_gatlingtrigger::MG1, "mg1recoil", 1},
        {&mg_gatlingtrigger::MG2, "mg2recoil", 1.1f},
        {&mg_gatlingtrigger::MG8, "mg8recoil", 1},
        {nullptr, "recoil", 1},
    };
    for (const Case& c : cases) {
        BeltStage s;
        s.ready(100);
        // MG8 comes last in the order, so setting it next to each other flag shows that the
        // earlier one decides both clip and pitch.
        if (c.flag) s.trigger->*c.flag = true;
        // A flag later in the order changes nothing.
        if (c.flag && c.flag != &mg_gatlingtrigger::MG8) s.trigger->MG8 = true;
        s.trigger->Pucaj();
        s.frames();
        EXPECT_TRUE(s.find("MasterParent")->get<Animation>()->is_playing(c.clip)) << c.clip;
        // The mark is taken after the first shot, so starts[0] is the first sound of the second
        // one.
        const std::uint64_t m = s.mark();
        s.trigger->Pucaj();
        const auto starts = s.sounds_since(m);
        ASSERT_FALSE(starts.empty()) << c.clip;
        EXPECT_FLOAT_EQ(starts[0].pitch, c.pitch) << c.clip;
    }
}

}  // namespace
