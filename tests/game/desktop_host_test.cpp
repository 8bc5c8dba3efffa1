// The desktop host on the real main scene: its answers arrive a frame later at the objects that take them, its
// screens work on real time, and what it keeps (profile, scores, camera choice, analytics) stays in the data
// folder across launches.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "app/_initScript_globalVar.h"
#include "app/start_init.h"
#include "desktop_host/avatar.h"
#include "desktop_host/desktop_host.h"
#include "desktop_host/overlays.h"
#include "host_facade/Ads.h"
#include "host_facade/LeaderBoard.h"
#include "menu/GameModeSelection.h"
#include "platform/files/data_folder.h"
#include "platform/log/log.h"
#include "platform/session.h"
#include "platform/store/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/world.h"
#include "scene/first_use_guide.h"

namespace {

using namespace platform;
using namespace fireline;
namespace fs = std::filesystem;

// Tests count time in these steps: 60 frames are one second.
constexpr double kFrame = 1.0 / 60;
constexpr const char* kStore = "https://fireline.example/store";

// The process id keeps test programs running side by side out of each other's folders. Within one
// process the path stays the same, which is why the fixture empties it around each test.
fs::path test_dir() { return fs::temp_directory_path() / ("fireline-desktop-" + std::to_string(::getpid())); }

// One launch of the real game on the desktop host; a second launch on the same folder is a relaunch.
struct Launch {
    std::unique_ptr<Session> session;
    // Borrowed: the boot callback hands ownership to the session, so this pointer is good only as
    // long as the session lives.
    DesktopHost* host = nullptr;

    // An empty profile name leaves the choice to what the folder remembers. The 1920 by 1080
    // screen is also the area the flash test measures against.
    explicit Launch(const fs::path& dir, std::string profile = "") {
        session =
            std::make_unique<Session>(SessionConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 1920, 1080, "main"});
        DesktopHostOptions o{std::move(profile), kStore};
        EXPECT_TRUE(session->boot([&](World& w) {
            auto h = std::make_unique<DesktopHost>(w, o);
            host = h.get();
            return h;
        }));
    }
    World& world() { return session->world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world().step(kFrame);
    }
    // Compares whole lines, so the text passed in must match the log entry exactly, including its
    // spaces.
    bool logged(const std::string& text) {
        for (auto& l : world().log().lines())
            if (l.text == text) return true;
        return false;
    }
    GameObject* screen(const char* name) { return world().find(name); }
};

// Launches made inside one test share this folder, which is what turns a second one into a
// relaunch. Tests that loop over cases empty it themselves to start each case fresh.
struct DesktopHostTest : ::testing::Test {
    fs::path dir = test_dir();
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(DesktopHostTest, AnswersArriveAFrameLaterAtTheObjectsThatTakeThem) {
    Launch g(dir);
    g.frames(2);
    // The flag is static and may be left over from an earlier launch, so it is cleared first; only
    // the answer can then raise it.
    Ads::IHaveWW = false;
    g.host->call("HaveWW", "");
    EXPECT_FALSE(Ads::IHaveWW) << "a phone never answers inside the call";
    g.frames(1);
    EXPECT_TRUE(Ads::IHaveWW);

    GameModeSelection::imaRewardVideo = false;
    g.host->call("ImaLiVideoReward", "");
    g.frames(1);
    EXPECT_TRUE(GameModeSelection::imaRewardVideo);

    g.host->call("ShowExitPanel");
    g.frames(1);
    EXPECT_TRUE(g.world().find("PanelEXIT")) << "no exit ad: the game's own exit panel";

    EXPECT_THROW(g.host->call("ShowRewardVideo"), HostError) << "the host's own spelling has a zero";
    // These calls need only be accepted: the host must know each name, since an unknown one throws
    // as above.
    for (const char* ad : {"ShowBanner", "HideBanner", "ShowInterstitial", "ShowStartInterstital",
                           "ShowInterstitial_NoAdmob", "MoreGames"})
        EXPECT_NO_THROW(g.host->call(ad, "UP")) << ad;
}

TEST_F(DesktopHostTest, TheVideoCardRewardsOnlyAVideoWatchedToTheEnd) {
    struct Case {
        const char* method;
        bool watch;
        // Null for the closed cases, which never read it; only the watched branch looks for this
        // line.
        const char* log;  // what the game says when the answer arrives
        bool to_ads;      // answered with Ads.VideoEndedGood; otherwise GameModeSelection.IzAS_OdgledaoVideo
    } cases[] = {
        {"ShowVideo", true, "IZ_AS_OdgledanVideo   pozvanUnlock", true},
        {"ShowRewardVide0", true, "IZ_AS_OdgledanVideo   pozvanUnlock", false},
        {"ShowVideo", false, nullptr, false},
        {"ShowRewardVide0", false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.watch ? " watched" : " closed"));
        fs::remove_all(dir);
        Launch g(dir);
        g.frames(2);
        g.world().find_path("InitMenu/Panel_main-menu2")->set_active(true);
        g.frames(1);
        // Raised here so that the early close has something to clear; without it the
        // "onIncomplete" check would pass on a flag that was never set.
        GameModeSelection::unlockWeapon = true;
        Ads::VideoEnded = false;
        // At this scale five seconds of game time would need 6000 frames, while the checks below
        // expect the video to end at about 300.
        g.world().set_time_scale(0.05f);  // slow motion must not stretch the video
        g.host->call(c.method, "");
        GameObject* card = g.screen("video_card");
        ASSERT_TRUE(card);
        g.host->call(c.method, "");  // a second request while one plays is refused
        g.frames(1);
        if (c.watch) {
            // With the frame already run this makes 298 of the 300 frames in five seconds. The
            // four after it reach 302, enough for the end of the video and for the answer that
            // follows a frame later.
            g.frames(60 * 5 - 3);
            EXPECT_TRUE(g.screen("video_card")) << "still playing just before its five seconds";
            EXPECT_FALSE(g.logged(c.log));
            g.frames(4);
            EXPECT_TRUE(g.logged(c.log));
            // Both answers end in the same line; which one came shows in what only Ads.VideoEndedGood does.
            EXPECT_EQ(Ads::VideoEnded, c.to_ads);
            EXPECT_EQ(g.logged("unlockWeapon  je  :  True"), c.to_ads);
        } else {
            // Closing only queues the answer, so two frames pass before the flag is read.
            card->get<DesktopVideoCard>()->Close();
            g.frames(2);
            EXPECT_FALSE(GameModeSelection::unlockWeapon) << "onIncomplete";
            EXPECT_FALSE(g.logged("IZ_AS_OdgledanVideo"));
        }
        EXPECT_FALSE(g.screen("video_card"));
        EXPECT_TRUE(g.logged(c.watch ? "host: video watched to the end" : "host: video closed early"));
    }
}

TEST_F(DesktopHostTest, TheBackKeyClosesTheHostsTopScreenAndNeverReachesTheGame) {
    Launch g(dir);
    g.frames(100);  // past the start-up panels
    // Press and release both happen before the frame, so one step handles a complete key press and
    // each call closes at most one screen.
    auto back = [&] {
        g.world().input().key_down("back");
        g.world().input().key_up("back");
        g.frames(1);
    };
    // The opening order is not the closing order: the camera prompt is opened before the video,
    // yet it lies above it and must take the first press.
    g.host->call("LeaderboardOpen", "0");
    g.host->call("RequestCameraPremission");
    GameModeSelection::unlockWeapon = true;
    g.host->call("ShowVideo", "");
    back();
    EXPECT_FALSE(g.screen("camera_dialog")) << "the prompt is on top: it says no";
    EXPECT_TRUE(g.screen("video_card"));
    back();
    EXPECT_FALSE(g.screen("video_card"));
    // The card is gone at once, but the answer to the game needs one more frame.
    g.frames(1);
    EXPECT_FALSE(GameModeSelection::unlockWeapon) << "closed early: onIncomplete";
    back();
    EXPECT_FALSE(g.screen("leaderboard"));
    EXPECT_FALSE(g.logged("host: ShowExitPanel")) << "the game never saw those three presses";
    // The fourth press finds no host screen, so it is the first one to reach the game, whose own
    // handling then calls ShowExitPanel.
    back();
    EXPECT_TRUE(g.logged("host: ShowExitPanel")) << "with no host screen up the game has the key again";
}

TEST_F(DesktopHostTest, TheBackKeyOnTheCameraPromptAnswersNo) {
    Launch g(dir);
    g.frames(100);
    start_init::hasCameraPremission = true;  // so a "no" that never arrives shows
    // Starts at 0 so that a 1 afterwards could only come from the game hearing a yes.
    g.world().store().set_int("FlashUkljucen", 0);
    g.host->call("RequestCameraPremission");
    ASSERT_TRUE(g.screen("camera_dialog"));
    g.world().input().key_down("back");
    g.world().input().key_up("back");
    // One frame for the key to close the prompt and one for its answer to reach the game.
    g.frames(2);
    EXPECT_FALSE(g.screen("camera_dialog"));
    EXPECT_FALSE(start_init::hasCameraPremission) << "the game heard no";
    EXPECT_NE(g.world().store().get_int("FlashUkljucen", 0), 1);
    // The optional tells "never asked" from "asked and refused": an empty value would mean the
    // prompt's answer was lost, while a stored false is the refusal.
    ASSERT_TRUE(g.host->profile().camera.has_value()) << "the answer is remembered";
    EXPECT_FALSE(*g.host->profile().camera);
}

TEST_F(DesktopHostTest, SettingsWrittenDuringPlayAreThereWhenTheStoreOpensAfterQuit) {
    {
        Launch g(dir);
        g.frames(100);  // the menu writes the lifetime round count as it comes up
        ASSERT_TRUE(g.world().store().has("ukupno_metaka"));
        g.world().store().set_int("menu_pozicija", 7);
        g.world().store().set_bools("checkKontrole", {true, false, true});
        // Quit and the end of this block both come before the file is opened again, so the second
        // store reads what was really written and not what the running game still holds.
        g.session->quit();
    }
    Log log;
    // A bare store with its own log and no game around it, so nothing can fill in a missing value
    // on the way up.
    SettingsStore again(log);
    ASSERT_TRUE(again.open(dir / "settings.db"));
    EXPECT_TRUE(again.has("ukupno_metaka"));
    EXPECT_EQ(again.get_int("menu_pozicija"), 7);
    EXPECT_EQ(again.get_bools("checkKontrole"), (std::vector<bool>{true, false, true}));
}

TEST_F(DesktopHostTest, SignInAvatarAndRoundsBelongToTheLocalProfile) {
    {
        Launch g(dir, "Ana");
        g.frames(120);  // the menu signs in on its first frame and asks for the avatar a second later
        EXPECT_TRUE(LeaderBoard::Login);
        auto* name = g.world().find_path("InitMenu/Panel_main-menu1/btn_leaderboard/PlayerName")->get<Text>();
        EXPECT_EQ(name->text, "Ana");
        const fs::path avatar = dir / "UserIcon" / "avatar.png";
        ASSERT_TRUE(fs::exists(avatar));
        auto pic = load_picture_file(avatar);
        ASSERT_TRUE(pic.picture);
        EXPECT_EQ(pic.picture->width, 128);
        // The picture is made from the name alone, so making it again must give the same pixels as
        // the file on disk.
        EXPECT_EQ(pic.picture->rgba, make_avatar("Ana").rgba);
        auto* shown = g.world().find_path("InitMenu/Panel_main-menu1/btn_leaderboard/avatar")->get<Image>();
        ASSERT_TRUE(shown->sprite);
        EXPECT_EQ(shown->sprite->path, "UserIcon/avatar.png");

        // The text is a running count, an underscore and a board number. The board adds the
        // difference from the last count: 57, then 3 more, makes 60 for Ana. A malformed text is
        // logged with the last good one and changes nothing.
        g.host->call("AddScore", "57_0");
        g.host->call("AddScore", "60_0");  // 3 more rounds
        g.host->call("AddScore", "fifty_0");
        EXPECT_TRUE(g.logged("host: AddScore: not a score and board ('57_0'): 'fifty_0'"));
        g.world().store().set_int("ukupno_metaka", 60);  // the game's own count, which its menu sends next launch
    }
    {
        Launch g(dir, "Bo");
        // The menu must send its stored 60 before the next score arrives. That 60 becomes the
        // starting point, so 90 gives Bo 30 and not 90.
        g.frames(2);
        g.host->call("AddScore", "90_0");  // 30 rounds fired since the menu sent 60
        g.host->call("LeaderboardOpen", "0");
        GameObject* board = g.screen("leaderboard");
        ASSERT_TRUE(board);
        auto cell = [&](const char* path) { return board->child(path)->get<Text>()->text; };
        EXPECT_EQ(cell("board/row1/name"), "Ana");
        EXPECT_EQ(cell("board/row1/score"), "60");
        EXPECT_EQ(cell("board/row2/name"), "Bo");
        EXPECT_EQ(cell("board/row2/score"), "30");
        // Two profiles have scored, so the third row is hidden, and so is the message for an empty
        // board.
        EXPECT_FALSE(board->child("board/row3")->active_self());
        EXPECT_FALSE(board->child("board/empty")->active_self());

        g.host->call("LogOut", "");
        g.frames(1);
        EXPECT_FALSE(LeaderBoard::Login);
        g.host->call("AddScore", "500_0");  // signed out: not kept
    }
    // No name is passed, so both the name and the signed-out state have to come from the saved
    // profile.
    Launch g(dir);
    EXPECT_EQ(g.host->profile().name, "Bo") << "the changed name is remembered";
    EXPECT_FALSE(g.host->profile().signed_in);
}

TEST_F(DesktopHostTest, ANameThatIsNotUtf8IsRefusedAndSignInStillWorks) {
    const char* user = std::getenv("USER");
    // Copied before the variable is overwritten, because setenv may invalidate the pointer that
    // getenv returned. Afterwards that pointer is used only to tell whether the variable existed.
    const std::string saved_user = user ? user : "";
    ::setenv("USER", "Ana\xff", 1);
    {
        // Both sources of a name are unusable here, the one passed in and the account's, so the
        // host has to fall back to a third.
        Launch g(dir, "Bo\xfe");
        g.frames(120);
        EXPECT_TRUE(LeaderBoard::Login) << "sign-in goes on under a usable name";
        EXPECT_NE(g.host->profile().name, "Ana\xff");
        EXPECT_NE(g.host->profile().name, "Bo\xfe");
        g.host->call("AddScore", "57_0");
    }
    // The environment belongs to the whole process, so it is put back, or removed if it was not
    // there, before the relaunch and any later test.
    if (user) ::setenv("USER", saved_user.c_str(), 1);
    else ::unsetenv("USER");
    Launch g(dir);
    EXPECT_TRUE(g.host->profile().signed_in) << "the profile was saved";
}

TEST_F(DesktopHostTest, AnEmptyBoardAsksOnlyForWhatIsMissing) {
    Launch g(dir, "Ana");
    struct Case {
        bool signed_in;
        bool asks_to_sign_in;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        g.host->call(c.signed_in ? "LogIn" : "LogOut", "");
        g.frames(1);
        // Scores are kept per board, so a number that no test step has scored on gives the empty
        // view whoever is signed in.
        g.host->call("LeaderboardOpen", "3");  // a board nobody has scored on
        GameObject* board = g.screen("leaderboard");
        ASSERT_TRUE(board);
        GameObject* empty = board->child("board/empty");
        ASSERT_TRUE(empty && empty->active_self());
        const std::string said = empty->get<Text>()->text;
        EXPECT_EQ(said.find("Sign in") != std::string::npos, c.asks_to_sign_in) << said;
        EXPECT_NE(said.find("No scores yet"), std::string::npos) << said;
        board->get<DesktopLeaderboard>()->Close();
        // The screen must be gone before the next case, which looks it up by the same name and
        // would otherwise read the old message.
        g.frames(1);
    }
}

TEST_F(DesktopHostTest, TheAvatarIsOnlyWrittenInsideTheDataFolder) {
    Launch g(dir);
    g.host->call("LogIn", "");
    // Four kinds of refusal: an absolute path elsewhere, one that starts with the data folder but
    // climbs out through "..", a relative one, and an empty one. Only the full path inside the
    // data folder is taken.
    for (const std::string& folder :
         {std::string("/tmp"), (dir / ".." / "elsewhere").string(), std::string("UserIcon"), std::string("")})
        EXPECT_THROW(g.host->call("SetIconPath", folder), HostError) << folder;
    EXPECT_FALSE(fs::exists(dir.parent_path() / "elsewhere"));
    EXPECT_NO_THROW(g.host->call("SetIconPath", (dir / "UserIcon").string()));
    EXPECT_TRUE(fs::exists(dir / "UserIcon" / "avatar.png"));
}

TEST_F(DesktopHostTest, TheCameraPromptIsAskedOnceAndItsAnswerRemembered) {
    struct Case {
        bool allow;
        const char* sent;
    } cases[] = {{true, "True"}, {false, "False"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        fs::remove_all(dir);
        {
            // The inner block ends this launch before the next one opens the same folder, so the
            // second can know the answer only from disk.
            Launch g(dir);
            g.frames(2);
            EXPECT_FALSE(g.host->call_bool("HasCameraaPremission"));
            g.host->call("RequestCameraPremission");
            GameObject* dialog = g.screen("camera_dialog");
            ASSERT_TRUE(dialog);
            auto* d = dialog->get<DesktopDialog>();
            c.allow ? d->Allow() : d->Deny();
            g.frames(2);
            EXPECT_EQ(start_init::hasCameraPremission, c.allow);
            EXPECT_FALSE(g.screen("camera_dialog"));
        }
        Launch g(dir);
        EXPECT_EQ(g.host->call_bool("HasCameraaPremission"), c.allow);
        g.host->call("RequestCameraPremission");
        // The two answers differ after a relaunch: a remembered yes keeps the prompt away, while a
        // remembered no lets the game ask again.
        EXPECT_EQ(g.screen("camera_dialog") != nullptr, !c.allow) << "a granted permission is not asked again";
    }
}

TEST_F(DesktopHostTest, ShareRateFlashVibrateAndAnalyticsStayOnThisMachine) {
    Launch g(dir);
    g.frames(2);
    g.host->call("Share");
    EXPECT_NE(g.world().clipboard().find(kStore), std::string::npos);
    ASSERT_TRUE(g.screen("notice"));
    g.host->call("Rate");
    ASSERT_FALSE(g.world().opened_urls().empty());
    EXPECT_EQ(g.world().opened_urls().back(), kStore);
    // Three seconds, by which time the notice has to have removed itself.
    g.frames(60 * 3);
    EXPECT_FALSE(g.screen("notice")) << "the notice fades away";

    g.host->call("Flash", "");
    ASSERT_TRUE(g.screen("flash"));
    // A quarter of a second; the flash object itself must be gone, not just faded out.
    g.frames(15);
    EXPECT_FALSE(g.screen("flash"));
    const int before = g.world().rumbles();
    g.host->call("Vibrate", "");
    EXPECT_EQ(g.world().rumbles(), before + 1);

    g.host->call("callFlurry_single", "Reward_Video ");
    g.host->call("FlurryCall", "two\nlines");
    // Read while the game is still running, so each event has to be in the file as soon as its
    // call returns.
    std::ifstream log(dir / "desktop" / "analytics.log");
    std::string all((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(all.find("\tReward_Video \n"), std::string::npos);
    // The line break inside the event becomes a space, while the trailing space of the event
    // before it is kept as sent.
    EXPECT_NE(all.find("\ttwo lines\n"), std::string::npos) << "one event, one line";
}

TEST_F(DesktopHostTest, ALongBurstFlashesAtMostThreeTimesASecondSoftlyAndNotOverTheWholeScreen) {
    Launch g(dir);
    g.frames(2);
    // Two seconds of shots at 10 a second, each asking for the flash.
    int starts = 0;
    float last_alpha = 0, brightest = 0, biggest = 0;
    std::vector<int> start_frames;
    for (int f = 0; f < 120; ++f) {
        // Twenty requests in 120 frames. With starts at least 20 frames apart, the next request
        // that fits comes 24 frames after the last start, so starts at 0, 24, 48, 72 and 96 would
        // make five, within the limits below.
        if (f % 6 == 0) g.host->call("Flash", "");
        g.frames(1);
        GameObject* flash = g.screen("flash");
        const auto* light = flash ? flash->child("light")->get<Image>() : nullptr;
        // A missing flash counts as dark, so a new one after a gap is seen as a rise.
        const float a = light ? light->color.a : 0;
        // A start is any frame brighter than the one before. The small margin keeps rounding from
        // counting, and a flash that brightened over several frames would count more than once.
        if (a > last_alpha + 1e-4f) ++starts, start_frames.push_back(f);
        last_alpha = a;
        brightest = std::max(brightest, a);
        if (light) {
            // The lit child is measured, not the flash object that holds it, as a share of the
            // full screen area.
            const UiRect r = light->object().get<RectTransform>()->screen_rect();
            biggest = std::max(biggest, r.width() * r.height() / (1920.0f * 1080.0f));
        }
    }
    EXPECT_GE(starts, 4) << "the burst still shows";
    EXPECT_LE(starts, 6) << "no more than 3 a second over 2 seconds";
    for (std::size_t i = 1; i < start_frames.size(); ++i)
        EXPECT_GE(start_frames[i] - start_frames[i - 1], 20) << "a third of a second apart";
    EXPECT_LE(brightest, 0.4f) << "softer than a white-out";
    EXPECT_LT(biggest, 0.25f) << "less than a quarter of the screen";
}

TEST_F(DesktopHostTest, DamagedFilesAreSetAsideAndTheDefaultsCarryOn) {
    DataFolder data(dir);
    data.make_dir("desktop");
    data.write_text("desktop/profile.json", "{ not json");
    // This one is valid JSON but a list, not the expected shape, and it has to be set aside just
    // like the text that does not parse.
    data.write_text("desktop/scores.json", "[1, 2]");
    Launch g(dir);
    EXPECT_EQ(g.host->profile().name, account_name());
    EXPECT_EQ(data.read_text("desktop/profile.json.damaged").value_or(""), "{ not json");
    EXPECT_TRUE(data.exists("desktop/scores.json.damaged"));
}

// Something that is not a file where the profile goes (a folder, a link out of the data folder), or a file where
// its folder goes, would lose every answer saved after it without a word: it is moved aside with a warning that
// names it, and the answers given then are kept. What was there stays under the new name.
TEST_F(DesktopHostTest, ADamagedProfilePathIsSetAsideAndTheNextAnswersAreKept) {
    // Each case damages the folder before the profile is loaded, then checks the warning, the
    // moved item and a save followed by a fresh load.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        const char* warned;  // the path the warning names
        const char* aside;   // where it was moved
    } cases[] = {
        {"profile-is-a-folder",
         [](const fs::path& d) {
             // The file inside shows that the folder is moved with its contents and not emptied or
             // replaced.
             fs::create_directories(d / "desktop/profile.json");
             std::ofstream(d / "desktop/profile.json/keep.txt") << "mine";
         },
         "desktop/profile.json", "desktop/profile.json.damaged/keep.txt"},
        {"folder-is-a-file", [](const fs::path& d) { std::ofstream(d / "desktop") << "mine"; }, "desktop",
         "desktop.damaged"},
        {"profile-links-out",
         [](const fs::path& d) {
             fs::create_directories(d / "desktop");
             // Lies beside the test folder so that the link really leads out of it. Its name
             // contains the folder's name, and so the process id.
             std::ofstream(d.parent_path() / (d.filename().string() + "-outside.json")) << R"({"name": "Out"})";
             fs::create_symlink(d.parent_path() / (d.filename().string() + "-outside.json"),
                                d / "desktop/profile.json");
         },
         "desktop/profile.json", "desktop/profile.json.damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        DataFolder data(dir);
        c.damage(dir);
        {
            Log log;
            LocalProfile profile(&data, log);
            bool warned = false;
            for (const auto& l : log.lines())
                warned |= l.level == LogLevel::warning && l.text.find(c.warned) != std::string::npos;
            EXPECT_TRUE(warned) << (log.lines().empty() ? "nothing logged" : log.lines().back().text);
            // Both values are set here and read back below by a second profile, so a save that
            // went nowhere would show.
            profile.signed_in = true;
            profile.camera = true;
            EXPECT_TRUE(profile.save());
        }
        // symlink_status looks at the link itself, so a moved link counts as kept without its
        // target being consulted.
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / c.aside))) << "what was there is kept";
        Log log;
        LocalProfile again(&data, log);
        EXPECT_TRUE(again.signed_in);
        EXPECT_EQ(again.camera, std::optional<bool>(true));
        // A quiet log means the first load repaired the path for good. The message is built only
        // on failure, when there is at least one line to show.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    }
    // Outside the test folder, so the fixture's cleanup does not reach it.
    fs::remove(dir.parent_path() / (dir.filename().string() + "-outside.json"));
}

TEST_F(DesktopHostTest, GuidedGunsAreKeptPerProfileAndAnOddEntryLosesNothingElse) {
    fs::create_directories(dir / "desktop");
    // Two odd entries on purpose: a number in Ana's list and a plain string where Bo's list
    // belongs. Each may be dropped, but the name, the sign-in and "mg7" must survive.
    std::ofstream(dir / "desktop" / "profile.json")
        << R"({"name": "Ana", "signedIn": true, "guidedGuns": {"Ana": ["mg7", 3], "Bo": "mg4"}})";
    {
        Launch g(dir);
        // The slot holds a weak pointer, so it has to be locked to be used, and the lock is empty
        // once the owner is gone.
        auto memory = g.world().service<GuideMemorySlot>().memory.lock();
        ASSERT_TRUE(memory);
        EXPECT_TRUE(memory->seen("mg7"));
        EXPECT_FALSE(memory->seen("mg4")) << "Bo's guns are not Ana's";
        EXPECT_TRUE(g.host->profile().signed_in) << "the rest of the profile is read";
        memory->remember("pkm");
    }
    Launch g(dir, "Bo");
    auto memory = g.world().service<GuideMemorySlot>().memory.lock();
    EXPECT_FALSE(memory->seen("pkm"));
    // Bo's launch must leave Ana's list alone: it still has "mg7" from the file and "pkm" from the
    // first launch, without the number.
    EXPECT_EQ(g.host->profile().guided.at("Ana"), (std::set<std::string>{"mg7", "pkm"}));
}

TEST(DesktopProfile, NamesAndScoresFromOutsideAreChecked) {
    EXPECT_EQ(clean_profile_name("  Ana  ").value_or("?"), "Ana");
    for (const char* bad : {"", "   ", "tab\tinside\x01", "a-name-that-is-far-too-long-to-show"})
        EXPECT_FALSE(clean_profile_name(bad)) << bad;
    // Names come from the command line and the account: bytes that are not UTF-8 are refused with a reason, and the
    // 24-character limit counts characters, not bytes.
    const std::string cyrillic13 = "\u0410\u043d\u0430\u0441\u0442\u0430\u0441\u0438\u044f\u041f\u0435\u0442\u0440";
    std::string cyrillic24, cyrillic25;
    for (int i = 0; i < 24; ++i) cyrillic24 += "\u0416";
    cyrillic25 = cyrillic24 + "\u0416";
    // The refused rows cover a byte that UTF-8 never uses, a sequence cut short, an overlong form,
    // a surrogate and a control character. The last row shows that two-byte and four-byte
    // characters are accepted.
    struct Name {
        std::string text;
        bool ok;
    } names[] = {{cyrillic13, true},
                 {cyrillic24, true},
                 {cyrillic25, false},
                 {"Ana\xff", false},
                 {"Ana\xc3", false},
                 {"\xc0\xaf", false} /* overlong */,
                 {"\xed\xa0\x80", false} /* surrogate */,
                 {"a\xc2\x85"
                  "b",
                  false} /* C1 control */,
                 {"Jos\xc3\xa9 \xf0\x9f\x94\xa5", true}};
    for (const Name& n : names) {
        std::string why;
        EXPECT_EQ(clean_profile_name(n.text, &why).has_value(), n.ok) << n.text;
        if (!n.ok) {
            EXPECT_FALSE(why.empty()) << n.text;
        }
    }
    std::string why;
    clean_profile_name("Ana\xff", &why);
    EXPECT_NE(why.find("UTF-8"), std::string::npos) << why;
    // Both parts must be plain digits and fit their type: a missing part, a sign, a space or a
    // 20-digit score gives no result. The numbers in the failing rows are never read.
    struct Score {
        const char* text;
        bool ok;
        long long score;
        int board;
    } scores[] = {{"57_0", true, 57, 0}, {"0_0", true, 0, 0},    {"12_3", true, 12, 3},
                  {"_0", false, 0, 0},   {"57_", false, 0, 0},   {"57", false, 0, 0},
                  {"-1_0", false, 0, 0}, {"5 7_0", false, 0, 0}, {"99999999999999999999_0", false, 0, 0}};
    for (const Score& s : scores) {
        auto r = parse_score(s.text);
        EXPECT_EQ(r.has_value(), s.ok) << s.text;
        if (r) {
            EXPECT_EQ(std::make_pair(r->score, r->board), std::make_pair(s.score, s.board)) << s.text;
        }
    }
    EXPECT_EQ(parse_board("3").value_or(-1), 3);
    // The whole text has to be the number, so a sign, a hex prefix or a trailing space is refused
    // and not partly read.
    for (const char* bad : {"", "-1", "0x1", "1 "}) EXPECT_FALSE(parse_board(bad)) << bad;
    EXPECT_NE(make_avatar("Ana").rgba, make_avatar("Bo").rgba);
    EXPECT_EQ(store_page_from(R"({"storePage": "https://x.example/"})"), "https://x.example/");
    EXPECT_EQ(store_page_from("not json"), "");
}

}  // namespace
