// The machine-gun trigger: dry clicks, fire modes, the finger-down blocks, the last round, the see-through
// magazine, barrel smoke and recoil, on a small gun built from fixture templates.

#include <gtest/gtest.h>

#include "../fixtures/weapons/mech1/stage.h"
#include "platform/anim/animation.h"
#include "platform/ui/graphic.h"
#include "scene/main_init.h"
#include "weapons/mg/kalasLock.h"
#include "weapons/mg/mg_clip_script.h"
#include "weapons/mg/mg_gizmo.h"
#include "weapons/mg/mg_mguntrigger.h"
#include "weapons/mg/mg_swipeHoriz.h"
#include "weapons/shared/mg_bulletsNo.h"
#include "weapons/shared/reload_script.h"
#include "weapons/touch/_drag.h"

namespace {

using namespace platform;
using namespace fireline;

// Drives the machine-gun trigger through presses held for a number of frames, or through direct
// calls to Pucaj where press and fire rate should play no part. GunStage builds the gun, and
// ready() then writes the static fields of the counter, the magazine, the cocking part and the
// selectors, which together decide whether a shot is allowed. The results are read back as counted
// sounds, rounds left, playing animations and particle effects. ready() has to follow the
// construction, because the counter empties itself when the gun starts.
enum class Mode { automatic, semi, safe, none };

struct GunStage : mech1::Stage {
    mg_mguntrigger* trigger = nullptr;

    // With lock_free the gun is switched off and on again around the assignment, because the
    // trigger acts on lockFree at the moment it becomes active.
    explicit GunStage(const std::string& tmpl = "mgun", bool lock_free = false) {
        GameObject* g = weapon(tmpl);
        trigger = g->child("trigger_pivot/trigger")->get<mg_mguntrigger>();
        if (lock_free) {
            // Set as a template would: before the trigger becomes active.
            g->set_active(false);
            trigger->lockFree = true;
            g->set_active(true);
        }
        frames();  // starts: the counter empties itself
    }
    // A cocked gun with a magazine in and a swipe selector on the given mode (a swipe selector keeps the
    // three-position selector's safe set).
    void ready(int bullets, Mode mode = Mode::automatic) {
        mg_bulletsNo::Bullets = bullets;
        mg_gizmo::OnceReloaded = true;
        mg_clip_script::clip = true;
        kalasLock::locked = true;
        kalasLock::semi = mode == Mode::semi;
        kalasLock::auto_ = false;
        mg_swipeHoriz::locked = mode == Mode::safe;
        mg_swipeHoriz::auto_ = mode == Mode::automatic;
    }
    // Passing a mark counts only the sounds after it; the default 0 counts from the beginning.
    int shots(std::size_t since = 0) const { return count(mech1::kShot, since); }
    int clicks(std::size_t since = 0) const { return count(mech1::kClick, since); }
    Animation* trigger_anim() { return trigger->object().get<Animation>(); }
};

// The clicks add up, one for each failed condition. An uncocked gun gives 2, its own click plus
// the one for kalasLock's safe, and with all five conditions failing there are 5. The trigger is
// pulled back and the press registered in every case, whether or not a shot follows.
TEST(MgunTrigger, FirstTickOfAPressClicksOnceForEachMissingCondition) {
    struct Case {
        const char* what;
        bool cocked, magazine;
        int bullets;
        bool swipe_safe, kalas_safe;
        int clicks;
    };
    const Case cases[] = {
        {"ready on a swipe selector: the other selector's safe clicks", true, true, 30, false, true, 1},
        {"ready with both safes clear", true, true, 30, false, false, 0},
        {"not cocked", false, true, 30, false, true, 2},
        {"magazine out, round chambered", true, false, 1, false, true, 2},
        {"empty", true, true, 0, false, true, 2},
        {"everything missing", false, false, 0, true, true, 5},
    };
    for (const Case& c : cases) {
        GunStage s;
        s.ready(c.bullets);
        mg_gizmo::OnceReloaded = c.cocked;
        mg_clip_script::clip = c.magazine;
        mg_swipeHoriz::locked = c.swipe_safe;
        kalasLock::locked = c.kalas_safe;
        // Marked after the setup, so only sounds from the press are counted.
        const std::uint64_t m = s.mark();
        s.hold(1);
        EXPECT_EQ(s.clicks(m), c.clicks) << c.what;
        EXPECT_TRUE(mg_mguntrigger::pressed) << c.what;
        EXPECT_TRUE(s.trigger_anim()->is_playing("trigger_back")) << c.what;
        // Later ticks of the same press are silent.
        const std::size_t later = s.mark();
        s.hold(30);
        EXPECT_EQ(s.clicks(later), 0) << c.what;
    }
}

// At 60 frames a second 0.12 s is 7.2 frames, so shots fall 8 frames apart: on frames 1, 9, 17 and
// so on up to 57, which makes 8 in 60 frames and leaves 22 of 30 rounds.
TEST(MgunTrigger, FireModeDecidesHowManyShotsAHeldPressGives) {
    struct Case {
        const char* what;
        Mode mode;
        bool lock_free;
        int shots;  // over one second held, 0.12 s rounding up to 8 frames
    };
    const Case cases[] = {
        {"automatic", Mode::automatic, false, 8},
        {"single shot", Mode::semi, false, 1},
        {"safe", Mode::safe, false, 0},
        {"no mode set", Mode::none, false, 0},
        {"no selector at all", Mode::none, true, 8},
    };
    for (const Case& c : cases) {
        GunStage s("mgun", c.lock_free);
        s.ready(30, c.mode);
        // ready() has just set kalasLock's safe again, after the activation that cleared it, so
        // both safes are cleared by hand.
        if (c.lock_free) mg_swipeHoriz::locked = kalasLock::locked = false;
        s.hold(60);
        EXPECT_EQ(s.shots(), c.shots) << c.what;
        EXPECT_EQ(mg_bulletsNo::Bullets, 30 - c.shots) << c.what;
        s.release();
        EXPECT_FALSE(mg_mguntrigger::pressed) << c.what;
        EXPECT_TRUE(s.trigger_anim()->is_playing("trigger_idle")) << c.what;
    }
}

// The flags are raised before the gun exists and no frame is run, so it is the activation itself
// that has to clear them.
TEST(MgunTrigger, LockFreeTriggerClearsTheSelectorSafesWhenItBecomesActive) {
    mech1::Stage s;
    mg_swipeHoriz::locked = kalasLock::locked = kalasLock::semi = true;
    GameObject* g = s.weapon("mgun");
    g->set_active(false);
    g->child("trigger_pivot/trigger")->get<mg_mguntrigger>()->lockFree = true;
    g->set_active(true);
    EXPECT_FALSE(mg_swipeHoriz::locked);
    EXPECT_FALSE(kalasLock::locked);
    EXPECT_FALSE(kalasLock::semi);
}

// The first press is held for 40 frames, far longer than the 8 between shots, so the fire rate
// cannot be what blocks it. Only a release frees the latch, and the counts run on: 1 after the
// second press, 2 after the third.
TEST(MgunTrigger, SingleShotLatchHoldsForThePressEvenWhenTheShotWasRefused) {
    GunStage s;
    s.ready(30, Mode::semi);
    mg_gizmo::OnceReloaded = false;
    s.hold(10);
    mg_gizmo::OnceReloaded = true;  // cocked mid-press: the refused request is not retried
    s.hold(30);
    EXPECT_EQ(s.shots(), 0);
    s.release();
    s.hold(1);
    EXPECT_EQ(s.shots(), 1);
    s.hold(30);
    s.release();
    s.hold(1);
    EXPECT_EQ(s.shots(), 2);
}

TEST(MgunTrigger, NewPressWithinTheFireRateWaitsForItWithoutPullBackOrClick) {
    GunStage s;
    s.ready(30);
    // Half a second is 30 frames, long enough for a release and a new press to fall inside the
    // wait.
    s.trigger->fireRate = 0.5f;
    s.hold(1);
    ASSERT_EQ(s.shots(), 1);
    s.release();
    const std::size_t m = s.mark();
    s.hold(1);
    // While the wait lasts the new press is not registered at all. That is why its first-tick
    // click comes later, together with the shot.
    EXPECT_FALSE(mg_mguntrigger::pressed);
    EXPECT_EQ(s.clicks(m), 0);
    s.hold(40);  // 0.5 s after the shot the press is registered and fires
    EXPECT_TRUE(mg_mguntrigger::pressed);
    EXPECT_EQ(s.shots(), 2);
    EXPECT_EQ(s.clicks(m), 1);  // the swipe selector's partner safe
}

TEST(MgunTrigger, FingerOnAnotherPartStopsTheFireUntilLifted) {
    // One static flag from each of six classes. Each is raised alone on a fresh gun, so every one
    // must block the fire by itself.
    bool* flags[] = {&mg_gizmo::prstDole,  &reload_script::prstDole, &mg_clip_script::prstDole,
                     &kalasLock::prstDole, &_drag::prstDole,         &mg_swipeHoriz::prstDole};
    for (bool* flag : flags) {
        GunStage s;
        s.ready(30);
        s.hold(1);
        ASSERT_EQ(s.shots(), 1);
        *flag = true;
        // Without the flag, another 60 frames would bring several more shots. Once it is cleared
        // the very next frame fires, with no new press needed.
        s.hold(60);
        EXPECT_EQ(s.shots(), 1);
        *flag = false;
        s.hold(1);
        EXPECT_EQ(s.shots(), 2);
    }
}

// Unlimited ammunition keeps a count of 30 at 30 but does not save a last round: a count of 1
// still drops to 0 and uncocks the gun. Recoil, shell and falling sound must come with that shot
// as with any other.
TEST(MgunTrigger, LastRoundIsACompleteShotThatUncocksAndEmpties) {
    struct Case {
        const char* what;
        int bullets;
        bool unlimited;
        int left;
        bool cocked;
    };
    const Case cases[] = {
        {"last round", 1, false, 0, false},
        {"last round with unlimited ammunition", 1, true, 0, false},
        {"full magazine with unlimited ammunition", 30, true, 30, true},
        {"two left", 2, false, 1, true},
    };
    for (const Case& c : cases) {
        GunStage s;
        s.ready(c.bullets);
        // Written for each case, false included, so the setting cannot carry over from the case
        // before.
        main_init::_unlimitAmmo = c.unlimited;
        // Read before the shot, because the check below looks for exactly one more shell.
        const std::uint64_t shells = s.emitted("Caure");
        s.hold(1);
        s.release();
        EXPECT_EQ(s.shots(), 1) << c.what;
        EXPECT_EQ(mg_bulletsNo::Bullets, c.left) << c.what;
        EXPECT_EQ(mg_gizmo::OnceReloaded, c.cocked) << c.what;
        EXPECT_TRUE(s.find("MasterParent")->get<Animation>()->is_playing("recoil")) << c.what;
        s.seconds(0.1);
        EXPECT_EQ(s.emitted("Caure"), shells + 1) << c.what;
        s.seconds(1);
        EXPECT_EQ(s.count(mech1::kShellsFall), 1) << c.what;
        s.frames();
        EXPECT_EQ(s.find("txt_bullets_num")->get<Text>()->text, std::to_string(c.left) + "/30") << c.what;
    }
}

// 100 shots are more than three magazines of 30, well past the two that make the barrel smoke in
// the test below. Because the count never falls, no last round comes and the smoke stays off.
TEST(MgunTrigger, UnlimitedAmmunitionNeverEmptiesOrSmokes) {
    GunStage s;
    s.ready(30);
    main_init::_unlimitAmmo = true;
    for (int i = 0; i < 100; ++i) s.trigger->Pucaj();
    EXPECT_EQ(mg_bulletsNo::Bullets, 30);
    EXPECT_FALSE(s.playing(s.trigger->object().parent()->child("smoke")));
}

TEST(MgunTrigger, SeeThroughMagazineHidesItsCartridgesAtFourThreeAndTwo) {
    GunStage s("transp");
    s.ready(5);
    const char* names[] = {"MetakT1", "MetakT2", "MetakT3", "MetakT4"};
    struct Step {
        int before;
        bool visible[4];
    };
    // The count before the shot decides what disappears: nothing at 5, the fourth cartridge at 4,
    // the third at 3, and the remaining two together at 2. Hidden ones stay hidden, so the steps
    // must run in this order on one gun.
    const Step steps[] = {{5, {true, true, true, true}},
                          {4, {true, true, true, false}},
                          {3, {true, true, false, false}},
                          {2, {false, false, false, false}}};
    for (const Step& st : steps) {
        ASSERT_EQ(mg_bulletsNo::Bullets, st.before);
        s.trigger->Pucaj();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(s.shown(names[i]), st.visible[i]) << names[i] << " after " << st.before;
    }
    // The last round with the magazine out shows the four again; with it in they stay hidden.
    mg_clip_script::clip = true;
    s.trigger->Pucaj();
    EXPECT_FALSE(s.shown("MetakT1"));
    s.ready(1);
    // This has to come after ready(), which puts the magazine back in.
    mg_clip_script::clip = false;
    s.trigger->Pucaj();
    for (const char* n : names) EXPECT_TRUE(s.shown(n)) << n;
}

// Fired rounds add up across magazines, but the total is only judged at a last round. 30 is too
// few and 60 smokes, after which counting starts afresh, so the third magazine does not smoke and
// the fourth does. In the second case 30 + 29 is 59, one short, so the smoke waits for the third
// magazine's last round.
TEST(MgunTrigger, BarrelSmokesAtTheLastRoundOnceTwoCapacitiesWereFired) {
    struct Case {
        const char* what;
        std::vector<int> magazines;  // rounds fired to empty, one entry per magazine
        std::vector<bool> smoke;     // at the last round of each
    };
    const Case cases[] = {
        {"two full magazines", {30, 30, 30, 30}, {false, true, false, true}},
        {"magazine changed with one round left", {30, 29, 30}, {false, false, true}},
    };
    for (const Case& c : cases) {
        GunStage s;
        GameObject* smoke = s.trigger->object().parent()->child("smoke");
        for (std::size_t i = 0; i < c.magazines.size(); ++i) {
            s.ready(c.magazines[i]);
            // Stops smoke left by the previous magazine, which would otherwise pass for new smoke.
            smoke->get<ParticleSystem>()->stop();
            for (int k = 0; k < c.magazines[i]; ++k) s.trigger->Pucaj();
            EXPECT_EQ(s.playing(smoke), c.smoke[i]) << c.what << " magazine " << i;
        }
    }
}

TEST(MgunTrigger, RecoilClipAndPitchFollowTheWeaponFlags) {
    struct Case {
        // A pointer to the flag's member lets one loop set a different flag for each case; null
        // stands for a gun with no flag set.
        bool mg_mguntrigger::*flag;
        const char* clip;
        float pitch;
    };
    const Case cases[] = {
        {&mg_mguntrigger::m60, "m60recoil", 1},
        {&mg_mguntrigger::MG4, "mg4recoil", 1},
        {&mg_mguntrigger::MG7, "mg7recoil", 1},
        {&mg_mguntrigger::MG10, "mg10recoil", 1.3f},
        {&mg_mguntrigger::MG11, "mg11recoil", 1.3f},
        {&mg_mguntrigger::MG12, "mg12recoil", 1.3f},
        {nullptr, "recoil", 1},
    };
    for (const Case& c : cases) {
        GunStage s;
        s.ready(30);
        if (c.flag) s.trigger->*c.flag = true;
        // The first flag in table order decides: a later one changes neither clip nor pitch.
        if (c.flag && c.flag != &mg_mguntrigger::MG12) s.trigger->MG12 = true;
        s.hold(1);
        EXPECT_TRUE(s.find("MasterParent")->get<Animation>()->is_playing(c.clip)) << c.clip;
        // The pitch is never set back: the next report plays at it too.
        s.release();
        // 0.2 s is longer than the 0.12 s between shots, so the next press is not held back by the
        // fire rate.
        s.seconds(0.2);
        const std::size_t m = s.mark();
        s.hold(1);
        const auto starts = s.sounds_since(m);
        // Fatal when nothing was played, because the next line reads the first entry.
        ASSERT_FALSE(starts.empty()) << c.clip;
        EXPECT_FLOAT_EQ(starts[0].pitch, c.pitch) << c.clip;
    }
}

}  // namespace
