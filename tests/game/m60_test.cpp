// The M60: its trigger (the wait before the first shot, dry clicks, particle shells, its own recoil), the
// handle that throws a chambered round out and the belt box that keeps one counted, on a small fixture gun.

#include <gtest/gtest.h>

#include "../fixtures/weapons/m60/stage.h"
#include "app/_initScript_globalVar.h"
#include "app/start_init.h"
#include "platform/anim/animation.h"
#include "platform/ui/graphic.h"
#include "scene/main_init.h"
#include "settings/save_load_GlobalSettings.h"
#include "weapons/m60/clip_script_m60.h"
#include "weapons/m60/reload_script_m60.h"
#include "weapons/m60/trigger_script_m60.h"
#include "weapons/shared/bullets_m60.h"

namespace {

using namespace platform;
using namespace fireline;

// Plays the M60 on a fixture stage by pressing points on the screen, stepping frames and counting
// the sounds, host calls and objects that result. The box fills the belt, the handle chambers a
// round, and the trigger then fires at a fixed interval. These parts share static state: clip for
// the box, OnceReloaded for the chamber and Bullets for the count. The counter also acts on that
// state each frame, clearing the chamber when the count is zero, so the order of taps and frames
// matters. Most tests take a mark first and count the sounds made after it.
const char* const kShot = "weapons/m60/shot";
const char* const kClick = "weapons/belt/dry_click";
const char* const kBack = "weapons/m60/handle_back";
const char* const kFwd = "weapons/m60/handle_forward";
const char* const kRoundDrop = "weapons/m60/round_drop";
// Thrown rounds are copies of a template, hence the "(Clone)" ending; rounds() compares the whole
// name.
const char* const kRound = "AnimHold_Bullet_Rif(Clone)";

struct M60 : m60_stage::Stage {
    GameObject* gun = nullptr;
    trigger_script_m60* trigger = nullptr;

    // Passing false leaves the stage without a gun, so that a test can set the static state before
    // the gun starts.
    explicit M60(bool make = true) {
        if (make) make_gun();
    }
    void make_gun() {
        gun = weapon("m60");
        trigger = gun->child("trigger_pivot/trigger")->get<trigger_script_m60>();
        frames();  // starts: the counter empties itself, the box is off
    }
    // Box on with a full belt, handle worked: ready to fire.
    void ready() {
        // The box must come first. With an empty count the counter would clear the chamber again,
        // so working the handle before the belt is filled would leave the gun uncocked.
        tap_box();
        work_handle();
    }
    void tap_box() { tap(screen({-2, -2})); }
    void work_handle() { tap(screen({0, 2})); }
    void tap(Vec2 at) {
        press(at);
        release();
    }
    // A shot is counted by its sound. The argument is a mark taken earlier; 0 counts from the
    // beginning.
    int shots(std::size_t since = 0) const { return count(kShot, since); }
    int clicks(std::size_t since = 0) const { return count(kClick, since); }
    int rounds() {
        GameObject* m = find("Metkovi");
        int n = 0;
        // The null test on m makes a stage without the Metkovi object count as zero rounds.
        for (std::size_t i = 0; m && i < m->child_count(); ++i) n += m->child_at(i)->name() == kRound;
        return n;
    }
    std::string label() { return find("txt_bullets_num")->get<Text>()->text; }
};

TEST(M60, FreshGunHasTheBoxOffAnEmptyCounterAndNothingChambered) {
    M60 s(false);
    // What the previous gun left behind.
    reload_script_m60::reloaded = reload_script_m60::OnceReloaded = true;
    clip_script_m60::clip = true;
    bullets_m60::Bullets = 57;
    // Starting the gun has to clear all four statics, since they belong to the class and not to
    // the gun object. The 57 rounds left over must become 0.
    s.make_gun();
    EXPECT_FALSE(reload_script_m60::reloaded);
    EXPECT_FALSE(reload_script_m60::OnceReloaded);
    EXPECT_FALSE(clip_script_m60::clip);
    EXPECT_EQ(bullets_m60::Bullets, 0);
    EXPECT_EQ(s.label(), "0/100");
}

TEST(M60Box, OnFillsTheBeltOffKeepsTheChamberedRound) {
    // One step of the box's life: the chamber before the tap, the count and chamber after.
    struct Step {
        const char* what;
        bool chambered;
        int bullets_after;
        bool on_after, chambered_after;
        const char* sound;
    };
    // The rows run in order on one gun, and each count builds on the last: 0 becomes 100, taking
    // the box off keeps the 1 chambered round, putting it back gives 1 + 100 = 101, and taking it
    // off an uncocked gun gives 0.
    const Step steps[] = {
        {"on, empty gun: a full belt, chamber still clear", false, 100, true, false, "weapons/m60/box_in"},
        {"off a cocked gun: the chambered round stays", true, 1, false, true, "weapons/m60/box_out"},
        {"on again over it: belt plus the round, still cocked", true, 101, true, true, "weapons/m60/box_in"},
        {"off an uncocked gun: nothing left", false, 0, false, false, "weapons/m60/box_out"},
    };
    M60 s;
    auto* anim = s.find("clip_full")->get<Animation>();
    for (const Step& st : steps) {
        // The chamber is set directly instead of through the handle, so a row depends on the box
        // alone.
        reload_script_m60::OnceReloaded = st.chambered;
        const std::size_t m = s.mark();
        s.press(s.screen({-2, -2}));
        EXPECT_EQ(bullets_m60::Bullets, st.bullets_after) << st.what;
        EXPECT_EQ(clip_script_m60::clip, st.on_after) << st.what;
        EXPECT_EQ(reload_script_m60::OnceReloaded, st.chambered_after) << st.what;
        EXPECT_EQ(s.count(st.sound, m), 1) << st.what;
        EXPECT_TRUE(anim->is_playing(st.on_after ? "clip_up" : "clip_down")) << st.what;
        if (st.on_after) {
            EXPECT_FLOAT_EQ(anim->state("clip_up")->speed, 1.8f) << st.what;
        }
        s.release();
    }
}

TEST(M60Handle, PullAndReleaseCocksWithTheForwardSoundTwice) {
    M60 s;
    s.tap_box();
    auto* anim = s.find("rel_button")->get<Animation>();
    auto* panel = s.find("rel_panel")->get<Animation>();
    std::size_t m = s.mark();
    s.press(s.screen({0, 2}));
    // Two flags, two phases: reloaded is true while the handle is held back, and OnceReloaded, the
    // chambered state, comes on release.
    EXPECT_TRUE(reload_script_m60::reloaded);
    EXPECT_FALSE(reload_script_m60::OnceReloaded);
    EXPECT_FLOAT_EQ(anim->state("rel_part_back")->speed, 2);
    EXPECT_FLOAT_EQ(panel->state("rel_panel")->speed, 2);
    EXPECT_EQ(s.count(kBack, m), 1);
    // Pressed again while still held back (a forwarded press): nothing.
    m = s.mark();
    // The message goes straight to the handle, skipping the screen press. While reloaded is true
    // it must be ignored, or a repeated press would play the sound again and could throw out a
    // round.
    s.find("rel_button")->send("OnMouseDown");
    EXPECT_TRUE(s.sounds_since(m).empty());

    m = s.mark();
    s.release();
    EXPECT_FALSE(reload_script_m60::reloaded);
    EXPECT_TRUE(reload_script_m60::OnceReloaded);
    // The same clip runs backwards to bring the handle home, so there is no separate forward
    // animation to look for.
    EXPECT_FLOAT_EQ(anim->state("rel_part_back")->speed, -2);
    EXPECT_FLOAT_EQ(panel->state("rel_panel")->speed, -2);
    const auto sounds = s.sounds_since(m);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].clip, kFwd);
    EXPECT_EQ(sounds[1].clip, kFwd);
    EXPECT_EQ(sounds[0].frame, sounds[1].frame) << "both at the same moment";
    EXPECT_EQ(bullets_m60::Bullets, 100) << "cocking an uncocked gun costs nothing";
    EXPECT_EQ(s.rounds(), 0);
}

TEST(M60Handle, ReCockingThrowsTheChamberedRoundOut) {
    struct Case {
        const char* what;
        int bullets_before, bullets_after;
        bool cocked_after_frame;
    };
    // Pulling the handle on a cocked gun costs one round, so 101 becomes 100. In the last row 1
    // becomes 0, and the empty count then clears the chamber.
    const Case cases[] = {
        {"full belt", 100, 99, true},
        {"belt plus chambered round", 101, 100, true},
        {"the last round: the counter uncocks the empty gun", 1, 0, false},
    };
    for (const Case& c : cases) {
        M60 s;
        s.ready();
        bullets_m60::Bullets = c.bullets_before;
        const std::size_t m = s.mark();
        s.press(s.screen({0, 2}));
        EXPECT_EQ(bullets_m60::Bullets, c.bullets_after) << c.what;
        // At zero the counter may already have cleared the flag, so that row is left open here and
        // settled after the release.
        EXPECT_TRUE(reload_script_m60::OnceReloaded || c.bullets_after == 0) << c.what;
        EXPECT_EQ(s.rounds(), 0) << c.what << ": the round leaves 0.055 s later";
        s.seconds(0.1);
        EXPECT_EQ(s.rounds(), 1) << c.what;
        GameObject* round = s.find("Metkovi")->child_at(0);
        EXPECT_NEAR(round->position().x, s.find("Metkovi")->position().x, 1e-5) << c.what;
        EXPECT_FLOAT_EQ(round->transform().local_scale.x, 1) << c.what;
        // Its number from 1 to 5 goes to the log.
        bool numbered = false;
        for (const char* n : {"1", "2", "3", "4", "5"}) numbered |= s.logged(n);
        EXPECT_TRUE(numbered) << c.what;
        EXPECT_EQ(s.count(kRoundDrop, m), 0) << c.what;
        // With the 0.1 s above this makes 0.85 s since the pull, just past the 0.8 s landing.
        s.seconds(0.75);
        EXPECT_EQ(s.count(kRoundDrop, m), 1) << c.what << ": it lands 0.8 s after the pull";
        s.release();
        s.frames();
        EXPECT_EQ(reload_script_m60::OnceReloaded, c.cocked_after_frame) << c.what;
    }
}

TEST(M60Trigger, FirstTickOfAPressClicksOnceForEachMissingCondition) {
    struct Case {
        const char* what;
        bool chambered, box;
        int bullets;
        int clicks;
    };
    // Three conditions are checked separately: chambered, box on, count above zero. Box off with
    // one round counted misses one and clicks once; box off and empty misses two.
    const Case cases[] = {
        {"ready", true, true, 100, 0},
        {"not cocked", false, true, 100, 1},
        {"box off, round counted", true, false, 1, 1},
        {"box off, empty", true, false, 0, 2},
        {"nothing at all", false, false, 0, 3},
    };
    for (const Case& c : cases) {
        M60 s;
        // The gun is left unprepared, because the three flags are about to be set by hand.
        const std::size_t m = s.mark();
        // Set between the counter's frames so its empty-count rule cannot step in first.
        reload_script_m60::OnceReloaded = c.chambered;
        clip_script_m60::clip = c.box;
        bullets_m60::Bullets = c.bullets;
        s.press(s.screen({0, 0}));
        EXPECT_TRUE(trigger_script_m60::pressed) << c.what;
        EXPECT_EQ(s.clicks(m), c.clicks) << c.what;
        EXPECT_EQ(s.shots(m), 0) << c.what << ": the first due tick never fires";
        EXPECT_TRUE(s.trigger->object().get<Animation>()->is_playing("trigger_back")) << c.what;
        // Thirty more frames hold several due ticks, so a click repeated on each tick would show
        // up here.
        s.hold(30);
        EXPECT_EQ(s.clicks(m), c.clicks) << c.what << ": later ticks do not click";
        s.release();
        EXPECT_FALSE(trigger_script_m60::pressed) << c.what;
        EXPECT_FLOAT_EQ(s.trigger->object().get<Animation>()->state("trigger_back")->speed, -2.5f) << c.what;
    }
}

TEST(M60Trigger, FirstShotComesOneIntervalAfterThePress) {
    // fireRate 0.12 at 60 frames a second: a due tick every 8 frames, the first of them only takes the trigger.
    struct Case {
        int frames_held;
        int shots;
    };
    // 0.12 s is 7.2 frames, which rounds up to 8. Due ticks fall on frames 1, 9, 17 and so on, and
    // the first fires nothing, so the shots are (frames - 1) / 8 rounded down: 16 gives 1, 17
    // gives 2 and 81 gives 10.
    const Case cases[] = {{1, 0}, {7, 0}, {8, 0}, {9, 1}, {16, 1}, {17, 2}, {81, 10}};
    for (const Case& c : cases) {
        M60 s;
        s.ready();
        s.seconds(0.5);
        const std::size_t m = s.mark();
        s.hold(c.frames_held);
        EXPECT_EQ(s.shots(m), c.shots) << c.frames_held << " frames";
        EXPECT_EQ(bullets_m60::Bullets, 100 - c.shots) << c.frames_held << " frames";
        s.release();
    }
}

TEST(M60Trigger, AShotFlashesKicksCyclesTheBoltAndThrowsAShellParticle) {
    M60 s;
    s.ready();
    // The running total is static and carries over from earlier shots, so it is zeroed before
    // counting.
    _initScript_globalVar::ukupno_metaka = 0;
    const std::size_t m = s.mark();
    // Nine frames is the shortest hold that fires, and it ends on the shot itself, so the delayed
    // effects have not happened yet.
    s.hold(9);
    ASSERT_EQ(s.shots(m), 1);
    EXPECT_EQ(_initScript_globalVar::ukupno_metaka, 1);
    EXPECT_TRUE(s.playing(s.find("eff_pucaj")));
    EXPECT_EQ(s.label(), "99/100");
    auto* recoil = s.find("MasterParent")->get<Animation>();
    EXPECT_TRUE(recoil->is_playing("m60_recoil"));
    EXPECT_FLOAT_EQ(recoil->state("m60_recoil")->speed, 2.3f);
    EXPECT_FLOAT_EQ(s.find("rel_panel")->get<Animation>()->state("rel_panel")->speed, -2);
    EXPECT_EQ(s.emitted("Caure"), 0u) << "the shell leaves 0.022 s after the shot";
    s.release();
    // 0.022 s lies between one frame (0.017 s) and two (0.033 s), so two frames are enough for the
    // shell.
    s.frames(2);
    EXPECT_EQ(s.emitted("Caure"), 1u);
    s.seconds(0.1);
    EXPECT_FLOAT_EQ(recoil->state("m60_recoil")->speed, -1) << "the gun comes back";
    EXPECT_EQ(s.count("weapons/m60/shells", m), 0);
    // Two frames, 0.1 s and 1.2 s add up to about 1.33 s, just past the landing at 1.3 s; the
    // check before this wait was at about 0.13 s.
    s.seconds(1.2);
    EXPECT_EQ(s.count("weapons/m60/shells", m), 1) << "the shells land 1.3 s after the shot";
    EXPECT_EQ(s.rounds(), 0) << "shots throw particles, not rounds";
}

TEST(M60Trigger, ShotAskedForWhileOneIsBeingHandledIsDropped) {
    M60 s;
    s.ready();
    // Raised by hand to stand for a shot still in progress. Pucaj must then return without firing,
    // spending a round or lowering the flag.
    s.trigger->opalio_cekaj = true;
    const std::size_t m = s.mark();
    s.trigger->Pucaj();
    EXPECT_EQ(s.shots(m), 0);
    EXPECT_EQ(bullets_m60::Bullets, 100);
    EXPECT_TRUE(s.trigger->opalio_cekaj) << "the shot in hand still owns the flag";
    s.trigger->opalio_cekaj = false;
    // Calling Pucaj directly skips the trigger's interval, so one call is one attempt. After a
    // completed shot the flag must be down again, or the gun would stay blocked.
    s.trigger->Pucaj();
    EXPECT_EQ(s.shots(m), 1);
    EXPECT_FALSE(s.trigger->opalio_cekaj);
}

TEST(M60Trigger, BoxOffFiresTheChamberedRoundThenTheCounterUncocks) {
    M60 s;
    s.ready();
    s.tap_box();  // off: the chambered round stays counted
    ASSERT_EQ(bullets_m60::Bullets, 1);
    const std::size_t m = s.mark();
    // Twenty frames cover the ticks at 1, 9 and 17. The first clicks for the missing box, the
    // second fires the chambered round, and the third finds the gun empty and uncocked and stays
    // silent.
    s.hold(20);
    EXPECT_EQ(s.clicks(m), 1) << "box off";
    EXPECT_EQ(s.shots(m), 1);
    EXPECT_EQ(bullets_m60::Bullets, 0);
    EXPECT_FALSE(reload_script_m60::OnceReloaded);
    s.release();
    // A fresh box over the empty chamber wants the handle again.
    s.tap_box();
    // The new belt adds to a count of 0, so it gives 100 and not 101; nothing was left in the
    // chamber.
    EXPECT_EQ(bullets_m60::Bullets, 100);
    const std::size_t m2 = s.mark();
    s.hold(20);
    EXPECT_EQ(s.shots(m2), 0);
    EXPECT_EQ(s.clicks(m2), 1) << "not cocked";
}

TEST(M60Trigger, BoxReinsertedOverAChamberedRoundFiresWithoutTheHandle) {
    M60 s;
    s.ready();
    s.tap_box();
    s.tap_box();
    EXPECT_EQ(bullets_m60::Bullets, 101);
    EXPECT_TRUE(reload_script_m60::OnceReloaded);
    const std::size_t m = s.mark();
    // Ticks at 9 and 17 fire, taking 101 down to 99. The label may start above its own "/100",
    // since the chambered round is counted on top of the belt.
    s.hold(17);
    EXPECT_EQ(s.shots(m), 2);
    EXPECT_EQ(s.label(), "99/100");
}

TEST(M60Trigger, UnlimitedAmmunitionKeepsTheBeltFull) {
    M60 s;
    s.ready();
    // The flag is static, so it is lowered right after the hold and before the checks, to keep it
    // from reaching later tests.
    main_init::_unlimitAmmo = true;
    const std::size_t m = s.mark();
    s.hold(81);
    main_init::_unlimitAmmo = false;
    EXPECT_EQ(s.shots(m), 10);
    EXPECT_EQ(bullets_m60::Bullets, 100);
}

TEST(M60Trigger, FailureInsideTheShotEffectsNeverStopsAShot) {
    M60 s;
    GameObject* menu = s.w->create_object("menu");
    menu->add<start_init>()->FlashTurnedOn = 1;
    save_load_GlobalSettings::checkKontrole_b = {true};
    // The host now refuses to vibrate, which makes the effects fail in the middle of a shot.
    s.host->fail("Vibrate");
    s.ready();
    _initScript_globalVar::ukupno_metaka = 0;
    s.trigger->Pucaj();
    EXPECT_EQ(s.host_calls("Vibrate"), 1);
    // FlashTurnedOn is 1, yet no Flash call follows the failed Vibrate; the round is still spent,
    // 100 to 99.
    EXPECT_EQ(s.host_calls("Flash"), 0);
    EXPECT_EQ(bullets_m60::Bullets, 99);
    // A second shot shows that the failure did not leave opalio_cekaj raised, which would have
    // dropped this one and kept the count at 99.
    s.trigger->Pucaj();
    EXPECT_EQ(bullets_m60::Bullets, 98);
    EXPECT_EQ(_initScript_globalVar::ukupno_metaka, 2);
}

}  // namespace
