// The magazine of the machine guns: refills, what stays in the chamber at removal, the advert check.

#include <gtest/gtest.h>

#include "../fixtures/weapons/mech2/stage.h"
#include "weapons/mg/PanelUp.h"
#include "weapons/mg/mg_clip_script.h"
#include "weapons/mg/mg_gatlingtrigger.h"
#include "weapons/mg/mg_gizmo.h"
#include "weapons/mg/mg_mguntrigger.h"
#include "weapons/mg/mg_shakeRotate.h"
#include "weapons/shared/mg_bulletsNo.h"
#include "weapons/shared/reload_script.h"

namespace {

using namespace platform;
using fireline::mg_bulletsNo;
using fireline::mg_clip_script;
using fireline::mg_gizmo;

// The advert tests look for this log line, leading tab included, as the sign that the advert was
// asked for.
const char* const kAdvert = "\t!!!Sarzer reklama_Home_NoAdmob Pozvana !!!";

// A stage with one weapon whose magazine or belt is moved in and out by tapping. The weapon's
// state lives largely in statics, which the tests read and set directly.
struct MagStage : mech2::Stage {
    mg_clip_script* mag = nullptr;
    explicit MagStage(const char* tpl = "magazine", bool no_reload = false) {
        GameObject* g = weapon(tpl);
        mag = g->child(std::string(tpl) == "belt" ? "belt" : "magazine")->get<mg_clip_script>();
        // Set before the first frames run, so the script has its final setting from its first
        // frame on.
        mag->noReload = no_reload;
        frames();
        mg_bulletsNo::max_bullets = 30;  // the counter's capacity (brojMetkova 30 on the stage)
    }
    // One full press and release on the magazine; each tap moves it the other way, in if it is out
    // and out if it is in.
    void tap() {
        press(screen({-2, -2}));
        release();
    }
};

// One step of a magazine's life: cock or not, then tap; the count afterwards.
struct Step {
    // Written into mg_gizmo::OnceReloaded before the tap; the other two fields are what must hold
    // after it.
    bool cocked;
    int bullets_after;
    bool in_after;
};

// All steps run on one stage, as each starts from the rounds the last one left. The count goes 0,
// 30, then 1 for the chambered round, then 30 + 1 = 31, and finally 0 because the gun is no longer
// cocked.
TEST(Clip, RefillsToCapacityAndKeepsTheChamberedRound) {
    const Step steps[] = {
        {false, 30, true},  // into an empty gun: a full magazine
        {true, 1, false},   // out of a cocked gun: the chambered round stays
        {true, 31, true},   // in again: capacity plus the chambered round
        {false, 0, false},  // out of an uncocked gun: nothing left
    };
    MagStage s;
    EXPECT_FALSE(mg_clip_script::clip);
    EXPECT_TRUE(fireline::PanelUp::panelOpen) << "no cover: the magazine always moves";
    int i = 0;
    for (const Step& st : steps) {
        mg_gizmo::OnceReloaded = st.cocked;
        s.tap();
        EXPECT_EQ(mg_bulletsNo::Bullets, st.bullets_after) << "step " << i;
        EXPECT_EQ(mg_clip_script::clip, st.in_after) << "step " << i;
        EXPECT_FALSE(mg_clip_script::prstDole) << "step " << i;
        EXPECT_FALSE(mg_gizmo::reloaded);
        ++i;
    }
}

// The cocked flag is not touched by hand here, so a full count of 30 must leave it false.
TEST(Clip, InsertingNeverCocks) {
    MagStage s;
    s.tap();
    EXPECT_EQ(mg_bulletsNo::Bullets, 30);
    EXPECT_FALSE(mg_gizmo::OnceReloaded);
}

// The cocked field doubles as the expected visibility of MetakR2, since a round left in the gun
// must also be seen.
struct BeltCase {
    bool no_reload;
    int left;
    bool cocked;
};

// An ordinary belt takes every round with it and uncocks the gun. With noReload one round stays,
// and the gun remains cocked.
TEST(Clip, BeltRemovalFromACockedGun) {
    const BeltCase cases[] = {{false, 0, false}, {true, 1, true}};
    for (const BeltCase& c : cases) {
        MagStage s("belt", c.no_reload);
        // The belt weapon starts with its cover closed, which would refuse the tap, so the cover
        // is opened by hand.
        fireline::PanelUp::panelOpen = true;
        s.tap();
        ASSERT_TRUE(mg_clip_script::clip);
        mg_gizmo::OnceReloaded = true;
        // Hidden beforehand, so that the noReload case has to switch it back on.
        s.find("MetakR2")->get<SpriteRenderer>()->set_enabled(false);
        s.tap();
        EXPECT_EQ(mg_bulletsNo::Bullets, c.left) << c.no_reload;
        EXPECT_EQ(mg_gizmo::OnceReloaded, c.cocked) << c.no_reload;
        EXPECT_EQ(s.shown("MetakR2"), c.cocked) << c.no_reload;
    }
}

TEST(Clip, ClosedCoverRefusesTheBelt) {
    MagStage s("belt");
    ASSERT_FALSE(fireline::PanelUp::panelOpen);
    const std::size_t m = s.mark();
    s.tap();
    EXPECT_FALSE(mg_clip_script::clip);
    EXPECT_EQ(mg_bulletsNo::Bullets, 0);
    const auto played = s.sounds_since(m);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].clip, "weapons/belt/dry_click");
}

// This is reload_script's own OnceReloaded, separate from the flag of the same name in mg_gizmo.
// It survives insertion only when noReload is set.
TEST(Clip, InsertionUncocksThePressedHandleUnlessNoReload) {
    for (bool no_reload : {false, true}) {
        MagStage s("magazine", no_reload);
        fireline::reload_script::OnceReloaded = true;
        s.tap();
        EXPECT_EQ(fireline::reload_script::OnceReloaded, no_reload);
    }
}

// 0.3 stands apart from the values the jolt writes, so it shows that nothing has happened 0.45 s
// after the press. By 0.55 s the rotation is -1, and by 0.65 s it is back at 0 with rotateFloat
// down from 0.05 to 0.04.
TEST(Clip, InsertionJoltsTheWeapon) {
    MagStage s;
    fireline::mg_shakeRotate::rotate = 0.3f;
    s.press(s.screen({-2, -2}));
    s.seconds(0.45);
    EXPECT_FLOAT_EQ(fireline::mg_shakeRotate::rotate, 0.3f);
    s.seconds(0.1);
    EXPECT_FLOAT_EQ(fireline::mg_shakeRotate::rotate, -1);
    EXPECT_FLOAT_EQ(fireline::mg_shakeRotate::rotateFloat, 0.05f);
    s.seconds(0.1);
    EXPECT_FLOAT_EQ(fireline::mg_shakeRotate::rotate, 0);
    EXPECT_FLOAT_EQ(fireline::mg_shakeRotate::rotateFloat, 0.04f);
}

// Four magazines of 30 make the limit of 120. Either counter reaching it is enough, but they are
// not added up: 119 and 119 bring no advert. An advert sets both counters to 0, otherwise both
// keep their values.
TEST(Clip, AdvertAfterFourMagazinesOfShots) {
    struct Case {
        int gun_p, belt_p;
        bool advert;
    };
    const Case cases[] = {{119, 0, false}, {120, 0, true}, {0, 120, true}, {119, 119, false}};
    for (const Case& c : cases) {
        MagStage s;
        // This tap inserts the magazine; the counters are set after it, so the check under test is
        // the one made at removal.
        s.tap();
        fireline::mg_mguntrigger::P = c.gun_p;
        fireline::mg_gatlingtrigger::P = c.belt_p;
        s.tap();
        EXPECT_EQ(s.logged(kAdvert), c.advert) << c.gun_p << " " << c.belt_p;
        EXPECT_EQ(fireline::mg_mguntrigger::P, c.advert ? 0 : c.gun_p);
        EXPECT_EQ(fireline::mg_gatlingtrigger::P, c.advert ? 0 : c.belt_p);
    }
}

}  // namespace
