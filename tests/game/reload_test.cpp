// The pressed charging handle and the rifle's tap selector.

#include <gtest/gtest.h>

#include "../fixtures/weapons/mech2/stage.h"
#include "platform/anim/animation.h"
#include "weapons/mg/mg_clip_script.h"
#include "weapons/rifle/lock_script.h"
#include "weapons/shared/mg_bulletsNo.h"
#include "weapons/shared/reload_script.h"

namespace {

using namespace platform;
using fireline::lock_script;
using fireline::reload_script;

// Drives a staged rifle by taps at two fixed screen points, the charging handle and the selector,
// and reads the results from static flags. The handle alternates between back and forward, and the
// forward press chambers depending on the magazine flag and the bullet counter. The statics
// outlive a stage, so a test sets them before building the weapon when its start should act on
// them, and after when it should not.
struct RifleStage : mech2::Stage {
    explicit RifleStage(bool no_reload = false) {
        GameObject* g = weapon("rifle");
        // Set before the first frames so that the handle's start sees it and can begin chambered.
        g->child("handle")->get<reload_script>()->noReload = no_reload;
        frames();
    }
    void press_handle() {
        press(screen({0, 2}));
        release();
    }
    void tap_selector() {
        press(screen({-4, 0}));
        release();
    }
};

struct ChargeCase {
    const char* what;
    bool magazine;
    int bullets;
    bool chambered;
};

TEST(Reload, BackThenForwardChambersOnlyFromALoadedMagazine) {
    const ChargeCase cases[] = {
        {"loaded magazine", true, 30, true},
        {"one round is enough", true, 1, true},
        {"magazine in, counter empty", true, 0, false},
        {"no magazine", false, 30, false},
    };
    for (const ChargeCase& c : cases) {
        RifleStage s;
        fireline::mg_clip_script::clip = c.magazine;
        fireline::mg_bulletsNo::Bullets = c.bullets;
        auto* anim = s.find("rel_button")->get<Animation>();
        s.press(s.screen({0, 2}));
        EXPECT_TRUE(reload_script::prstDole);
        EXPECT_TRUE(reload_script::reloaded);
        // Back and forward share one clip: speed 1 plays it for the pull, -1 for the return.
        EXPECT_FLOAT_EQ(anim->state("rel_part_back")->speed, 1);
        s.release();
        EXPECT_FALSE(reload_script::prstDole);
        EXPECT_FALSE(reload_script::OnceReloaded) << c.what;
        // Marked between the two presses, so the single expected sound is the forward one.
        const std::size_t m = s.mark();
        s.press_handle();
        EXPECT_FALSE(reload_script::reloaded) << c.what;
        EXPECT_EQ(reload_script::OnceReloaded, c.chambered) << c.what;
        EXPECT_EQ(s.logged("oncereloaded =  True"), c.chambered) << c.what;
        EXPECT_FLOAT_EQ(anim->state("rel_part_back")->speed, -1);
        ASSERT_EQ(s.sounds_since(m).size(), 1u) << "the handle sounds either way";
        EXPECT_EQ(s.sounds_since(m)[0].clip, "weapons/belt/handle_forward");
        EXPECT_NEAR(s.sounds_since(m)[0].pitch, 1.2f, 1e-4);
    }
}

TEST(Reload, NoReloadStartsChamberedAndOnePressEmptiesIt) {
    RifleStage s(true);
    EXPECT_TRUE(reload_script::OnceReloaded);
    // The first press is a pull back, so it clears the chambered flag and leaves the handle back.
    s.press_handle();
    EXPECT_FALSE(reload_script::OnceReloaded);
    EXPECT_TRUE(reload_script::reloaded);
}

TEST(Reload, NewHandleForgetsThePreviousWeapon) {
    mech2::Stage s;
    // Leftovers of an earlier weapon, set before the new one exists so that its start has
    // something to clear.
    reload_script::reloaded = true;
    reload_script::OnceReloaded = true;
    s.weapon("rifle");
    s.frames();
    EXPECT_FALSE(reload_script::reloaded);
    EXPECT_FALSE(reload_script::OnceReloaded);
}

struct LockCase {
    const char* what;
    bool locked, auto_;  // before the tap
    bool locked_after, auto_after;
    const char* clip;  // "" : nothing plays
};

TEST(LockScript, TapSwapsSafeAndAutomatic) {
    const LockCase cases[] = {
        {"safe to automatic", true, false, false, true, "locked_auto"},
        {"automatic to safe", false, true, true, false, "auto_locked"},
        {"both left set: safe wins", true, true, false, true, "locked_auto"},
        {"neither set: nothing", false, false, false, false, ""},
    };
    for (const LockCase& c : cases) {
        RifleStage s;
        // Set after the stage is built, because the rifle's start turns lock_locked on and would
        // overwrite the case.
        lock_script::lock_locked = c.locked;
        lock_script::lock_auto = c.auto_;
        const std::size_t m = s.mark();
        s.tap_selector();
        EXPECT_EQ(lock_script::lock_locked, c.locked_after) << c.what;
        EXPECT_EQ(lock_script::lock_auto, c.auto_after) << c.what;
        auto* anim = s.find("lock")->get<Animation>();
        // An empty clip name begins with the terminating zero, so that row expects no animation
        // and, below, no sound.
        EXPECT_EQ(anim->is_playing(), *c.clip != 0) << c.what;
        if (*c.clip) {
            EXPECT_TRUE(anim->is_playing(c.clip)) << c.what;
        }
        EXPECT_EQ(s.sounds_since(m).size(), *c.clip ? 1u : 0u) << c.what;
    }
}

TEST(LockScript, StartSetsSafeButLeavesAutomatic) {
    mech2::Stage s;
    // Start turns safe on but keeps automatic, which leaves both flags set, as in the third row of
    // the tap table above.
    lock_script::lock_locked = false;
    lock_script::lock_auto = true;
    s.weapon("rifle");
    s.frames();
    EXPECT_TRUE(lock_script::lock_locked);
    EXPECT_TRUE(lock_script::lock_auto);
}

}  // namespace
