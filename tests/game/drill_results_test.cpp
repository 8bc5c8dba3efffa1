// Drill results: per profile, gun and drill, the best run (with its replay) and the last, kept by the desktop profile
// store across launches; a launch without a store keeps them for itself; what comes from outside is checked.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "desktop_host/desktop_host.h"
#include "desktop_host/local_profile.h"
#include "desktop_host/overlays.h"
#include "platform/backend/headless/scenario.h"
#include "platform/files/data_folder.h"
#include "platform/log/log.h"
#include "platform/session.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "state/drill_results.h"

namespace {

using namespace platform;
using namespace fireline;
namespace fs = std::filesystem;

// The process id in the name keeps test runs that happen at the same time apart. Inside one
// process the path stays the same for each test, so the folder has to be emptied between tests.
fs::path test_dir() { return fs::temp_directory_path() / ("fireline-drills-" + std::to_string(::getpid())); }

// Gives each test an empty data folder and lets it start several sessions on it in turn, which is
// how a restart is played. The folder is removed before a test as well as after it, so leftovers
// of a run that was killed before TearDown cannot be read as results.
struct DrillResultsTest : ::testing::Test {
    fs::path dir = test_dir();
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // An empty profile name leaves the choice to desktop/profile.json, which the tests with
    // hand-written files rely on. A boot that fails is reported here, but the session is still
    // returned and the test goes on with it.
    std::unique_ptr<Session> launch(const std::string& profile) {
        auto s =
            std::make_unique<Session>(SessionConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 1280, 720, "main"});
        EXPECT_TRUE(s->boot(desktop_host_factory(DesktopHostOptions{profile, ""})));
        return s;
    }
    // Matches part of a line and counts warnings alone, so the same words logged at another level
    // do not satisfy a test.
    bool warned(World& w, const std::string& part) {
        for (auto& l : w.log().lines())
            if (l.level == LogLevel::warning && l.text.find(part) != std::string::npos) return true;
        return false;
    }
};

// The replay texts "a" and "b" serve as name tags: whichever one the best run carries at the end
// tells which run won.
TEST(DrillRecord, TheBestRanksByScoreThenTimeThenHitsAndTheLastIsAlwaysTheNewest) {
    struct Case {
        DrillRun old_best, run;
        bool replaces;
    } cases[] = {
        {{600, 1, 90, "a"}, {900, 1, 95, "b"}, true},   // higher score, slower
        {{600, 1, 90, "a"}, {300, 1, 80, "b"}, false},  // lower score, faster
        {{600, 1, 90, "a"}, {540, 1, 90, "b"}, true},   // same score, fewer steps
        {{600, 2, 90, "a"}, {600, 3, 90, "b"}, true},   // same score and time, more hits
        {{600, 1, 90, "a"}, {600, 1, 90, "b"}, false},  // a tie keeps the first
    };
    for (const auto& c : cases) {
        // The inner call starts from no record, so old_best becomes the best unopposed, and the
        // outer call sets the new run against it. In the first case 95 beats 90 although 900 steps
        // are slower than 600; in the third the scores tie at 90 and 540 steps beat 600.
        const DrillRecord r = with_run(with_run(std::nullopt, c.old_best), c.run);
        EXPECT_EQ(r.best.replay, c.replaces ? "b" : "a") << c.run.score << " " << c.run.steps;
        EXPECT_EQ(r.last.steps, c.run.steps);
        // When the newest run is also the best, both entries carry its replay. Otherwise the last
        // run keeps its numbers and loses its replay, so a record holds at most one distinct
        // replay.
        EXPECT_EQ(r.last.replay, c.replaces ? "b" : "") << "only the best run's replay is kept";
        EXPECT_EQ(r.runs, 2);
    }
}

// Three launches on one folder: alice, bob, then alice again. The inner scopes destroy each
// session before the next one boots, so what the third launch finds can only have come from the
// files.
TEST_F(DrillResultsTest, AResultIsKeptBestAndLastPerProfileGunAndDrillAndSurvivesARestart) {
    {
        auto s = launch("alice");
        DrillResults& d = drill_results(s->world());
        d.record("mg1", "Ready", {300, 1, 80, "replay-1"});
        d.record("mg1", "Ready", {420, 1, 70, "replay-2"});
        d.record("pkm", "Ready", {200, 1, 95, "replay-3"});
        d.record("mg1", "Bursts", {900, 20, 410, "replay-4"});
        s->quit();
    }
    {
        auto s = launch("bob");
        drill_results(s->world()).record("mg1", "Ready", {250, 1, 85, "bob-1"});
        EXPECT_FALSE(drill_results(s->world()).find("pkm", "Ready")) << "alice's runs are not bob's";
        s->quit();
    }
    auto s = launch("alice");
    DrillResults& d = drill_results(s->world());
    const auto mg1 = d.find("mg1", "Ready");
    ASSERT_TRUE(mg1);
    // Score decides first: 80 beats 70, so the second run becomes only the last one and "replay-2"
    // is dropped. Both runs count, which makes runs 2.
    EXPECT_EQ(mg1->best, (DrillRun{300, 1, 80, "replay-1"}));
    EXPECT_EQ(mg1->last, (DrillRun{420, 1, 70, ""}));
    EXPECT_EQ(mg1->runs, 2);
    EXPECT_EQ(d.find("pkm", "Ready")->best.score, 95);
    EXPECT_EQ(d.find("mg1", "Bursts")->best.hits, 20);
    // A drill that was never run gives an empty optional, not a record full of zeros.
    EXPECT_FALSE(d.find("mg1", "Reload"));
}

// A bare World has no desktop host and so no store behind it. Each line asks for drill_results(w)
// anew, so the results have to live with the world and not with the returned reference.
TEST(DrillResultsForThisLaunch, WithoutAStoreResultsAreKeptForTheLaunch) {
    World w;
    drill_results(w).record("mg1", "Stoppage", {100, 1, 50, "r"});
    ASSERT_TRUE(drill_results(w).find("mg1", "Stoppage"));
    EXPECT_EQ(drill_results(w).find("mg1", "Stoppage")->best.replay, "r");
    // 60 beats 50, so this run becomes the best, but its replay is not valid UTF-8 and is blanked
    // while the numbers stay.
    drill_results(w).record("mg1", "Stoppage", {90, 1, 60, "\xc0\xaf"});
    EXPECT_EQ(drill_results(w).find("mg1", "Stoppage")->best, (DrillRun{90, 1, 60, ""})) << "the same checks hold";
}

// The limit is tested on both sides: exactly kMaxReplayBytes is kept, one byte more is not. The
// text with a NUL is built with an explicit length of 3, because a plain literal would end at the
// NUL and pass as "go".
TEST(DrillReplay, OnlyUtf8TextWithoutNulBytesIsKept) {
    struct Case {
        std::string text;
        bool kept;
    } cases[] = {
        {"fireline-replay 1\nframes 3\n", true},
        {"Wiśniewska \xf0\x9f\x8e\xaf", true},  // two- and four-byte forms
        {"", true},                             // no replay at all
        {std::string("go\0", 3), false},        // a NUL byte
        {"\xc0\xaf", false},                    // an overlong '/'
        {"\xed\xa0\x80", false},                // a surrogate
        {"\xf4\x90\x80\x80", false},            // past U+10FFFF
        {"\xe2\x82", false},                    // cut short
        {std::string(kMaxReplayBytes, 'x'), true},
        {std::string(kMaxReplayBytes + 1, 'x'), false},
    };
    // The message is cut to 40 bytes so that a failing overlong case does not print its whole
    // replay.
    for (const auto& c : cases) EXPECT_EQ(keepable_replay(c.text), c.kept) << c.text.substr(0, 40);
}

// Two degrees of refusal are told apart: an unknown drill, a bad gun name or a negative number
// refuses the whole run, while a bad replay costs only the replay.
TEST_F(DrillResultsTest, ResultsThatAreNotOnesAreRefusedWithAWarning) {
    auto s = launch("alice");
    DrillResults& d = drill_results(s->world());
    // This run gives the refused ones something to replace. The runs with negative steps or hits
    // claim a score of 1000, which would beat 80 if they got past the check.
    d.record("mg1", "Ready", {300, 1, 80, "good"});
    struct Case {
        const char* gun;
        const char* drill;
        DrillRun run;
    } cases[] = {
        {"mg1", "Sprint", {1, 1, 1, ""}},    {"../x", "Ready", {1, 1, 1, ""}},    {"", "Ready", {1, 1, 1, ""}},
        {"mg1", "Ready", {-5, 1, 1000, ""}}, {"mg1", "Ready", {5, -1, 1000, ""}},
    };
    for (const auto& c : cases) {
        const DrillRecord r = d.record(c.gun, c.drill, c.run);
        EXPECT_TRUE(warned(s->world(), "not a drill result to keep")) << c.gun << " " << c.drill;
        // Only the two cases with a negative number name a board that already holds a run, so only
        // they can show that record() hands back the earlier record on refusal.
        if (std::string(c.gun) == "mg1" && std::string(c.drill) == "Ready") {
            EXPECT_EQ(r.best.replay, "good") << "what there was comes back";
        }
    }
    EXPECT_EQ(d.find("mg1", "Ready")->runs, 1) << "nothing refused was counted";
    // One replay is a byte too long, one has a byte that UTF-8 does not allow, and one has a NUL
    // in the middle, where the length of 7 keeps the text behind it.
    for (const std::string& replay :
         {std::string(kMaxReplayBytes + 1, 'x'), std::string("go\xff\n"), std::string("go\0stop", 7)}) {
        // The first of these runs beats 80 with 5000. The other two tie with it in score, steps
        // and hits, so the first stays the best, yet each still counts as a run.
        const DrillRecord r = d.record("mg1", "Ready", {10, 1, 5000, replay});
        EXPECT_EQ(r.best.score, 5000) << "the numbers are kept";
        EXPECT_TRUE(r.best.replay.empty()) << "a replay that is overlong or not text is not";
    }
    s->quit();
    auto again = launch("alice");
    // The first good run and the three with a dropped replay make 4; the five refused runs add
    // nothing.
    EXPECT_EQ(drill_results(again->world()).find("mg1", "Ready")->runs, 4) << "and the file still reads";
}

// The leaderboard screen: the rounds board first, then a board per drill and gun, best first with time and hits.
TEST_F(DrillResultsTest, TheLeaderboardShowsEachDrillsBoardPerGunBesideTheRoundsBoard) {
    {
        auto s = launch("alice");
        drill_results(s->world()).record("mg1", "Ready", {300, 1, 80, ""});
        drill_results(s->world()).record("pkm", "Ready", {200, 3, 95, ""});
        s->quit();
    }
    {
        // Bob's 85 goes above alice's 80 on the mg1 board, while pkm has a run by alice alone.
        // This gives one board with two rows and one with a single row.
        auto s = launch("bob");
        drill_results(s->world()).record("mg1", "Ready", {250, 1, 85, ""});
        s->quit();
    }
    auto s = launch("alice");
    World& w = s->world();
    w.host().call("LeaderboardOpen", "0");
    GameObject* screen = w.find("leaderboard");
    ASSERT_TRUE(screen);
    auto* b = screen->get<DesktopLeaderboard>();
    // Both helpers use the child without a null check, so the path has to name an object that
    // exists, shown or hidden.
    auto text = [&](const std::string& path) { return screen->child("board/" + path)->get<Text>()->text; };
    auto shown = [&](const std::string& path) { return screen->child("board/" + path)->active_self(); };
    EXPECT_EQ(b->tab(), 0);
    // Tab 0 is the rounds board, which has a subtitle and no gun to choose. Drill runs do not fill
    // it, so it still reads as empty here.
    EXPECT_TRUE(shown("subtitle"));
    EXPECT_FALSE(shown("gun"));
    EXPECT_EQ(text("empty"), "No scores yet. Sign in and fire a few rounds.");

    screen->send("Tab", Arg(1));  // Ready: the guns in name order, MG1 first
    EXPECT_FALSE(shown("subtitle"));
    EXPECT_EQ(text("gun/name"), "MG1");
    EXPECT_EQ(text("row1/name"), "bob");
    EXPECT_EQ(text("row1/score"), "85");
    // Steps are turned into time at 60 a second: 250 / 60 gives 4.17 s, and pkm's 200 / 60 gives
    // 3.33 s. One hit is written in the singular.
    EXPECT_EQ(text("row1/detail"), "4.17 s   1 hit");
    EXPECT_EQ(text("row2/name"), "alice");
    EXPECT_EQ(screen->child("board/row2/name")->get<Text>()->color.b, 0.35f) << "the player's own row is marked";
    EXPECT_FALSE(shown("row3"));
    EXPECT_FALSE(shown("empty"));

    // Only mg1 and pkm have Ready runs, so the second step comes back to mg1. gun() gives the
    // lower-case key, the label its upper-case form.
    screen->send("NextGun");
    EXPECT_EQ(b->gun(), "pkm");
    EXPECT_EQ(text("gun/name"), "PKM");
    EXPECT_EQ(text("row1/detail"), "3.33 s   3 hits");
    EXPECT_FALSE(shown("row2"));
    screen->send("NextGun");
    EXPECT_EQ(b->gun(), "mg1") << "the arrows go round";

    screen->send("Tab", Arg(2));  // nobody has run Reload
    EXPECT_FALSE(shown("gun"));
    EXPECT_FALSE(shown("row1"));
    EXPECT_EQ(text("empty"), "No Reload runs yet. Start one from the drill card in the gun view.");
    screen->send("Tab", Arg(9));
    EXPECT_EQ(b->tab(), 2) << "a tab that is not one changes nothing";
    screen->send("Tab", Arg(1));
    EXPECT_EQ(b->gun(), "mg1") << "the gun shown last";
}

// Opened from the gun view, a drill's tab shows the board of the gun in hand.
TEST_F(DrillResultsTest, TheDrillBoardsOpenOnTheGunInHand) {
    DataFolder data(dir);
    data.make_dir("desktop");
    // Written by hand without version, runs or last, so a best run alone has to be enough to fill
    // a board. The scores differ, 80 for mg1 and 82 for mg6, so the row shows whose board was
    // opened.
    data.write_text("desktop/results.json", R"({"profiles":{"alice":{
        "mg1":{"Ready":{"best":{"steps":300,"hits":1,"score":80}}},
        "mg6":{"Ready":{"best":{"steps":280,"hits":1,"score":82}}}}}})");
    std::ostringstream err;
    ScenarioRunner runner({FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 1280, 720}, err);
    runner.desktop_host = desktop_host_factory({"alice", ""});
    // The script brings mg6 into the gun view before it opens the leaderboard. By name order alone
    // mg1 would come first, so seeing MG6 and 82 proves that the gun in hand decides. A result of
    // 0 means the script passed; otherwise err holds the reason.
    EXPECT_EQ(runner.run_text(R"(host desktop
pref PrviPut string no
pref vr_Oruzja ints 0,1,2,3,4,5,6,7,8,9,10,11,12
boot
frames 100
tap Canvas/ContinueBtn
frames 3
seconds 1.1
message InitMenu/Panel_main-menu2 choose 1
frames 12
expect-object InitMain/MasterParent/mg6 /activeInHierarchy true
call LeaderBoard LeaderboardOpen 0
frames 1
tap leaderboard/board/tabs/tab1
expect-object leaderboard/board/gun/name /text "MG6"
expect-object leaderboard/board/row1/score /text "\"82\""
expect-no-errors
quit
)"),
              0)
        << err.str();
}

// A results file that is not one is set aside; the profile beside it stays, and new results start a fresh file.
TEST_F(DrillResultsTest, ADamagedResultsFileIsSetAsideAndTheProfileStays) {
    DataFolder data(dir);
    data.make_dir("desktop");
    data.write_text("desktop/profile.json", R"({"name":"alice","signedIn":true})");
    // The text breaks off after alice's colon, so it cannot be parsed at all and no single entry
    // can be saved from it.
    data.write_text("desktop/results.json", "{\"profiles\": {\"alice\": ");
    auto s = launch("");
    EXPECT_TRUE(warned(s->world(), "desktop/results.json is damaged; set aside as desktop/results.json.damaged"));
    // The file set aside keeps the damaged text byte for byte, so nothing that was in it is lost.
    EXPECT_EQ(data.read_text("desktop/results.json.damaged").value_or(""), "{\"profiles\": {\"alice\": ");
    auto* host = dynamic_cast<DesktopHost*>(&s->world().host());
    ASSERT_TRUE(host);
    EXPECT_EQ(host->profile().name, "alice");
    EXPECT_TRUE(host->profile().signed_in);
    // Recording now and reading back after another launch shows that a usable results file stands
    // under the old name again.
    drill_results(s->world()).record("mg1", "Reload", {200, 1, 70, "r"});
    s->quit();
    auto again = launch("");
    EXPECT_EQ(drill_results(again->world()).find("mg1", "Reload")->best.replay, "r");
}

// Entries that cannot stand are dropped, each with a warning; a damaged replay alone loses only the replay.
TEST_F(DrillResultsTest, ADamagedEntryOrReplayLosesNothingElse) {
    DataFolder data(dir);
    data.make_dir("desktop");
    data.write_text("desktop/profile.json", R"({"name":"alice"})");
    // Each bad value sits next to good data, at a different depth: a profile that is a number, a
    // gun name with a path in it, an unknown drill, steps given as text, negative hits, and a
    // replay and a last run of the wrong type. Only mg1's Ready and Reload can be read.
    data.write_text("desktop/results.json", R"({"version":1,"profiles":{
        "alice":{
            "mg1":{"Ready":{"runs":2,"best":{"steps":300,"hits":1,"score":80,"replay":"good"},
                            "last":{"steps":400,"hits":1,"score":60}},
                   "Sprint":{"best":{"steps":1,"hits":1,"score":1}},
                   "Bursts":{"best":{"steps":"fast","hits":1,"score":1}},
                   "Reload":{"runs":1,"best":{"steps":250,"hits":1,"score":75,"replay":42},"last":"?"}},
            "../up":{"Ready":{"best":{"steps":1,"hits":1,"score":1}}},
            "pkm":{"Stoppage":{"runs":-3,"best":{"steps":100,"hits":-1,"score":1}}}},
        "bob":7}})");
    auto s = launch("");
    DrillResults& d = drill_results(s->world());
    // The optional is compared with a whole record, so an entry that was not found fails here too.
    // The last run has no replay in the file and reads as an empty one.
    EXPECT_EQ(d.find("mg1", "Ready"), (DrillRecord{{300, 1, 80, "good"}, {400, 1, 60, ""}, 2}));
    const auto reload = d.find("mg1", "Reload");
    ASSERT_TRUE(reload) << "the numbers of a run with a damaged replay are kept";
    EXPECT_EQ(reload->best, (DrillRun{250, 1, 75, ""}));
    EXPECT_EQ(reload->last, (DrillRun{250, 1, 75, ""})) << "a damaged last run reads as the best";
    EXPECT_FALSE(d.find("mg1", "Bursts"));
    EXPECT_FALSE(d.find("pkm", "Stoppage"));
    // Each warning has to name the entry and say what is wrong with it, so that a damaged file can
    // be traced to the spot.
    for (const char* w :
         {"'Sprint' is not a drill's results", "'Bursts': the best run has no whole steps",
          "'../up' is not a gun's results", "'bob' is not a profile's results",
          "'Reload': the best run's replay is not text", "'Stoppage': the best run has hits out of range"})
        EXPECT_TRUE(warned(s->world(), w)) << w;
}

}  // namespace
