// The rifle trigger: dry clicks per missing condition, safe against automatic through the tap selector, the
// press rules, a shot asked for while one is handled, and what one shot does; then the loose shells and rounds
// of the real templates: the fall clip chosen uniformly over five, and each removing itself.

#include <gtest/gtest.h>

#include <map>

#include "../fixtures/weapons/stage.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/res/resources.h"
#include "platform/ui/graphic.h"
#include "weapons/rifle/trigger_script.h"
#include "weapons/shared/CaureRif.h"
#include "weapons/shared/weapon_state.h"

namespace {

using namespace platform;
using namespace fireline;

const std::string kShot = "weapons/mg4/shot";
const std::string kClick = "weapons/belt/dry_click";
const std::string kFalls = "weapons/belt/shell_drop2";

struct RifleStage : weapon_stage::Stage {
    trigger_script* trigger = nullptr;

    RifleStage() : weapon_stage::Stage("rifle", false) {
        trigger = weapon("rifle")->child("trigger_pivot/trigger")->get<trigger_script>();
        frames();  // starts: the counter empties itself
    }
    // Loaded, chambered and on automatic unless a case says otherwise.
    static void ready(int rounds, bool chambered = true, bool automatic = true, bool magazine = true) {
        state::bulletSS::Bullets = rounds;
        state::reload_script::OnceReloaded = chambered;
        state::lock_script::lock_locked = !automatic;
        state::lock_script::lock_auto = automatic;
        state::mg_clip_script::clip = magazine;
    }
    int shots(std::size_t since = 0) const { return count(kShot, since); }
    int clicks(std::size_t since = 0) const { return count(kClick, since); }
    int shells() {
        int n = 0;
        for (const auto& c : find("Caure")->children()) n += c->name() == "ShellAnimHold(Clone)";
        return n;
    }
};

TEST(RifleTrigger, FirstTickClicksOncePerMissingConditionAndFiresOnlyWhenReady) {
    struct Case {
        const char* what;
        int rounds;
        bool chambered, automatic, magazine;
        int clicks, shots;
    };
    // Held for 30 frames at 0.12 s: 4 due ticks.
    const Case cases[] = {
        {"ready", 30, true, true, true, 0, 4},
        {"not chambered", 30, false, true, true, 1, 0},
        {"on safe: the pull-back and the click only", 30, true, false, true, 1, 0},
        {"magazine out: one click, the counted rounds still fire", 30, true, true, false, 1, 4},
        {"empty counter", 0, true, true, true, 1, 0},
        {"everything missing", 0, false, false, false, 4, 0},
    };
    for (const Case& c : cases) {
        RifleStage s;
        RifleStage::ready(c.rounds, c.chambered, c.automatic, c.magazine);
        s.hold(30);
        s.release();
        EXPECT_EQ(s.clicks(), c.clicks) << c.what;
        EXPECT_EQ(s.shots(), c.shots) << c.what;
        if (c.rounds > 0) {
            EXPECT_EQ(state::bulletSS::Bullets, c.rounds - c.shots) << c.what;
        }
    }
}

TEST(RifleTrigger, SafeAndAutomaticThroughTheTapSelector) {
    RifleStage s;
    RifleStage::ready(30, true, false);
    s.hold(60);
    s.release();
    EXPECT_EQ(s.shots(), 0) << "on safe, however long it is held";
    EXPECT_TRUE(s.trigger->object().get<Animation>()->is_playing("trigger_back")) << "the trigger still moves";
    // The selector's tap: safe to automatic.
    state::lock_script::lock_locked = false;
    state::lock_script::lock_auto = true;
    s.seconds(0.2);
    s.hold(8);
    EXPECT_EQ(s.shots(), 1);
    // Both flags set (automatic left by an earlier rifle, safe set by this one): asks, and safe wins.
    state::lock_script::lock_locked = true;
    s.release();
    s.seconds(0.2);
    s.hold(30);
    EXPECT_EQ(s.shots(), 1);
}

TEST(RifleTrigger, PressRules) {
    RifleStage s;
    RifleStage::ready(30, true, true, false);  // magazine out: one click marks each registered press
    s.hold(30);
    EXPECT_EQ(s.clicks(), 1) << "later ticks of the same press play no clicks";
    EXPECT_TRUE(state::trigger_script::pressed);

    // Sliding off and back on: no hold ticks meanwhile, and no new pull-back or click after.
    const int before = s.shots();
    s.move(s.screen({4, 4}));
    s.move(s.screen({4, 4}));
    s.seconds(0.3);
    EXPECT_EQ(s.shots(), before) << "off the trigger nothing fires";
    s.hold(10);
    EXPECT_GT(s.shots(), before);
    EXPECT_EQ(s.clicks(), 1);
    s.release();
    EXPECT_FALSE(state::trigger_script::pressed);

    // A new press inside the rate of fire does nothing until nextFire has passed.
    const std::size_t m = s.mark();
    s.press(s.screen({0, 0}));
    EXPECT_EQ(s.clicks(m), 0);
    EXPECT_EQ(s.shots(m), 0);
    EXPECT_FALSE(state::trigger_script::pressed);
    s.hold(8);
    EXPECT_EQ(s.clicks(m), 1);
    EXPECT_EQ(s.shots(m), 1);
}

TEST(RifleTrigger, ShotAskedForWhileOneIsHandledIsDropped) {
    RifleStage s;
    RifleStage::ready(30);
    s.trigger->opalio_cekaj = true;
    s.trigger->Pucaj();
    EXPECT_EQ(s.shots(), 0);
    EXPECT_EQ(state::bulletSS::Bullets, 30);
    s.trigger->opalio_cekaj = false;
    s.trigger->Pucaj();
    EXPECT_EQ(s.shots(), 1);
    EXPECT_EQ(state::bulletSS::Bullets, 29);
    EXPECT_FALSE(s.trigger->opalio_cekaj);
}

TEST(RifleTrigger, OneShotFlashesKicksCyclesThrowsAShellAndCountsOff) {
    RifleStage s;
    RifleStage::ready(2);
    // Movable body held: the rifle has no finger-elsewhere rule and fires anyway.
    state::_drag::prstDole = true;
    s.hold(1);
    EXPECT_EQ(s.shots(), 1);
    EXPECT_EQ(s.emitted("eff_pucaj"), 1u);
    EXPECT_TRUE(s.logged("MasterParent!!!"));
    EXPECT_TRUE(s.logged("recoil_back"));
    EXPECT_TRUE(s.find("MasterParent")->get<Animation>()->is_playing("remington_recoil"));
    EXPECT_TRUE(s.find("rel_panel")->get<Animation>()->is_playing("rel_panel"));
    EXPECT_NEAR(s.find("SoundObj")->get<AudioSource>()->pitch, 0.9f, 1e-6);
    s.frames(3);
    EXPECT_EQ(s.shells(), 1) << "0.022 s after the shot";
    EXPECT_EQ(s.count("weapons/belt/shell_drop3"), 1) << "the new shell restarts SoundObj";
    EXPECT_EQ(s.count(kFalls), 0);
    s.seconds(1.3);
    EXPECT_EQ(s.count(kFalls), 1);
    EXPECT_TRUE(s.logged("UnistiMetak")) << "the fixture shell falls for 0.1 s";
    EXPECT_EQ(s.shells(), 0);
    state::_drag::prstDole = false;

    // The shot that takes the last round is complete; the next due tick fires nothing.
    s.hold(10);
    EXPECT_EQ(s.shots(), 2);
    EXPECT_EQ(state::bulletSS::Bullets, 0);
    s.frames(2);
    EXPECT_EQ(s.find("txt_bullets_num")->get<Text>()->text, "0/30");
    EXPECT_FALSE(state::reload_script::OnceReloaded) << "an empty counter empties the chamber";
}

TEST(RifleTrigger, LongBurstLeavesOneShellPerShotUntilEachGoes) {
    RifleStage s;
    RifleStage::ready(30);
    s.hold(5);  // 1 shot
    s.seconds(0.05);
    s.hold(4);  // a 2nd shot at 0.12 s
    EXPECT_EQ(s.shots(), 2);
    EXPECT_GE(s.shells(), 1);
    s.seconds(0.5);
    EXPECT_EQ(s.shells(), 0);
}

// The real templates: a shell or round made many times over picks each of its five clips about a fifth of the
// time, independently of the one before, and every clip ends by removing it.
TEST(LooseRounds, FallClipIsUniformOverFiveAndEachRemovesItself) {
    struct Case {
        const char* prefab;
        const char* stem;
    };
    const Case cases[] = {{"Prefab/ShellAnimHold", "m16_shell_anim_"},
                          {"Prefab/AnimHold_Bullet_Rif", "t21_bullet_anim_"}};
    for (const Case& c : cases) {
        World w(
            WorldConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, std::filesystem::temp_directory_path(), 1920, 1080});
        w.create_scene("test");
        w.random().seed(7);
        for (const char* holder : {"ShellSprite", "BulletSprite"}) {
            auto sr = std::make_unique<SpriteRenderer>();
            sr->sprite = w.resources().sprite("weapons/common/shell");
            w.create_object(holder)->add(std::move(sr));
        }
        w.create_object("SoundObj")->add(std::make_unique<AudioSource>());
        constexpr int kMany = 1000;
        std::vector<GameObject*> made;
        for (int i = 0; i < kMany; ++i) made.push_back(w.instantiate(c.prefab));
        w.step(1.0 / 60);
        std::map<std::string, int> chosen;
        for (GameObject* o : made) {
            auto* sr = o->get<SpriteRenderer>();
            ASSERT_TRUE(sr && sr->sprite) << c.prefab << ": wears the gun's picture";
            for (int n = 1; n <= 5; ++n) {
                const std::string name = c.stem + std::to_string(n);
                if (o->get<Animation>()->is_playing(name)) ++chosen[name];
            }
        }
        ASSERT_EQ(chosen.size(), 5u) << c.prefab;
        for (const auto& [name, n] : chosen) {
            EXPECT_GT(n, kMany / 5 - 60) << name;
            EXPECT_LT(n, kMany / 5 + 60) << name;
        }
        for (int i = 0; i < 90; ++i) w.step(1.0 / 60);
        int left = 0;
        w.each_object([&](GameObject& o) { left += o.name().find("(Clone)") != std::string::npos; });
        EXPECT_EQ(left, 0) << c.prefab << ": every fall clip ends with UnistiME";
        int logged = 0;
        for (const auto& l : w.log().lines()) logged += l.text == "UnistiMetak";
        EXPECT_EQ(logged, kMany);
    }
}

}  // namespace
