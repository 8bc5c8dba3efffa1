// The rotary gun: the spin switch and its run-down, the box, the barrel cluster and its turned barrels, and the
// trigger that fires only spun up, one cluster step per shot, silent while another part is held.

#include <gtest/gtest.h>

#include <cmath>

#include "../fixtures/weapons/rotary/stage.h"
#include "app/_initScript_globalVar.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "platform/res/resources.h"
#include "platform/ui/graphic.h"
#include "scene/main_init.h"
#include "weapons/rotary/cev.h"
#include "weapons/rotary/clip_script_vul.h"
#include "weapons/rotary/lock_script_vul.h"
#include "weapons/rotary/trigger_script_vul.h"
#include "weapons/rotary/vulcan_cyl.h"
#include "weapons/shared/bullets_vul.h"
#include "weapons/touch/_drag.h"

namespace {

using namespace platform;
using namespace fireline;

// Each stage builds a world of its own with one gun in it. The trigger and lock pointers are
// borrowed from that gun, so they dangle as soon as a test destroys it; look the parts up again on
// the new gun after that.
struct RotaryStage : rotary::Stage {
    GameObject* gun = nullptr;
    trigger_script_vul* trigger = nullptr;
    lock_script_vul* lock = nullptr;

    RotaryStage() {
        gun = weapon("rotary");
        trigger = gun->child("trigger_pivot/trigger")->get<trigger_script_vul>();
        lock = gun->child("lock")->get<lock_script_vul>();
        // Construction ends with one frame run. From here pozicija reads 1, while a plain
        // rotary::Stage without a gun leaves it at 0.
        frames();
    }
    void tap(const char* path) {
        // The press goes to the part's present place on the screen, so a tap lands on a part that
        // an animation has moved, provided nothing else lies in front of it.
        press(screen_of(gun->child(path)));
        release();
    }
    void tap_switch() { tap("lock"); }
    void tap_box() { tap("clip_full/box"); }
    // Box on and switched on, through the real parts.
    void ready() {
        // The switch comes last because the spin is timed from its press. When this returns the
        // gun may fire, but the cluster is still short of its first step, which needs about 0.42
        // s.
        tap_box();
        tap_switch();
    }
    // With the default 0 the count covers the whole life of the stage. Pass an earlier mark() to
    // leave out what the setup caused.
    int shots(std::size_t since = 0) const { return count(rotary::kShot, since); }
    int clicks(std::size_t since = 0) const { return count(rotary::kClick, since); }
    Animation* anim(const char* path) { return gun->child(path)->get<Animation>(); }
    bool clip_playing(const char* path, const char* clip) { return anim(path)->is_playing(clip); }
    // The cluster's turn about x, degrees in 0..360.
    float cluster_angle() {
        const Quat q = gun->child("Cylindar")->rotation();
        // For a turn about x alone, x and w are the sine and cosine of half the angle, so atan2
        // gives the half and doubling it gives the turn, possibly negative.
        float a = glm::degrees(2 * std::atan2(q.x, q.w));
        // fmod keeps the sign of its first argument, so 720 is added first: a turn of -30 becomes
        // 690 and then 330. An angle a hair below zero therefore reads as almost 360.
        a = std::fmod(a + 720, 360);
        return a;
    }
    std::string counter_text() { return find("txt_bullets_num")->get<Text>()->text; }
};

TEST(RotarySwitch, OnFreesTheTriggerAtOnceAndSpinsFromThreeTenthsOfASecond) {
    RotaryStage s;
    EXPECT_TRUE(lock_script_vul::lock_locked);
    EXPECT_EQ(vulcan_cyl::pozicija, 1);
    const std::size_t m = s.mark();
    // A press without its release, because prstDole is true only while the finger is down.
    s.press(s.screen_of(s.gun->child("lock")));
    EXPECT_TRUE(lock_script_vul::prstDole);
    EXPECT_FALSE(lock_script_vul::lock_locked);
    EXPECT_TRUE(lock_script_vul::lock_auto);
    EXPECT_TRUE(s.lock->paliBool);
    EXPECT_TRUE(s.clip_playing("lock", "locked_auto"));
    EXPECT_EQ(s.count(rotary::kSwitch, m), 1);
    s.release();
    EXPECT_FALSE(lock_script_vul::prstDole);
    // The tap came one frame ago; the first step waits 0.3 s and then 0.12 s.
    s.seconds(0.4);
    // With the release frame about 0.417 s have gone by, just short of the 0.42 s needed. The next
    // 0.05 s carries it over.
    EXPECT_EQ(vulcan_cyl::pozicija, 1);
    s.seconds(0.05);
    EXPECT_EQ(vulcan_cyl::pozicija, 2);
    // This is the share of the remaining turn covered per frame: 0.3 on a gun at rest, 0.2 while
    // it spins, 0.04 once the run-down begins.
    EXPECT_FLOAT_EQ(vulcan_cyl::rotateFloat, 0.2f);
    // 0.12 s rounded up to whole frames: a step every eight frames.
    s.frames(72);
    // Seventy-two frames hold nine steps of eight frames, so 2 becomes 11.
    EXPECT_EQ(vulcan_cyl::pozicija, 11);
}

TEST(RotarySwitch, OffRunsDownInFourSlowingStepsAndLandsOnSafe) {
    struct Case {
        const char* what;
        double spin_seconds;  // between the two taps
        // The first step falls on frame 26 after the press (18 for the wait, 8 for the first
        // interval), then 34, 42, 50 and 58. One second plus the release is frame 61, hence 5; 0.1
        // s ends at frame 7, hence 0.
        int steps_before_off;
    };
    const Case cases[] = {
        {"spun up for a second", 1.0, 5},
        {"off again inside 0.3 s: it never spins", 0.1, 0},
    };
    for (const Case& c : cases) {
        RotaryStage s;
        s.tap_switch();
        s.seconds(c.spin_seconds);
        const int before = vulcan_cyl::pozicija;
        EXPECT_EQ(before, 1 + c.steps_before_off) << c.what;
        const std::size_t m = s.mark();
        // Emptying the log here means the "0" and "1" lines looked for below come from the
        // switch-off and not from the spin before it.
        s.w->log().clear_memory();
        s.tap_switch();
        EXPECT_TRUE(lock_script_vul::lock_locked) << c.what;
        EXPECT_FALSE(lock_script_vul::lock_auto) << c.what;
        EXPECT_FALSE(s.lock->paliBool) << c.what;
        EXPECT_TRUE(s.clip_playing("lock", "auto_locked")) << c.what;
        EXPECT_FLOAT_EQ(vulcan_cyl::rotateFloat, 0.04f) << c.what;
        EXPECT_EQ(s.count(rotary::kRunDown, m), 1) << c.what;
        EXPECT_EQ(s.count(rotary::kSwitch, m), 1) << c.what;
        EXPECT_TRUE(s.logged("0")) << c.what;
        // Two seconds would hold some fifteen more steps of a spin that had not been stopped, so
        // the exact four below also proves that the spin ended with the tap.
        s.seconds(2);
        EXPECT_EQ(vulcan_cyl::pozicija, before + 4) << c.what;
        int ones = 0;
        // The comparison adds 1 for a line that is exactly "1", one such line per run-down step.
        for (const auto& l : s.w->log().lines()) ones += l.text == "1";
        EXPECT_EQ(ones, 4) << c.what;
        EXPECT_TRUE(lock_script_vul::lock_locked) << c.what;
    }
}

TEST(RotarySwitch, RunDownStepsComeATenthApart) {
    RotaryStage s;
    s.tap_switch();
    // Switching off this soon, well inside the 0.3 s wait, keeps spin steps out of the count, so
    // whatever moves pozicija from here is the run-down.
    s.tap_switch();
    // The first step comes with the press, then one every 0.105 s: seven frames. The release took one.
    const int at_press = vulcan_cyl::pozicija;
    // The release and these five make six frames since the press. A wait of 0.105 s is 6.3 frames
    // and so ends on the seventh.
    s.frames(5);
    EXPECT_EQ(vulcan_cyl::pozicija, at_press);
    s.frames();
    EXPECT_EQ(vulcan_cyl::pozicija, at_press + 1);
    s.frames(7);
    EXPECT_EQ(vulcan_cyl::pozicija, at_press + 2);
    s.frames(7);
    EXPECT_EQ(vulcan_cyl::pozicija, at_press + 3);
    s.seconds(1);
    // at_press already contains the step made by the press itself, so three more make the four.
    EXPECT_EQ(vulcan_cyl::pozicija, at_press + 3) << "four steps in all";
}

TEST(RotarySwitch, ANewGunStartsOffAndOnSafeButKeepsTheAutomaticFlag) {
    RotaryStage s;
    s.tap_switch();
    // The gun goes while switched on, with no tap to put the flags back. They are class-wide and
    // outlive it, which is what the next gun has to cope with.
    s.gun->set_active(false);
    s.w->destroy(s.gun);
    s.frames();
    // An assertion that stops the test, since the checks below show nothing unless the old gun
    // really left the flag set.
    ASSERT_TRUE(lock_script_vul::lock_auto);
    GameObject* next = s.weapon("rotary");
    s.frames();
    EXPECT_TRUE(lock_script_vul::lock_locked);
    EXPECT_TRUE(lock_script_vul::lock_auto) << "left as it was; safe wins";
    EXPECT_FALSE(next->child("lock")->get<lock_script_vul>()->paliBool);
    EXPECT_FALSE(lock_script_vul::prstDole);
    EXPECT_EQ(vulcan_cyl::pozicija, 1);
}

TEST(RotarySwitch, AGunShownAgainWhileSwitchedOnSpinsUpAgain) {
    RotaryStage s;
    s.tap_switch();
    s.seconds(1);
    s.gun->set_active(false);
    s.frames();
    // Read after the frame in which the gun was hidden, so a last step in that frame cannot upset
    // the comparison.
    const int hidden_at = vulcan_cyl::pozicija;
    s.seconds(1);
    EXPECT_EQ(vulcan_cyl::pozicija, hidden_at) << "a hidden gun does not spin";
    s.gun->set_active(true);
    s.seconds(1);
    // A spin started afresh makes about five steps in a second, the 0.3 s wait included, so asking
    // for more than three leaves some slack.
    EXPECT_GT(vulcan_cyl::pozicija, hidden_at + 3);
    EXPECT_FALSE(lock_script_vul::lock_locked);
}

TEST(RotaryBox, EachTapTakesItOffOrPutsItOnAndSetsTheCount) {
    RotaryStage s;
    EXPECT_FALSE(clip_script_vul::clip);
    EXPECT_EQ(bullets_vul::Bullets, 0);
    std::size_t m = s.mark();
    s.press(s.screen_of(s.gun->child("clip_full/box")));
    EXPECT_TRUE(clip_script_vul::prstDole);
    EXPECT_TRUE(clip_script_vul::clip);
    EXPECT_EQ(bullets_vul::Bullets, 50);
    EXPECT_TRUE(s.clip_playing("clip_full", "clip_up"));
    EXPECT_EQ(s.count(rotary::kBoxIn, m), 1);
    s.release();
    EXPECT_FALSE(clip_script_vul::prstDole);
    EXPECT_EQ(s.counter_text(), "50/50");

    // The count is class-wide, so a half-used box can be set up without firing a shot.
    bullets_vul::Bullets = 17;
    m = s.mark();
    s.tap_box();
    EXPECT_FALSE(clip_script_vul::clip);
    EXPECT_EQ(bullets_vul::Bullets, 0) << "the rounds left go with the box";
    EXPECT_TRUE(s.clip_playing("clip_full", "clip_down"));
    EXPECT_EQ(s.count(rotary::kBoxOut, m), 1);
    EXPECT_EQ(s.counter_text(), "0/50");

    // Put on over a count of 1 (only a counter call gets it there), the round stays counted.
    bullets_vul::Bullets = 1;
    s.tap_box();
    EXPECT_EQ(bullets_vul::Bullets, 51);
    bullets_vul::Bullets = 9;
    // The first tap takes the box off and drops the 9 to 0, the second puts a full one on over
    // that 0.
    s.tap_box();
    s.tap_box();
    EXPECT_EQ(bullets_vul::Bullets, 50) << "any other count is replaced by a full box";
}

TEST(RotaryCluster, EasesTowardsItsStepAndClicksOncePerFrameOfChange) {
    RotaryStage s;
    EXPECT_FLOAT_EQ(vulcan_cyl::rotateFloat, 0.3f);
    // A new gun stands at pozicija 1 while the cluster begins away from that angle, so a second is
    // given for the easing to settle on one step.
    s.seconds(1);
    EXPECT_NEAR(s.cluster_angle(), vulcan_cyl::kStep, 0.05);
    auto* cyl = s.gun->child("Cylindar")->get<vulcan_cyl>();
    EXPECT_FLOAT_EQ(cyl->circle, vulcan_cyl::kStep);

    std::size_t m = s.mark();
    vulcan_cyl::pozicija += 3;  // three steps inside one frame
    s.frames();
    EXPECT_EQ(s.count(rotary::kStep, m), 1);
    // test1 holds the step the cluster last saw, here 1 + 3. The click comes from comparing steps,
    // not angles, so a jump of three still clicks once.
    EXPECT_EQ(cyl->test1, 4);
    // A third of the way in the first frame at 0.3.
    EXPECT_NEAR(s.cluster_angle(), vulcan_cyl::kStep + 0.3 * 3 * vulcan_cyl::kStep, 0.5);
    // The cluster is still easing round during these frames, yet it stays silent because pozicija
    // does not change.
    s.frames(5);
    EXPECT_EQ(s.count(rotary::kStep, m), 1) << "no click without a change";
    s.seconds(2);
    // cluster_angle() wraps at 360, so the expected angle has to be wrapped the same way.
    EXPECT_NEAR(s.cluster_angle(), std::fmod(4 * vulcan_cyl::kStep, 360.0f), 0.1);
}

TEST(RotaryCluster, TurnedBarrelsKeepFacingTheViewerWhileTheyGoRound) {
    RotaryStage s;
    GameObject* barrel = s.gun->child("Cylindar/barrel");
    GameObject* cyl = s.gun->child("Cylindar");
    // With a share of 1 the cluster covers the whole gap in a single frame, so one frame per step
    // is enough to compare exact angles.
    vulcan_cyl::rotateFloat = 1;
    for (int step = 1; step <= 7; ++step) {
        vulcan_cyl::pozicija = step;
        s.frames();
        const Quat r = barrel->rotation();
        // A quaternion and its negative are the same rotation, hence the absolute value; 1 means
        // the barrel itself is not turned at all.
        EXPECT_NEAR(std::abs(r.w), 1, 1e-4) << "step " << step;
        const float a = glm::radians(static_cast<float>(step) * vulcan_cyl::kStep);
        // The barrel's centre still travels on a circle of radius 0.3 about the cluster's axis, so
        // its height over that axis is 0.3 times the cosine of the turn.
        EXPECT_NEAR(barrel->position().y - cyl->position().y, 0.3f * std::cos(a), 1e-3) << "step " << step;
    }
    // A turned part with a share below 1 eases to its own angle.
    auto* c = barrel->get<cev>();
    c->circle = 90;
    c->rotateFloat = 0.5f;
    // At a share of one half, thirty frames leave 0.5 to the power 30 of the gap, far below the
    // tolerance.
    s.frames(30);
    const Quat r = barrel->rotation();
    // Taking both parts as absolute values drops the direction, so a quarter turn either way reads
    // as 90.
    EXPECT_NEAR(glm::degrees(2 * std::atan2(std::abs(r.x), std::abs(r.w))), 90, 0.1);
}

// One press on a fresh gun set up as each case says: the clicks of the first due tick and whether it fires.
TEST(RotaryTrigger, FiresOnlySpunUpAndClicksOncePerMissingCondition) {
    struct Case {
        const char* what;
        bool box, spun, busy;
        int bullets;
        // Up to three clicks are possible: one for the switch, one for the box, one for the
        // rounds. The box is the odd one, since its absence clicks but does not hold the shot
        // back.
        int clicks, shots;
    };
    const Case cases[] = {
        {"box on, rounds, spun up", true, true, false, 50, 0, 1},
        {"switched off", true, false, false, 50, 1, 0},
        {"box off but rounds counted: the box only clicks", false, true, false, 50, 1, 1},
        {"no rounds", true, true, false, 0, 1, 0},
        {"nothing at all", false, false, false, 0, 3, 0},
        {"a shot already being handled is dropped", true, true, true, 50, 0, 0},
        {"dropped, and the clicks still come", false, false, true, 0, 3, 0},
    };
    for (const Case& c : cases) {
        RotaryStage s;
        clip_script_vul::clip = c.box;
        bullets_vul::Bullets = c.bullets;
        // The shot is due within a few frames of this tap, long before the cluster's first spin
        // step. So being switched on is enough to fire, and the change in pozicija below is the
        // shot's step alone.
        if (c.spun) s.tap_switch();
        s.trigger->opalio_cekaj = c.busy;
        const std::size_t m = s.mark();
        const int step = vulcan_cyl::pozicija;
        s.hold(1);
        EXPECT_TRUE(trigger_script_vul::pressed) << c.what;
        EXPECT_EQ(s.clicks(m), c.clicks) << c.what;
        EXPECT_EQ(s.shots(m), c.shots) << c.what;
        EXPECT_EQ(vulcan_cyl::pozicija - step, c.shots) << c.what;
        EXPECT_EQ(bullets_vul::Bullets, c.bullets - c.shots) << c.what;
        // Later ticks of the press never click again.
        s.hold(30);
        // Only the clicks are compared again, because a gun that can fire goes on firing through
        // these frames.
        EXPECT_EQ(s.clicks(m), c.clicks) << c.what;
    }
}

TEST(RotaryTrigger, StillWhileAFingerIsOnTheSwitchTheBoxOrTheBody) {
    struct Case {
        const char* what;
        // The fields are class-wide, so their addresses can be taken before a stage exists and
        // stay good from one stage to the next.
        bool* flag;
    };
    const Case cases[] = {
        {"switch", &lock_script_vul::prstDole},
        {"box", &clip_script_vul::prstDole},
        {"movable body", &_drag::prstDole},
    };
    for (const Case& c : cases) {
        RotaryStage s;
        // The flag is raised only after this, because the taps inside set and clear the switch and
        // box flags themselves.
        s.ready();
        *c.flag = true;
        const std::size_t m = s.mark();
        s.hold(30);
        EXPECT_FALSE(trigger_script_vul::pressed) << c.what << ": not even the pull-back";
        EXPECT_EQ(s.clicks(m) + s.shots(m), 0) << c.what;
        EXPECT_EQ(bullets_vul::Bullets, 50) << c.what;
        // Lifting that finger resumes fire on the next due tick.
        *c.flag = false;
        s.hold(1);
        EXPECT_EQ(s.shots(m), 1) << c.what;
    }
}

TEST(RotaryTrigger, ABodyHeldAtTheWidestViewKeepsTheTriggerSilent) {
    RotaryStage s;
    s.ready();
    // A real press on the body, away from every part.
    s.press(s.screen({2, -1.5f}));
    EXPECT_TRUE(_drag::prstDole);
    const std::size_t m = s.mark();
    for (int i = 0; i < 20; ++i) {
        // The stage's pointer is busy holding the body, so the trigger is called directly. Twenty
        // frames would be enough for three shots at one every nine frames.
        s.trigger->OnMouseOver();  // as the fire tool button forwards it
        s.frames();
    }
    EXPECT_EQ(s.shots(m), 0);
    s.release();
    EXPECT_FALSE(_drag::prstDole);
}

TEST(RotaryTrigger, EachShotAddsOneClusterStepOnTopOfTheSpin) {
    // Two guns spun up the same way and held the same second: one with rounds, one without.
    auto run = [](int bullets, int& shots) {
        RotaryStage s;
        s.ready();
        // Set after ready(), so the gun without rounds still has its box on and its switch on, and
        // differs from the other in the count alone.
        bullets_vul::Bullets = bullets;
        // Half a second takes both guns past their first spin step, so they enter the held second
        // at the same point of the spin.
        s.seconds(0.5);
        const std::size_t m = s.mark();
        const int from = vulcan_cyl::pozicija;
        s.hold(60);
        shots = s.shots(m);
        return vulcan_cyl::pozicija - from;
    };
    int fired = 0, none = 0;
    const int with_rounds = run(50, fired);
    const int empty = run(0, none);
    EXPECT_EQ(none, 0);
    // 0.15 s is nine frames: a shot every nine, the first in the first frame.
    EXPECT_EQ(fired, 7);
    EXPECT_GT(empty, 6) << "the spin alone steps every 0.12 s";
    // The spin gives both runs the same steps, so what is left over must be exactly the shots.
    EXPECT_EQ(with_rounds, empty + fired);
}

// The motor hum follows the cluster's own turning: silent at rest, winding up with the spin and further with the
// shots' extra steps, winding down as the cluster coasts after a switch-off, and stopped once it stands.
TEST(RotaryHum, WindsUpAndDownWithTheSpinAndStopsWhenItStops) {
    RotaryStage s;
    GameObject* motor = s.gun->child("Cylindar");
    auto* hum = s.w->create_object("hum", s.gun)->add<AudioSource>();
    // The source must not start by itself, or is_playing() would say nothing about the cluster.
    hum->playOnAwake = false;
    hum->clip = s.w->resources().audio("ambient/wind");
    auto* cyl = motor->get<vulcan_cyl>();
    cyl->hum = hum;
    s.frames(30);
    EXPECT_FALSE(hum->is_playing()) << "at rest";
    s.ready();
    s.seconds(0.2);
    EXPECT_FALSE(hum->is_playing()) << "not turning before its first step";
    s.seconds(0.4);
    ASSERT_TRUE(hum->is_playing());
    EXPECT_TRUE(hum->loop);
    s.seconds(0.6);
    // The level of a steady spin is kept as the yardstick: firing has to rise above it and
    // coasting has to fall below it. The upper bound leaves headroom for the extra 0.2.
    const float spinning = hum->volume, spinning_pitch = hum->pitch;
    EXPECT_GT(spinning, 0.2f);
    EXPECT_LT(spinning, 0.8f);
    bullets_vul::Bullets = 50;
    s.hold(40);
    EXPECT_GT(hum->volume, spinning + 0.2f) << "the shots turn it faster";
    EXPECT_GT(hum->pitch, spinning_pitch);
    s.release();
    s.seconds(0.5);
    s.tap_switch();
    // The four run-down steps are over after 21 frames, 0.35 s. What still turns the cluster at
    // 0.6 s is the slow easing at 0.04 per frame.
    s.seconds(0.6);
    ASSERT_TRUE(hum->is_playing()) << "still coasting";
    EXPECT_LT(hum->volume, spinning);
    s.seconds(3);
    EXPECT_FALSE(hum->is_playing()) << "stopped with the cluster";
    EXPECT_LT(cyl->hum_level(), 0.03f);
}

TEST(RotaryTrigger, AShotPlaysReportFlashSmokeRecoilShellAndCountsDown) {
    RotaryStage s;
    s.ready();
    const int lifetime = _initScript_globalVar::ukupno_metaka;
    const std::size_t m = s.mark();
    s.hold(1);
    EXPECT_EQ(s.shots(m), 1);
    EXPECT_EQ(_initScript_globalVar::ukupno_metaka, lifetime + 1);
    EXPECT_TRUE(s.playing(s.gun->child("trigger_pivot/eff_pucaj")));
    EXPECT_TRUE(s.playing(s.gun->child("trigger_pivot/eff_pucaj/smoke"))) << "the smoke under the flash";
    EXPECT_TRUE(s.clip_playing("trigger_pivot/trigger", "trigger_back"));
    AnimationState* recoil = s.gun->get<Animation>()->state("Vulcan_recoil");
    EXPECT_TRUE(recoil->enabled);
    EXPECT_FLOAT_EQ(recoil->speed, 1.5f);
    // One frame is about 0.017 s, less than the delay; the two frames that follow bring it to 0.05
    // s.
    EXPECT_EQ(s.emitted("Caure"), 0u) << "the shell follows 0.022 s later";
    s.frames(2);
    EXPECT_EQ(s.emitted("Caure"), 1u);
    EXPECT_EQ(bullets_vul::Bullets, 49);
    EXPECT_EQ(s.counter_text(), "49/50");
    s.seconds(0.12);
    // The negative speed plays the same recoil clip backwards, so one clip serves both ways. The
    // trigger's pull-back is undone in this manner too, at speed -2.
    EXPECT_FLOAT_EQ(recoil->speed, -1) << "and back";
    s.release();
    EXPECT_FALSE(trigger_script_vul::pressed);
    EXPECT_FLOAT_EQ(s.anim("trigger_pivot/trigger")->state("trigger_back")->speed, -2);
    // Only about 0.2 s have passed since the shot, so the sound of falling shells is still ahead.
    EXPECT_EQ(s.count(rotary::kShellsFall, m), 0);
    s.seconds(1.3);
    EXPECT_EQ(s.count(rotary::kShellsFall, m), 1) << "1.3 s after the shot";
}

TEST(RotaryTrigger, EmptiesTheBoxAndStopsWithUnlimitedAmmunitionNeverEmptying) {
    for (const bool unlimited : {false, true}) {
        RotaryStage s;
        s.ready();
        main_init::_unlimitAmmo = unlimited;
        const std::size_t m = s.mark();
        s.hold(600);  // ten seconds: room for some sixty shots
        // More than 55 is more than one full box holds, so these shots cannot have been paid for
        // out of the count.
        if (unlimited) EXPECT_GT(s.shots(m), 55);
        else EXPECT_EQ(s.shots(m), 50);
        EXPECT_EQ(bullets_vul::Bullets, unlimited ? 50 : 0) << unlimited;
        // A class-wide field outlives the stage, so the test puts it back for whatever runs next.
        main_init::_unlimitAmmo = false;
    }
}

TEST(RotaryContent, AMissingCounterIsReportedAndThePartsStillWork) {
    RotaryStage s;
    s.w->destroy(s.find("gui_bullets"));
    s.frames();
    s.tap_box();
    EXPECT_TRUE(clip_script_vul::clip);
    EXPECT_TRUE(s.logged("clip_script_vul: no counter bullets_vul on gui_bullets"));
    s.tap_switch();
    // The shot needs a count above zero, and with the counter gone the box tap cannot be relied on
    // to supply it.
    bullets_vul::Bullets = 5;
    const std::size_t m = s.mark();
    s.hold(1);
    EXPECT_EQ(s.shots(m), 1) << "the shot goes on; only the count is lost";
    EXPECT_TRUE(s.logged("trigger_script_vul: no counter on gui_bullets"));
}

TEST(RotaryFields, EveryClassWideFieldStartsFreshInANewWorld) {
    struct Case {
        const char* name;
        bool is_bool;
        // The pointer has lost its type, so is_bool must match the real field; a wrong entry would
        // read or write memory of the wrong size.
        void* field;
        double start;
    };
    const Case cases[] = {
        {"trigger_script_vul.pressed", true, &trigger_script_vul::pressed, 0},
        {"lock_script_vul.lock_locked", true, &lock_script_vul::lock_locked, 1},
        {"lock_script_vul.lock_auto", true, &lock_script_vul::lock_auto, 0},
        {"lock_script_vul.prstDole", true, &lock_script_vul::prstDole, 0},
        {"clip_script_vul.clip", true, &clip_script_vul::clip, 0},
        {"clip_script_vul.prstDole", true, &clip_script_vul::prstDole, 0},
        {"vulcan_cyl.pozicija", false, &vulcan_cyl::pozicija, 0},
    };
    for (const Case& c : cases) {
        // Each field gets a value other than its start, the opposite for a bool and 99 for the
        // int, so one that is not reset shows up.
        if (c.is_bool) *static_cast<bool*>(c.field) = !(c.start != 0);
        else *static_cast<int*>(c.field) = 99;
    }
    vulcan_cyl::rotateFloat = 0.7f;
    {
        // No gun is built here, since a gun changes these values itself: with one, pozicija reads
        // 1 and rotateFloat 0.3.
        rotary::Stage fresh;
        for (const Case& c : cases) {
            const double now = c.is_bool ? (*static_cast<bool*>(c.field) ? 1 : 0) : *static_cast<int*>(c.field);
            EXPECT_EQ(now, c.start) << c.name;
        }
        EXPECT_FLOAT_EQ(vulcan_cyl::rotateFloat, 0);
    }
}

}  // namespace
