// The dragged charging handle: zones along its stroke, the loudness of its release, chambering, and the
// ejection of a chambered round on belt-fed guns.

#include <gtest/gtest.h>

#include "../fixtures/weapons/mech2/stage.h"
#include "weapons/mg/mg_gizmo.h"
#include "weapons/mg/mg_shakeRotate.h"
#include "weapons/shared/mg_bulletsNo.h"

namespace {

using namespace platform;
using fireline::mg_bulletsNo;
using fireline::mg_gizmo;

const std::string kBack = "weapons/belt/handle_back";
const std::string kFwd = "weapons/belt/handle_forward";
const std::string kFall = "weapons/belt/round_drop";

// The handle slides along local x from 0 at the front stop to -1 at the back stop. A test gives
// the finger positions and then reads the static flags, the sounds and the round counter.
struct HandleStage : mech2::Stage {
    mg_gizmo* handle = nullptr;

    explicit HandleStage(int bullets, bool gatling = false) {
        GameObject* g = weapon("handle");
        handle = g->child("handle")->get<mg_gizmo>();
        handle->gatling = gatling;
        frames();  // starts: the counter empties itself
        // Set after the first frames, since the start would otherwise wipe it.
        mg_bulletsNo::Bullets = bullets;
    }
    // The finger follows the handle one to one: world x of the finger is the handle's local x.
    void stroke(const std::vector<float>& xs, bool let_go = true) {
        // The press lands on the handle at the front stop, so the positions that follow are also
        // its distances from there. Without let_go the finger stays down and the held state can be
        // read.
        press(screen({0, 0}));
        for (float x : xs) move(screen({x, 0}));
        if (let_go) release();
    }
    std::vector<float> volumes_of(const std::string& clip, std::size_t since) {
        std::vector<float> v;
        for (const auto& s : sounds_since(since))
            if (s.clip == clip) v.push_back(s.volume);
        return v;
    }
};

struct StrokeCase {
    const char* what;
    std::vector<float> xs;  // finger positions after the press at the front stop (XlockMax is -1)
    int bullets;
    std::vector<float> back, fwd;  // volumes of the two stop sounds over the whole stroke
    bool cocked;
};

// The back sound needs the back stop: a pull to -0.9 makes none and does not cock. The forward
// sound tells where the handle was let go: 0.7 from the back stop, 0.45 from further forward after
// a long pull, 0.2 after a light touch. An empty gun sounds the same as a loaded one but is not
// cocked.
TEST(Gizmo, StrokesChamberAndSoundByHowFarTheHandleWent) {
    const StrokeCase cases[] = {
        {"light touch into the front zone", {-0.2f}, 30, {}, {0.2f}, false},
        {"touch that never leaves the front stop", {}, 30, {}, {}, false},
        {"full pull released at the back stop", {-0.5f, -0.7f, -1.2f}, 30, {0.7f}, {0.7f}, true},
        {"full pull, back into the rear zone, released", {-0.5f, -0.7f, -1.2f, -0.9f}, 30, {0.7f}, {0.45f}, true},
        {"full pull pushed past the front stop", {-0.5f, -0.7f, -1.2f, -0.2f, 0.2f}, 30, {0.7f}, {0.45f}, true},
        {"full pull on an empty gun", {-0.5f, -0.7f, -1.2f}, 0, {0.7f}, {0.7f}, false},
        {"pull that stops short of the back stop", {-0.5f, -0.7f, -0.9f}, 30, {}, {0.45f}, false},
    };
    for (const StrokeCase& c : cases) {
        HandleStage s(c.bullets);
        const std::size_t m = s.mark();
        s.stroke(c.xs);
        EXPECT_EQ(s.volumes_of(kBack, m).size(), c.back.size()) << c.what;
        const auto fwd = s.volumes_of(kFwd, m);
        // The sizes have to match before the loop, which indexes both lists together.
        ASSERT_EQ(fwd.size(), c.fwd.size()) << c.what;
        for (std::size_t i = 0; i < fwd.size(); ++i) EXPECT_NEAR(fwd[i], c.fwd[i], 1e-4) << c.what;
        EXPECT_EQ(mg_gizmo::OnceReloaded, c.cocked) << c.what;
        // reloaded holds only while the handle is kept back, so it is false after each release,
        // while OnceReloaded remembers that the gun was cocked.
        EXPECT_FALSE(mg_gizmo::reloaded) << c.what;
        EXPECT_FALSE(mg_gizmo::prstDole) << c.what;
        // The handle never leaves its slot.
        const float x = s.handle->object().transform().local_position.x;
        // Some strokes take the finger to -1.2 or 0.2, beyond both ends of the slot, and the
        // handle has to stop at -1 and 0.
        EXPECT_TRUE(x >= -1 && x <= 0) << c.what << " x=" << x;
    }
}

TEST(Gizmo, BackStopShowsTheChamberedRoundOnlyWithRoundsLeft) {
    for (int bullets : {0, 5}) {
        HandleStage s(bullets);
        // The finger stays down, because letting go clears reloaded and prstDole.
        s.stroke({-0.5f, -0.7f, -1.2f}, false);
        EXPECT_EQ(s.shown("chamber"), bullets > 0);
        EXPECT_EQ(mg_gizmo::reloaded, bullets > 0);
        EXPECT_TRUE(mg_gizmo::prstDole);
        // The weapon leans furthest at the back stop.
        EXPECT_FLOAT_EQ(fireline::mg_shakeRotate::rotate, 1.1f);
        s.release();
        EXPECT_FLOAT_EQ(fireline::mg_shakeRotate::rotate, 0);
        EXPECT_FLOAT_EQ(fireline::mg_shakeRotate::rotateFloat, 0.055f);
    }
}

// The lean grows from zone to zone, 0.25 at the front, 0.52 at -0.36 and 0.88 at -0.7, on the way
// to 1.1 at the back stop.
TEST(Gizmo, ShakeFollowsTheZones) {
    HandleStage s(30);
    s.press(s.screen({0, 0}));
    EXPECT_FLOAT_EQ(fireline::mg_shakeRotate::rotate, 0.25f);
    EXPECT_FLOAT_EQ(fireline::mg_shakeRotate::rotateFloat, 0.05f);
    s.move(s.screen({-0.36f, 0}));
    EXPECT_FLOAT_EQ(fireline::mg_shakeRotate::rotate, 0.52f);
    s.move(s.screen({-0.7f, 0}));
    EXPECT_FLOAT_EQ(fireline::mg_shakeRotate::rotate, 0.88f);
    EXPECT_FLOAT_EQ(fireline::mg_shakeRotate::rotateFloat, 0.016f);
}

struct RecockCase {
    bool gatling;
    int bullets;
    int left;
    bool cocked_after;
};

// The first stroke only chambers a round and leaves the count alone; the second throws that round
// out. From 10 this leaves 9 and a cocked gun, from 1 it leaves 0 and nothing to chamber, so the
// gun ends up not cocked.
TEST(Gizmo, RecockingEjectsTheChamberedRoundOnlyOnBeltFedGuns) {
    const RecockCase cases[] = {{true, 10, 9, true}, {true, 1, 0, false}, {false, 10, 10, true}};
    for (const RecockCase& c : cases) {
        HandleStage s(c.bullets, c.gatling);
        s.stroke({-0.5f, -0.7f, -1.2f});
        ASSERT_TRUE(mg_gizmo::OnceReloaded);
        auto* meci = s.find("Meci")->get<ParticleSystem>();
        // Marked after the first stroke, so only sounds of the second are counted.
        const std::size_t m = s.mark();
        s.stroke({-0.5f, -0.7f, -1.2f}, false);  // the back stop is reached on the last move
        EXPECT_EQ(mg_bulletsNo::Bullets, c.left) << c.gatling << " " << c.bullets;
        if (!c.gatling) {
            EXPECT_EQ(meci->emitted(), 0u);
            s.release();
            EXPECT_TRUE(mg_gizmo::OnceReloaded);
            continue;
        }
        s.frames();  // 0.01 s on: the round flies out and the chamber looks empty
        EXPECT_EQ(meci->emitted(), 1u);
        EXPECT_FALSE(s.shown("chamber"));
        // The chamber looks empty for a moment and then shows the next round, if there is one.
        s.seconds(0.07);
        EXPECT_EQ(s.shown("chamber"), c.left > 0);
        s.release();
        EXPECT_EQ(mg_gizmo::OnceReloaded, c.cocked_after);
        // The round has left the gun but not landed yet; its sound follows within the next 0.7 s,
        // once.
        EXPECT_TRUE(s.volumes_of(kFall, m).empty());
        s.seconds(0.7);
        ASSERT_EQ(s.volumes_of(kFall, m).size(), 1u);
        EXPECT_NEAR(s.volumes_of(kFall, m)[0], 0.5f, 1e-4);
    }
}

// The sprite depends on the counter as well as on the handle: the gun was cocked with 5 rounds,
// and setting the count to 0 hides the round on the next frame.
TEST(Gizmo, AnEmptyCounterHidesTheChamberSprite) {
    HandleStage s(5);
    s.stroke({-0.5f, -0.7f, -1.2f});
    ASSERT_TRUE(s.shown("chamber"));
    mg_bulletsNo::Bullets = 0;
    s.frames();
    EXPECT_FALSE(s.shown("chamber"));
}

}  // namespace
