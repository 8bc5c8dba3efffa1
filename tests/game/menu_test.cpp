// The menu side: the start-up order of the main scene, the swipe, turn and cover helpers, and the reward-video
// answers and unlock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "app/_initScript_globalVar.h"
#include "app/start_init.h"
#include "menu/GameModeSelection.h"
#include "menu/Panel_Main_Menu2.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/session.h"
#include "platform/store/settings_store.h"
#include "platform/world.h"
#include "settings/save_load_GlobalSettings.h"
#include "weapons/touch/_ResizeSprite.h"
#include "weapons/touch/_rotate.h"
#include "weapons/touch/_swipe.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;
using fireline::_swipe;

// Checks menu behaviour at three sizes: the whole main scene booted on its own settings store, a
// bare world holding a single helper component, and a small world with the carousel and the mode
// selection object. A test prepares the store, the statics or the pointer, then steps the world by
// fixed frames or calls a method directly. It reads the result from the store, from public static
// fields or from the calls the host recorded. The static fields outlive a world, so what one test
// or table row leaves in them is still there for the next unless something writes them again.
constexpr double kFrame = 1.0 / 60;

// The real main scene, with what the store held before it loaded.
struct MainScene {
    // The process id keeps test runs in parallel processes apart. Scenes within one process share
    // the path, so only one MainScene may exist at a time.
    fs::path dir = fs::temp_directory_path() / ("fireline-menu-" + std::to_string(::getpid()));
    std::unique_ptr<Session> session;

    // The directory is wiped first, so the store holds nothing but what the callback writes during
    // boot. A test describes an earlier run of the game by writing that run's keys there.
    explicit MainScene(const std::function<void(SettingsStore&)>& before) {
        fs::remove_all(dir);
        session =
            std::make_unique<Session>(SessionConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 1920, 1080, "main"});
        const bool ok = session->boot([](World& wd) { return std::make_unique<RecordingHost>(&wd.time().frame); },
                                      [&](World& wd) { before(wd.store()); });
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and gtest
        // does not allow that in a constructor. A failed boot is reported, but the test body still
        // runs.
        EXPECT_TRUE(ok);
    }
    ~MainScene() {
        // The session has to go before its directory, since its settings file lives there.
        session.reset();
        fs::remove_all(dir);
    }
    World& world() { return session->world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world().step(kFrame);
    }
    bool music_playing() { return world().find_path("InitMenu/_init_menu")->get<AudioSource>()->is_playing(); }
};

// With no "PrviPut" key stored, start-up takes the first-run path: it stores "no" and turns on
// switch 16. The count of 57 must come through this unchanged, both in the store and in the static
// copy.
TEST(MenuStartUp, LifetimeCountSurvivesAndTheFirstRunTurnsTheMusicOn) {
    MainScene m([](SettingsStore& st) { st.set_int("ukupno_metaka", 57); });
    m.frames(70);  // past the start-up second that opens and closes the settings panel
    SettingsStore& st = m.world().store();
    EXPECT_EQ(st.get_int("ukupno_metaka", 0), 57);
    EXPECT_EQ(fireline::_initScript_globalVar::ukupno_metaka, 57);
    EXPECT_EQ(st.get_string("PrviPut", ""), "no");
    const std::vector<bool> sw = st.get_bools("checkKontrole");
    // Fatal on a wrong size, because indexing a shorter vector at 16 would be undefined behaviour.
    ASSERT_EQ(sw.size(), 20u);
    EXPECT_TRUE(sw[16]);
    EXPECT_TRUE(m.music_playing());
}

TEST(MenuStartUp, AfterTheFirstRunTheMusicFollowsItsSwitch) {
    // Both values are needed: with only true, a start-up that turned the music on each time would
    // pass as well.
    for (const bool on : {false, true}) {
        MainScene m([on](SettingsStore& st) {
            // Marks the first run as already done, so that switch 16 alone decides about the
            // music.
            st.set_string("PrviPut", "no");
            std::vector<bool> sw(20, false);
            sw[16] = on;
            st.set_bools("checkKontrole", sw);
        });
        m.frames(70);
        EXPECT_EQ(m.music_playing(), on) << on;
        EXPECT_EQ(m.world().store().get_bools("checkKontrole")[16], on) << "a later run leaves the switch alone";
    }
}

// A bare world with one swipe tracker; the pointer is the first touch.
struct SwipeWorld {
    World w;
    // The extra step lets the tracker start before the first touch arrives.
    SwipeWorld() {
        w.create_scene("test");
        w.create_object("swipe")->add<_swipe>();
        w.step(kFrame);
    }
    // One call is one frame. A lift is therefore a call with held false after one with held true,
    // and repeating a position makes a frame without movement.
    void at(float x, float y, bool held) {
        w.input().set_pointer({x, y}, held);
        w.step(kFrame);
    }
};

TEST(MenuExit, TheExitButtonSavesAndEndsTheLaunch) {
    MainScene m([](SettingsStore&) {});
    m.frames(70);
    fireline::_initScript_globalVar::ukupno_metaka = 9;
    // The static and the stored count get the same number, so the check below does not depend on
    // which of them the exit saves.
    m.world().store().set_int("ukupno_metaka", 9);
    EXPECT_FALSE(m.world().quit_requested());
    m.world().find_path("InitMenu/_init_menu")->get<fireline::start_init>()->exitApp();
    EXPECT_TRUE(m.world().quit_requested());
    Log log;
    // A second store opens the same file while the session is still alive, so the 9 it reads was
    // put on disk by exitApp and not by the session's teardown.
    SettingsStore again(log);
    ASSERT_TRUE(again.open(m.dir / "settings.db"));
    EXPECT_EQ(again.get_int("ukupno_metaka", 0), 9) << "written before the launch ends";
}

TEST(MenuSwipe, SignFollowsTheHorizontalDirectionAndOnlyAMovingLiftCounts) {
    // Each path starts from a touch at (1000, 500). The diagonal ends 90 right and 120 away
    // vertically, and the root of 8100 + 14400 is 150. In the fourth case the finger is only 1 to
    // the left, yet that decides the sign of a length of about 200.
    struct Case {
        const char* what;
        std::vector<Vec2> path;  // held positions after the first; the finger lifts at the last one
        bool rest_before_lift;
        float length;
    } cases[] = {
        {"flick left", {{925, 500}, {850, 500}}, false, -150},
        {"flick right", {{1100, 500}, {1150, 500}}, false, 150},
        {"diagonal: size from both axes", {{950, 560}, {1090, 620}}, false, 150},
        {"up and a little left", {{999, 700}}, false, -std::sqrt(1.0f + 200.0f * 200.0f)},
        {"stops before lifting", {{700, 500}}, true, 0},
    };
    for (const Case& c : cases) {
        SwipeWorld s;
        // A leftover value that no swipe here produces. Without it, a tracker that never reset the
        // length could pass on a 0 from before.
        _swipe::length = 42;
        s.at(1000, 500, true);
        EXPECT_EQ(_swipe::length, 0) << c.what << ": a new touch starts at 0";
        for (const Vec2& p : c.path) s.at(p.x, p.y, true);
        // One more held frame at the same place. The lift itself adds no movement in any case, so
        // this resting frame is what turns the result into 0.
        if (c.rest_before_lift) s.at(c.path.back().x, c.path.back().y, true);
        s.at(c.path.back().x, c.path.back().y, false);
        EXPECT_NEAR(_swipe::length, c.length, 1e-3) << c.what;
    }
}

TEST(MenuSwipe, OnlyTheFirstTouchCounts) {
    SwipeWorld s;
    s.at(1000, 500, true);
    // A second finger comes down and lifts while the first one moves.
    s.w.input().set_extra_touches({Touch{1, TouchPhase::began, {100, 100}, {0, 0}}});
    s.at(900, 500, true);
    // The second finger lifts after moving 300 sideways. If the tracker followed it, the length
    // could not be relied on to end at 0 below.
    s.w.input().set_extra_touches({Touch{1, TouchPhase::ended, {400, 100}, {300, 0}}});
    s.at(850, 500, true);
    s.w.input().set_extra_touches({});
    s.at(850, 500, true);
    s.at(850, 500, false);
    EXPECT_EQ(_swipe::length, 0) << "the first finger rested before it lifted";
    s.at(1000, 500, true);
    s.at(1080, 500, true);
    s.w.input().set_extra_touches({Touch{1, TouchPhase::ended, {0, 0}, {0, 0}}});
    // The finger moves during the lifting frame itself, and that position counts: 1120 - 1000 is
    // 120, where the last held position would give 80.
    s.at(1120, 500, false);
    EXPECT_FLOAT_EQ(_swipe::length, 120);
}

// Each step changes x by 0.03. From 1 it takes 66 steps to reach -0.98; the next would give -1.01,
// so it is taken back and the value repeats once before climbing to -0.95. The y and z scales must
// stay as they were set.
TEST(Rotate, SwingsBetweenTheLimitsAndHoldsTheTurningPointForTwoSteps) {
    World w;
    w.create_scene("test");
    GameObject* o = w.create_object("coin");
    o->transform().local_scale = {1, 0.5f, 2};
    auto* r = o->add<fireline::_rotate>();
    w.step(kFrame);  // start: the first step at once
    std::vector<float> xs{o->transform().local_scale.x};
    // The world is not stepped here, so only these calls move the scale. 140 of them cover the way
    // down and the way back up to 1.
    for (int i = 0; i < 140; ++i) {
        r->rotate();
        xs.push_back(o->transform().local_scale.x);
    }
    // At 1 a step up is taken back: the first two values are both 1.
    EXPECT_FLOAT_EQ(xs[0], 1);
    EXPECT_NEAR(xs[1], 0.97f, 1e-5);
    // The bound lies between the lowest value, -0.98, and its neighbour, -0.95, so the first match
    // is the turning point.
    const auto at_low = std::find_if(xs.begin(), xs.end(), [](float x) { return x < -0.97f; });
    ASSERT_LT(at_low + 2, xs.end());
    EXPECT_NEAR(*at_low, -0.98f, 1e-4);
    EXPECT_NEAR(*(at_low + 1), *at_low, 1e-5) << "the turning point holds";
    EXPECT_NEAR(*(at_low + 2), -0.95f, 1e-4);
    EXPECT_GT(*std::min_element(xs.begin(), xs.end()), -1.0f);
    EXPECT_FLOAT_EQ(o->transform().local_scale.y, 0.5f);
    EXPECT_FLOAT_EQ(o->transform().local_scale.z, 2);
}

// The picture is fitted to the view's width and enlarged by 1.2. At 800 pixels it is 8 units wide,
// so the scale is 1.2 * 17.78 / 8, about 2.67. At 4000 pixels the same sum gives about 0.53, and
// the scale is 1 instead of shrinking the picture.
TEST(ResizeSprite, BlowsUpANarrowPictureAndLeavesAWideOne) {
    struct Case {
        const char* what;
        int width, height;  // pixels at 100 per unit; the view is 10 high and 17.78 wide
        float scale;
    } cases[] = {
        {"screen-shaped: width fit times 1.2", 1778, 1000, 1.2f * (10.0f / 1080 * 1920) / 17.78f},
        {"narrow", 800, 1000, 1.2f * (10.0f / 1080 * 1920) / 8.0f},
        {"much wider than the screen", 4000, 1000, 1},
    };
    for (const Case& c : cases) {
        World w(WorldConfig{{}, {}, {}, 1920, 1080});
        w.create_scene("test");
        GameObject* cam = w.create_object("Main Camera");
        cam->set_tag("MainCamera");
        cam->add<Camera>()->orthographicSize = 5;
        GameObject* o = w.create_object("bg");
        // A starting scale of 3 shows that the old scale is replaced, not multiplied, even for the
        // wide picture, which ends at 1.
        o->transform().local_scale = {3, 3, 3};
        auto sprite = std::make_shared<SpriteAsset>();
        sprite->width = c.width;
        sprite->height = c.height;
        o->add<SpriteRenderer>()->sprite = sprite;
        o->add<fireline::_ResizeSprite>();
        w.step(kFrame);
        EXPECT_NEAR(o->transform().local_scale.x, c.scale, 1e-3) << c.what;
        EXPECT_NEAR(o->transform().local_scale.y, c.scale, 1e-3) << c.what;
        EXPECT_NEAR(o->transform().local_scale.z, c.scale == 1 ? 1 : 1.2f, 1e-4) << c.what;
    }
}

// The carousel and the mode selection object, no scene around them.
struct UnlockWorld {
    World w;
    RecordingHost* host = nullptr;
    fireline::Panel_Main_Menu2* menu = nullptr;
    fireline::GameModeSelection* modes = nullptr;
    GameObject* offers = nullptr;
    UnlockWorld() {
        auto h = std::make_unique<RecordingHost>(&w.time().frame);
        // The world takes ownership of the host, so this plain pointer is valid only while the
        // world keeps it.
        host = h.get();
        w.set_host(std::move(h));
        w.create_scene("test");
        // Each position maps to itself, so pozicija and pozicija_vr agree unless a test sets them
        // apart.
        fireline::save_load_GlobalSettings::vr_Oruzja = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        offers = w.create_object("freeOffers");
        GameObject* m = w.create_object("Panel_main-menu2");
        // The panel stays inactive until freeOffers is assigned, so its activation already finds
        // the field filled.
        m->set_active(false);
        menu = m->add<fireline::Panel_Main_Menu2>();
        menu->freeOffers = offers;
        m->set_active(true);
        modes = w.create_object("GameModeSelection")->add<fireline::GameModeSelection>();
        w.step(kFrame);
        // Drops the calls made during start-up, so the tests can compare the whole recorded list.
        host->clear_calls();
    }
    std::vector<std::string> analytics() const {
        std::vector<std::string> out;
        for (const auto& c : host->calls())
            if (c.method == "callFlurry_single") out.push_back(c.arg.value_or(""));
        return out;
    }
};

// The carousel opens at the stored position when it is on the walk, the last one included; else at the start, with
// a warning.
TEST(Carousel, OpensAtTheStoredPositionUpToTheLast) {
    struct Case {
        int stored, opens_at;
        bool warns;
    } cases[] = {{0, 0, false}, {6, 6, false}, {11, 11, false}, {12, 12, false}, {13, 0, true}, {-1, 0, true}};
    for (const Case& c : cases) {
        World w;
        w.create_scene("test");
        fireline::save_load_GlobalSettings::vr_Oruzja = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        fireline::save_load_GlobalSettings::br_dostupnih_oruzja = 12;
        ASSERT_EQ(fireline::Panel_Main_Menu2::last_position(), 12);
        w.store().set_int("menu_pozicija", c.stored);
        GameObject* m = w.create_object("Panel_main-menu2");
        m->set_active(false);
        m->add<fireline::Panel_Main_Menu2>();
        // Counted just before activation, so only a line logged by the activation counts as the
        // warning.
        const std::size_t lines = w.log().lines().size();
        m->set_active(true);
        EXPECT_EQ(fireline::Panel_Main_Menu2::pozicija, c.opens_at) << "stored " << c.stored;
        EXPECT_EQ(fireline::Panel_Main_Menu2::pozicija_vr, c.opens_at) << "stored " << c.stored;
        EXPECT_EQ(w.log().lines().size() > lines, c.warns) << "stored " << c.stored;
    }
}

// The match is exact in case and spaces. The first answer sets both flags, so the second also
// shows that any other answer clears them and does not just leave them alone.
TEST(RewardVideo, StatusIsReadyOnlyForExactlyIma) {
    struct Case {
        const char* answer;
        bool ready;
    } cases[] = {{"ima", true},   {"Ima", false}, {"IMA", false}, {" ima", false},
                 {"ima ", false}, {"", false},    {"nema", false}};
    UnlockWorld u;
    for (const Case& c : cases) {
        u.menu->IzAS_statusRewardVideo(c.answer);
        u.modes->IzAS_statusRewardVideo(c.answer);
        EXPECT_EQ(fireline::Panel_Main_Menu2::imaRewardVideo, c.ready) << '"' << c.answer << '"';
        EXPECT_EQ(fireline::GameModeSelection::imaRewardVideo, c.ready) << '"' << c.answer << '"';
    }
}

TEST(RewardVideo, UnlockingTwiceStoresAndReportsAgain) {
    UnlockWorld u;
    fireline::Panel_Main_Menu2::pozicija = 8;
    fireline::Panel_Main_Menu2::pozicija_vr = 8;
    for (int i = 0; i < 2; ++i) {
        // Unlock hides the offers, so they are shown again to let the second pass prove that it
        // hides them too.
        u.offers->set_active(true);
        u.menu->Unlock();
        EXPECT_EQ(u.w.store().get_int("weaponUnlocked8", 0), 1);
        EXPECT_FALSE(u.offers->active_self());
    }
    EXPECT_EQ(u.analytics(), (std::vector<std::string>{"OdgledanReward PKM", "OdgledanReward PKM"}));
    EXPECT_EQ(u.menu->kojeOruzje, "OdgledanReward PKM");
}

// The request flag and the unlock are separate: the report clears unlockWeapon even when the
// carousel is inactive, but nothing is stored for position 9.
TEST(RewardVideo, AWatchedReportWithNoCarouselUpUnlocksNothingButClearsTheRequest) {
    UnlockWorld u;
    fireline::Panel_Main_Menu2::pozicija = 9;
    u.menu->ShowVideoAd();
    EXPECT_TRUE(fireline::GameModeSelection::unlockWeapon);
    EXPECT_EQ(u.analytics(), (std::vector<std::string>{"Reward_Video "}));
    u.menu->object().set_active(false);
    u.modes->IzAS_OdgledaoVideo("anything");
    EXPECT_FALSE(fireline::GameModeSelection::unlockWeapon);
    EXPECT_EQ(u.w.store().get_int("weaponUnlocked9", 0), 0);
}

// DaLiImaVideo sends a new question but returns the flag left by the last answer.
// PrikaziRewardVideo uses that flag up by setting it to false. The carousel's own method asks for
// the video first and reports the weapon name afterwards, and the expected list fixes that order.
TEST(RewardVideo, SecondPathAsksAndPlaysThroughTheHost) {
    UnlockWorld u;
    fireline::GameModeSelection::imaRewardVideo = true;
    EXPECT_TRUE(fireline::GameModeSelection::DaLiImaVideo(u.w)) << "the answer to the earlier question";
    fireline::GameModeSelection::PrikaziRewardVideo(u.w);
    EXPECT_FALSE(fireline::GameModeSelection::imaRewardVideo);
    fireline::Panel_Main_Menu2::pozicija_vr = 2;
    u.menu->PrikaziRewardVideo();
    std::vector<std::string> methods;
    for (const auto& c : u.host->calls()) methods.push_back(c.method);
    EXPECT_EQ(methods, (std::vector<std::string>{"ImaLiVideoReward", "ShowRewardVide0", "ShowRewardVide0",
                                                 "callFlurry_single"}));
    EXPECT_EQ(u.analytics(), (std::vector<std::string>{"Reward_Video: MG8"}));
}

}  // namespace
