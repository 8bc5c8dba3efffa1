// The ads facade: the host calls of each operation, the real-time poll for a ready video and the flag it
// clears, the video-watched callback on the real carousel, the exit-ad fallback and the device language.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

#include "../fixtures/host/host_world.h"
#include "host_facade/Ads.h"
#include "menu/GameModeSelection.h"
#include "menu/Panel_Main_Menu2.h"
#include "platform/session.h"
#include "platform/store/settings_store.h"

namespace {

using namespace platform;
using fireline::Ads;
using fixtures::HostWorld;

// The callbacks posted in these tests address their target as "Ads", so the object has to carry
// exactly that name.
Ads* add_ads(World& w) { return w.create_object("Ads")->add<Ads>(); }

// One row per operation: the call to make, the host method it must reach and the argument the host
// must record.
struct OpCase {
    const char* name;
    std::function<void(World&)> op;
    const char* method;
    const char* arg;  // "<none>": called without an argument
};

// Each row gets a new HostWorld, so the recorded calls belong to that operation alone. The same
// operation then runs twice more: against a host told to fail, where it must throw HostError, and
// in an editor world, where it must return quietly.
TEST(Ads, EachOperationMakesItsHostCallAndRaisesItsFailure) {
    const OpCase cases[] = {
        {"banner", [](World& w) { Ads::ShowBanner(w, "UP"); }, "ShowBanner", "UP"},
        {"hide", [](World& w) { Ads::HideBanner(w); }, "HideBanner", ""},
        {"interstitial", [](World& w) { Ads::ShowInterstitial(w); }, "ShowInterstitial", "<none>"},
        {"start", [](World& w) { Ads::ShowStartInterstital(w); }, "ShowStartInterstital", "<none>"},
        {"no admob", [](World& w) { Ads::ShowInterstitial_NoAdmob(w); }, "ShowInterstitial_NoAdmob", "<none>"},
        {"poll", [](World& w) { Ads::HaveWW(w); }, "HaveWW", ""},
        {"video", [](World& w) { Ads::ShowVideo(w, ""); }, "ShowVideo", ""},
        {"exit", [](World& w) { Ads::ShowExitPanel(w); }, "ShowExitPanel", "<none>"},
        {"share", [](World& w) { Ads::Share(w); }, "Share", "<none>"},
        {"rate", [](World& w) { Ads::Rate(w); }, "Rate", "<none>"},
        {"more", [](World& w) { Ads::MoreGames(w); }, "MoreGames", "<none>"},
        {"event", [](World& w) { Ads::FlurryCall(w, "Reward_Video "); }, "FlurryCall", "Reward_Video "},
    };
    for (const OpCase& c : cases) {
        HostWorld h("ads-op");
        c.op(*h.w);
        // Comparing the whole list catches a second, unwanted host call as well as a missing or
        // misnamed one.
        EXPECT_EQ(h.methods(), std::vector<std::string>{c.method}) << c.name;
        EXPECT_EQ(h.args(c.method), std::vector<std::string>{c.arg}) << c.name;

        // The failure is set only after the successful call has been checked, so the two outcomes
        // come from the same world and differ only in what the host does.
        h.host->fail(c.method);
        EXPECT_THROW(c.op(*h.w), HostError) << c.name;

        HostWorld editor("ads-op-editor", false);
        EXPECT_NO_THROW(c.op(*editor.w)) << c.name;
    }
}

TEST(Ads, OperationsAnswerByNameOnTheObject) {
    // The menu reaches the facade by registered name; the object forwards to the same host calls.
    HostWorld h("ads-byname");
    GameObject& o = add_ads(*h.w)->object();
    // Anything recorded while the component was being added is dropped here, so that the full list
    // compared below holds only the three sends.
    h.host->clear_calls();
    EXPECT_TRUE(o.send("ShowBanner", std::string("UP")));
    EXPECT_TRUE(o.send("ShowInterstitial_NoAdmob"));
    EXPECT_TRUE(o.send("FlurryCall", std::string("x")));
    EXPECT_EQ(h.methods(), (std::vector<std::string>{"ShowBanner", "ShowInterstitial_NoAdmob", "FlurryCall"}));
    EXPECT_EQ(h.args("ShowBanner"), std::vector<std::string>{"UP"});
}

// A frame count and the number of polls that must have gone out by the end of it, under a given
// time scale.
struct PollCase {
    double time_scale;
    int frames;  // of 0.25 s real time each
    int polls;
};

// The first frame runs at 0 s and frame n at (n - 1) * 0.25 s, with polls due at 0, 10, 20 and 30
// s. So 40 frames end at 9.75 s with one poll, frame 41 reaches 10 s and makes the second, frame
// 81 the third at 20 s and frame 121 the fourth at 30 s. A scale of 0 checks that even a stopped
// game keeps polling.
TEST(Ads, PollsForAReadyVideoEveryTenSecondsOfRealTime) {
    // Slow motion stretches game time, never the poll.
    const PollCase cases[] = {{1, 1, 1},     {1, 40, 1},    {1, 41, 2},     {1, 121, 4},
                              {0.05, 40, 1}, {0.05, 41, 2}, {0.05, 121, 4}, {0, 81, 3}};
    for (const PollCase& c : cases) {
        HostWorld h("ads-poll");
        // The scale is set before the facade exists, so its very first poll already runs under it.
        h.w->set_time_scale(c.time_scale);
        add_ads(*h.w);
        h.frames(c.frames, 0.25);
        EXPECT_EQ(h.count("HaveWW"), c.polls) << "scale " << c.time_scale << ", " << c.frames << " frames";
        EXPECT_EQ(h.args("HaveWW"), std::vector<std::string>(static_cast<std::size_t>(c.polls), ""));
    }
}

// The frames add up across the whole test: 4 at the start, one for each of the five texts and 31
// more make 40, ending at 9.75 s. The single frame after that is the one at 10 s. Adding or
// removing a text shifts this sum, and the 31 has to change with it.
TEST(Ads, AReadyVideoStaysReportedUntilTheNextPollOrRequest) {
    HostWorld h("ads-ready");
    add_ads(*h.w);
    h.frames(4, 0.25);  // the first poll went out at 0 s
    EXPECT_FALSE(Ads::IHaveWW);
    // Whatever text the host sends along, a ready report is a ready report.
    for (const char* text : {"", "ima", "nema", "True", "  ima  "}) {
        // Cleared by hand before each text; otherwise the first report would leave the flag up and
        // the other four would prove nothing.
        Ads::IHaveWW = false;
        h.w->post_callback("Ads", "SetVideoTrue", std::string(text));
        h.frames(1, 0.25);
        EXPECT_TRUE(Ads::IHaveWW) << "'" << text << "'";
    }
    h.frames(31, 0.25);  // up to 9.75 s: still before the second poll
    EXPECT_TRUE(Ads::IHaveWW);
    EXPECT_EQ(h.count("HaveWW"), 1);
    h.frames(1, 0.25);  // 10 s: the poll asks anew and forgets the old answer
    EXPECT_EQ(h.count("HaveWW"), 2);
    EXPECT_FALSE(Ads::IHaveWW);

    // The poll has just cleared the flag, so a new report raises it again. With VideoEnded set as
    // well, both flags start true and ShowVideo has to be what clears them.
    h.w->post_callback("Ads", "SetVideoTrue", std::string());
    h.frames(1, 0.25);
    ASSERT_TRUE(Ads::IHaveWW);
    Ads::VideoEnded = true;
    Ads::ShowVideo(*h.w, "");
    EXPECT_FALSE(Ads::IHaveWW);
    EXPECT_FALSE(Ads::VideoEnded);
}

// The flags are raised by hand here, as no host answers in the editor. Clearing them must not
// depend on a host call going through.
TEST(Ads, InTheEditorTheFlagsAreStillClearedAndNothingSetsThemAgain) {
    HostWorld h("ads-editor", false);
    add_ads(*h.w);
    Ads::IHaveWW = true;
    Ads::VideoEnded = true;
    Ads::HaveWW(*h.w);
    EXPECT_FALSE(Ads::IHaveWW);
    // HaveWW has just cleared the flag, so it is raised again to show that ShowVideo clears it
    // too.
    Ads::IHaveWW = true;
    Ads::ShowVideo(*h.w, "");
    EXPECT_FALSE(Ads::IHaveWW);
    EXPECT_FALSE(Ads::VideoEnded);
    // 100 frames reach 24.75 s and so pass the poll times at 10 and 20 s; the flag must still be
    // down afterwards.
    h.frames(100, 0.25);
    EXPECT_FALSE(Ads::IHaveWW);
}

// Called directly, HaveWW throws on a host failure, but the timed poll must turn the same failure
// into a log line. 81 frames cover the polls at 0, 10 and 20 s; the failed attempts are counted
// too, so three calls go with three log lines.
TEST(Ads, AFailingPollIsLoggedAndPollingGoesOn) {
    HostWorld h("ads-pollfail");
    h.host->fail("HaveWW");
    add_ads(*h.w);
    h.frames(81, 0.25);
    EXPECT_EQ(h.count("HaveWW"), 3);
    EXPECT_EQ(h.logged_count("HaveWW: host call HaveWW failed"), 3);
}

// 41 frames hold two poll times, 0 and 10 s. If the second copy polled as well, the count would be
// higher than 2. The instance must remain the first one, and an object named "Ads" must still be
// found.
TEST(Ads, OneFacadeAndOnePollPerRun) {
    HostWorld h("ads-one");
    Ads* first = add_ads(*h.w);
    add_ads(*h.w);  // a reloaded scene brings its own copy
    h.frames(41, 0.25);
    EXPECT_EQ(Ads::instance.get(), first);
    EXPECT_EQ(h.count("HaveWW"), 2);
    EXPECT_TRUE(h.w->find("Ads"));
}

// An empty stored_before means that no language is written at all, and an empty stored_after that
// none may appear.
struct LangCase {
    const char* name;
    int is_select_lang;  // -99: never stored
    const char* stored_before;
    const char* stored_after;
};

// A missing IsSelectLang and a stored 0 both let the device language in, replacing even a stored
// "de". With 1 the "de" stays, and -1 shows that other values than 0 block it as well, even with
// no language stored.
TEST(Ads, TheDeviceLanguageIsStoredOnlyWhileNoneWasChosen) {
    const LangCase cases[] = {
        {"first", -99, "", "sr"}, {"not chosen", 0, "de", "sr"}, {"chosen", 1, "de", "de"}, {"any other", -1, "", ""}};
    for (const LangCase& c : cases) {
        HostWorld h("ads-lang");
        SettingsStore& st = h.w->store();
        if (c.is_select_lang != -99) st.set_int("IsSelectLang", c.is_select_lang);
        if (*c.stored_before) st.set_string("Language", c.stored_before);
        // Saving the setup leaves the store without pending changes, so dirty() at the end speaks
        // only for what the callback wrote.
        st.save();
        add_ads(*h.w);
        h.w->post_callback("Ads", "SetLanguage", std::string("sr"));
        h.frames(1);
        EXPECT_EQ(st.get_string("Language"), c.stored_after) << c.name;
        EXPECT_FALSE(st.dirty()) << c.name;  // saved at once
    }
}

// On the real main scene: the carousel, the unlock keys and the menu's exit panel.
class AdsOnMenu : public ::testing::Test {
protected:
    // The process id in the name keeps test processes running at the same time out of each other's
    // data.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fireline-ads-menu-" + std::to_string(::getpid()));
    std::unique_ptr<Session> session;
    // Borrowed: the host itself is handed over at boot, so this pointer must not be used once the
    // session is reset.
    RecordingHost* host = nullptr;

    // Boots the real main scene, fills the store before stepping the first frames, then brings up
    // the carousel. The tests use Panel_Main_Menu2::Instance without checking it; the fatal
    // assertions here keep a test body from running when the setup did not get that far.
    void SetUp() override {
        std::filesystem::remove_all(dir);
        session =
            std::make_unique<Session>(SessionConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 1920, 1080, "main"});
        ASSERT_TRUE(session->boot([this](World& wd) {
            auto h = std::make_unique<RecordingHost>(&wd.time().frame);
            host = h.get();
            return h;
        }));
        // An identity list, where entry i holds i, keeps a position and the number in its
        // weaponUnlocked key the same.
        std::vector<int> identity(13);
        for (int i = 0; i < 13; ++i) identity[static_cast<std::size_t>(i)] = i;
        w().store().set_string("PrviPut", "no");
        w().store().set_ints("vr_Oruzja", identity);
        add_ads(w());
        frames(3);
        // The carousel comes up after the first menu; here it is shown at once.
        GameObject* carousel = w().find_path("InitMenu/Panel_main-menu2");
        ASSERT_TRUE(carousel);
        carousel->set_active(true);
        frames(2);
        ASSERT_TRUE(fireline::Panel_Main_Menu2::Instance);
    }
    // The session ends before its data folder is removed, so nothing it still holds or writes on
    // the way out meets a missing folder.
    void TearDown() override {
        session.reset();
        std::filesystem::remove_all(dir);
    }
    World& w() { return session->world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w().step(1.0 / 60);
    }
    // Both statics are moved together, so a test never leaves the carousel with two different
    // positions.
    void at_position(int p) {
        fireline::Panel_Main_Menu2::pozicija = p;
        fireline::Panel_Main_Menu2::pozicija_vr = p;
    }
    // Counts the host calls whose argument starts with the prefix; rfind from position 0 can match
    // only at the start. Calls without an argument are passed over before it is read.
    int events(const std::string& prefix) const {
        int n = 0;
        for (const auto& c : host->calls())
            n += c.method == "callFlurry_single" && c.arg && c.arg->rfind(prefix, 0) == 0;
        return n;
    }
    // Matches a complete log line rather than a part of it, so the double spaces in the expected
    // texts matter.
    bool logged(const std::string& text) {
        for (const auto& l : w().log().lines())
            if (l.text == text) return true;
        return false;
    }
    // Posts the host's report and runs one frame, after which its effects can be checked.
    void watched() {
        w().post_callback("Ads", "VideoEndedGood", std::string("rewarded"));
        frames(1);
    }
};

// The request is made at position 6 and the report arrives at position 8. Only weaponUnlocked8 may
// be set, because the position is read when the report comes in and is not remembered from the
// request.
TEST_F(AdsOnMenu, AWatchedVideoUnlocksThePositionShownWhenTheAnswerArrives) {
    at_position(6);
    fireline::Panel_Main_Menu2::Instance->ShowVideoAd();
    EXPECT_TRUE(fireline::GameModeSelection::unlockWeapon);
    at_position(8);  // the player walked on while the video played
    Ads::IHaveWW = true;
    watched();
    EXPECT_EQ(w().store().get_int("weaponUnlocked8"), 1);
    EXPECT_EQ(w().store().get_int("weaponUnlocked6"), 0);
    EXPECT_FALSE(Ads::IHaveWW);
    EXPECT_TRUE(Ads::VideoEnded);
    EXPECT_TRUE(logged("unlockWeapon  je  :  True"));
    EXPECT_TRUE(logged("IZ_AS_OdgledanVideo   pozvanUnlock"));
    EXPECT_TRUE(logged("IZ_AS_OdgledanVideo"));
    EXPECT_EQ(events("OdgledanReward "), 1);
}

// The first report uses up the request, so the second finds unlockWeapon false and only logs.
TEST_F(AdsOnMenu, ASecondWatchedReportForOneVideoUnlocksNothingMore) {
    at_position(6);
    fireline::Panel_Main_Menu2::Instance->ShowVideoAd();
    watched();
    ASSERT_EQ(w().store().get_int("weaponUnlocked6"), 1);
    // Moving to 9 makes a wrong second unlock visible: at 6 the key is already 1 and would hide
    // it.
    at_position(9);
    watched();  // the host reports the same video again
    EXPECT_EQ(w().store().get_int("weaponUnlocked9"), 0);
    EXPECT_EQ(events("OdgledanReward "), 1);
    EXPECT_TRUE(logged("unlockWeapon  je  :  False"));
    EXPECT_TRUE(logged("IZ_AS_NijeeeeOdgledanVideo  Nije otkljucano oruzje"));

    // A new request arms the next unlock.
    fireline::Panel_Main_Menu2::Instance->ShowVideoAd();
    watched();
    EXPECT_EQ(w().store().get_int("weaponUnlocked9"), 1);
    EXPECT_EQ(events("OdgledanReward "), 2);
}

// Covers the two conditions separately: first an active carousel with no request made, then a
// request flag raised by hand with the carousel switched off. Neither may unlock position 7 or
// send the reward event, though VideoEnded is still set by the report.
TEST_F(AdsOnMenu, AWatchedVideoWithoutARequestOrWithoutTheCarouselOnlyLogs) {
    at_position(7);
    watched();
    EXPECT_EQ(w().store().get_int("weaponUnlocked7"), 0);
    EXPECT_TRUE(logged("IZ_AS_NijeeeeOdgledanVideo  Nije otkljucano oruzje"));
    EXPECT_TRUE(Ads::VideoEnded);

    fireline::GameModeSelection::unlockWeapon = true;
    w().find_path("InitMenu/Panel_main-menu2")->set_active(false);
    watched();
    EXPECT_EQ(w().store().get_int("weaponUnlocked7"), 0);
    EXPECT_EQ(events("OdgledanReward "), 0);
}

TEST_F(AdsOnMenu, NoExitAdShowsTheGamesOwnExitPanel) {
    GameObject* panel = w().find_path("InitMenu/PanelEXIT");
    ASSERT_TRUE(panel);
    // Hidden first, so that finding it active afterwards can only be the callback's work.
    panel->set_active(false);
    w().post_callback("Ads", "NoExitPanelAd", std::string("none"));
    frames(1);
    EXPECT_TRUE(panel->active_self());
}

}  // namespace
