// The game as the online board's client, against a real HTTP board on 127.0.0.1 (board_peer.h): nothing leaves
// the machine without a server named and the player's switch on; each new best goes with its replay and the
// install's token; busy answers keep the run for later, refusals drop it with the reason; the queue outlives the
// game; a drill's board shows the world's top ten and the player's rank; the player can withdraw their name.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

#include "../platform/net/local_server.h"
#include "board_peer.h"
#include "desktop_host/board_client.h"
#include "desktop_host/board_settings.h"
#include "desktop_host/desktop_host.h"
#include "desktop_host/overlays.h"
#include "platform/backend/headless/scenario.h"
#include "platform/files/data_folder.h"
#include "platform/session.h"
#include "platform/store/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "scene/range_drills.h"
#include "state/drill_results.h"

namespace {

using namespace platform;
using namespace fireline;
using board_test::BoardPeer;
using board_test::Scripted;
namespace fs = std::filesystem;
using nlohmann::json;

// Nothing listens there, as with a server that is down.
std::string dead_base() { return "http://127.0.0.1:" + std::to_string(fireline_test_net::closed_port()); }

// Builds just enough of a replay for the client to send: a header, a few frames and a result line.
// Mind the order: score comes first here, while the results passed to record start with steps, so
// {82, 1, 87, ...} goes with replay_of(87, 82).
std::string replay_of(int score, int steps) {
    return std::string(kReplayMagic) +
           " version=1 drill=Ready gun=m60\nframes 3\nresult score=" + std::to_string(score) +
           " steps=" + std::to_string(steps) + " hits=1\n";
}

// Gives the whole row of 20 switches with the rest off. The index is not checked, so kBoardSwitch
// has to stay below 20.
std::vector<bool> switches(bool board_on) {
    std::vector<bool> sw(20, false);
    sw[kBoardSwitch] = board_on;
    return sw;
}

// Each test gets its own peer and an empty data folder. Launching twice on the same folder stands
// for restarting the game, and wiping the folder stands for a new install. The process id in the
// path keeps test programs that run side by side apart.
struct BoardClientTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("fireline-board-" + std::to_string(::getpid()));
    BoardPeer peer;

    void SetUp() override {
        fs::remove_all(dir);
        set_switch(true);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes the switch straight into settings.db before a launch, so the game finds it as a saved
    // setting. A test that wipes the folder must call this again, because the settings go with it.
    void set_switch(bool on) {
        Log quiet;
        SettingsStore st(quiet);
        st.open(dir / "settings.db");
        st.set_string("PrviPut", "no");
        st.set_bools("checkKontrole", switches(on));
        st.save();
    }
    std::unique_ptr<Session> launch(const std::string& base, const std::string& profile = "Ana") {
        SessionConfig c{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 1280, 720, "main"};
        c.board_server = base;
        auto s = std::make_unique<Session>(c);
        // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_TRUE(s->boot(desktop_host_factory(DesktopHostOptions{profile, ""})));
        return s;
    }
    // The game's frames while real time passes, until done() holds or five seconds are up.
    static bool play_until(Session& s, const std::function<bool()>& done, double seconds = 5) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            // The limit is in real time but the game advances 1/60 s for each 2 ms pause, so game
            // time runs faster. Five seconds allow at most 2500 frames, about 41 s in the game,
            // which leaves room for a Retry-After of a few seconds.
            if (std::chrono::steady_clock::now() > until) return false;
            s.world().step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Plays a fixed number of frames with no condition to wait for. It serves to let an answer
    // arrive or to show that nothing more is sent.
    static void play(Session& s, int frames) {
        for (int i = 0; i < frames; ++i) {
            s.world().step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::optional<json> file(const std::string& rel) const {
        std::ifstream in(dir / rel);
        if (!in) return std::nullopt;
        // The last argument turns exceptions off: a file that is not JSON comes back as a
        // discarded value, while a file that can't be opened gives no value.
        return json::parse(in, nullptr, false);
    }
    static bool logged(World& w, LogLevel level, const std::string& part) {
        for (const auto& l : w.log().lines())
            if (l.level == level && l.text.find(part) != std::string::npos) return true;
        return false;
    }
    // The leaderboard opened on the Ready tab; the caller turns to the gun.
    static GameObject* open_ready_board(World& w) {
        w.host().call("LeaderboardOpen", "0");
        GameObject* screen = w.find("leaderboard");
        // The screen may be null if it was not found, and callers assert on it before use.
        if (screen) screen->send("Tab", Arg(1));
        return screen;
    }
    // Returns a marker instead of failing when the object or its Text is missing, so a comparison
    // shows in its message that nothing was there.
    static std::string text(GameObject* screen, const std::string& path) {
        GameObject* o = screen->child(path);
        return o && o->get<Text>() ? o->get<Text>()->text : "(none)";
    }
};

// Two launches, each lacking one of the two conditions for posting. Both record a run that would
// otherwise be sent, so the silence is not for want of something to post.
TEST_F(BoardClientTest, NothingIsSentWithoutAServerOrWithTheSwitchOff) {
    struct Case {
        bool named, on;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.named ? "server named" : "no server") + (c.on ? ", switch on" : ", switch off"));
        fs::remove_all(dir);
        set_switch(c.on);
        auto s = launch(c.named ? peer.base() : "");
        World& w = s->world();
        drill_results(w).record("m60", "Ready", {82, 1, 87, replay_of(87, 82)});
        GameObject* screen = open_ready_board(w);
        ASSERT_TRUE(screen);
        // 90 frames are 1.5 s in the game, time enough for a request to show up if one were made.
        play(*s, 90);
        // The panel depends on the server alone: it also shows with the switch off, and then says
        // how to turn posting on.
        EXPECT_EQ(screen->child("online")->active_self(), c.named) << "the world board's panel shows for a server";
        if (c.named) {
            EXPECT_EQ(text(screen, "online/status"), "Posting is off. Turn it on under ONLINE in the settings.");
        }
        // The game quits before the checks, so a request or a file made on the way out would be
        // caught too.
        s->quit();
        EXPECT_TRUE(peer.seen().empty()) << peer.seen().size() << " requests reached the server";
        EXPECT_FALSE(fs::exists(dir / "desktop/board_queue.json"));
        EXPECT_FALSE(fs::exists(dir / "desktop/board_token.json")) << "no token is made for nothing";
    }
}

// Follows one run from the result to the request, then launches again on the same folder to see
// the token reused. The inner block ends the first game before the second opens that folder.
TEST_F(BoardClientTest, ANewBestIsPostedWithItsReplayAndTheInstallsToken) {
    std::string token;
    {
        auto s = launch(peer.base());
        World& w = s->world();
        DrillResults& d = drill_results(w);
        d.record("m60", "Ready", {82, 1, 87, replay_of(87, 82)});
        // The peer sees the request before the client has handled the answer, so waiting for the
        // post alone would be too early. The queue empties once the answer is in.
        ASSERT_TRUE(play_until(*s, [&] { return peer.seen("POST").size() == 1 && board_client(w)->queue().empty(); }));
        const auto post = peer.seen("POST")[0];
        EXPECT_EQ(post.path, "/v1/runs");
        EXPECT_EQ(post.content_type, "application/json");
        EXPECT_EQ(post.body["board"], "ready.m60");
        EXPECT_EQ(post.body["name"], "Ana");
        EXPECT_EQ(post.body["replay"], replay_of(87, 82));
        token = post.body.value("token", "");
        // 43 characters is the length of 32 bytes in URL-safe Base64 without padding.
        EXPECT_TRUE(std::regex_match(token, std::regex("[A-Za-z0-9_-]{43}"))) << token;
        const auto kept = file("desktop/board_token.json");
        ASSERT_TRUE(kept);
        EXPECT_EQ((*kept)["token"], token) << "kept in the data folder";
        EXPECT_TRUE(logged(w, LogLevel::info, "board: posted the ready.m60 run of 'Ana'; world rank 1"));

        // Neither result may be posted: the first has more steps and a lower score than the 82 and
        // 87 before it, and the second is the first on its drill but has no replay.
        d.record("m60", "Ready", {90, 1, 86, replay_of(86, 90)});  // slower: not a best
        d.record("m60", "Reload", {0, 0, 0, ""});                  // no replay to check
        play(*s, 60);
        EXPECT_EQ(peer.seen("POST").size(), 1u) << "only a new best with its replay is posted";
        // The token is what proves ownership of the name, so it must not show up in the log at any
        // level.
        for (const auto& l : w.log().lines()) EXPECT_EQ(l.text.find(token), std::string::npos) << l.text;
        s->quit();
    }
    auto s = launch(peer.base());
    drill_results(s->world()).record("m60", "Ready", {70, 1, 89, replay_of(89, 70)});
    ASSERT_TRUE(play_until(*s, [&] { return peer.seen("POST").size() == 2; }));
    EXPECT_EQ(peer.seen("POST")[1].body["token"], token) << "one token per install, made once";
    EXPECT_EQ(peer.seen("POST")[1].body["replay"], replay_of(89, 70));
}

// A busy server (a full queue, or the rate limit) keeps the run; it goes again once Retry-After has passed.
TEST_F(BoardClientTest, ABusyAnswerKeepsTheRunAndItIsPostedAfterRetryAfter) {
    for (const int status : {503, 429}) {
        SCOPED_TRACE(status);
        fs::remove_all(dir);
        set_switch(true);
        // The peer lives through both passes and keeps its requests, so counts are taken from here
        // and not from zero.
        const std::size_t before = peer.seen("POST").size();
        peer.script({status, status == 503 ? "busy" : "rate_limited", "2"});
        auto s = launch(peer.base(), "Ana " + std::to_string(status));  // a fresh install: a name of its own
        World& w = s->world();
        drill_results(w).record("m60", "Ready", {82, 1, 87, replay_of(87, 82)});
        ASSERT_TRUE(play_until(*s, [&] { return peer.seen("POST").size() == before + 1; }));
        // The request has been seen but perhaps not yet answered. Five frames let the client take
        // in the answer, so that the queue is checked after the refusal and not before it.
        play(*s, 5);
        EXPECT_EQ(board_client(w)->queue().size(), 1u) << "kept";
        EXPECT_EQ((*file("desktop/board_queue.json"))["runs"].size(), 1u);
        const double asked = w.time().realtime;
        // 90 frames are 1.5 s, short of the 2 s asked for.
        play(*s, 90);  // 1.5 s of the game's time: still waiting
        EXPECT_EQ(peer.seen("POST").size(), before + 1) << "Retry-After is honoured";
        ASSERT_TRUE(play_until(*s, [&] { return board_client(w)->queue().empty(); }));
        EXPECT_EQ(peer.seen("POST").size(), before + 2);
        // The clock was read up to five frames after the answer, which is 5 / 60 = 0.083 s. A wait
        // of 2 s can thus measure as about 1.92 s, hence the bound of 1.9.
        EXPECT_GE(w.time().realtime - asked, 1.9);
        EXPECT_EQ(peer.seen("POST").back().body["replay"], replay_of(87, 82));
        EXPECT_EQ((*file("desktop/board_queue.json"))["runs"].size(), 0u);
    }
}

// A run recorded while the server is down waits in the data folder; the next launch posts it.
TEST_F(BoardClientTest, TheOfflineQueueSurvivesARestartOfTheGame) {
    // The drill, then the game quits with its run still waiting.
    std::ifstream in(std::string(FIRELINE_FIXTURE_DIR) + "/board/ready_m60.scn");
    // The added lines make the scenario itself check that the run was queued, then play 30 frames
    // more, so that a failed attempt to post can't lose it before the game quits.
    const std::string drill = std::string(std::istreambuf_iterator<char>(in), {}) +
                              "expect-log \"board: a new best on ready.m60 waits to be posted\"\nframes 30\nquit\n";
    std::ostringstream err;
    {
        ScenarioRunner runner({FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 1280, 720}, err);
        runner.desktop_host = desktop_host_factory({"Ana", ""});
        // The server is named in front of the drill's own lines, so it is set before the scenario
        // boots the game. A result of 0 means that every step passed.
        ASSERT_EQ(runner.run_text("board " + dead_base() + "\n" + drill), 0) << err.str();
    }
    // The replay is held outside the session and so can still be read after the runner is gone. It
    // is the reference for both the queue file and the later post.
    const std::string recorded = range_drills::last_replay;
    ASSERT_FALSE(recorded.empty());
    const auto queued = file("desktop/board_queue.json");
    ASSERT_TRUE(queued);
    ASSERT_EQ((*queued)["runs"].size(), 1u);
    EXPECT_EQ((*queued)["runs"][0]["replay"], recorded);
    EXPECT_TRUE(peer.seen().empty());

    // A new runner on the same folder is the restarted game. Its script has no quit, because the
    // session must stay open for play_until to step it.
    ScenarioRunner runner({FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 1280, 720}, err);
    runner.desktop_host = desktop_host_factory({"Ana", ""});
    ASSERT_EQ(runner.run_text("board " + peer.base() + "\nhost desktop\nboot\nframes 2\n"), 0) << err.str();
    // Watches the file and not the queue in memory: a run left in the file after posting would be
    // sent again at the next launch.
    ASSERT_TRUE(play_until(runner.session(), [&] { return (*file("desktop/board_queue.json"))["runs"].empty(); }));
    ASSERT_EQ(peer.seen("POST").size(), 1u);
    EXPECT_EQ(peer.seen("POST")[0].body["replay"], recorded) << "the drill's own replay, as it was recorded";
    EXPECT_EQ(peer.seen("POST")[0].body["board"], "ready.m60");
    EXPECT_EQ(runner.run_text("quit\n"), 0);
}

// One game gets three different refusals in turn. The run must leave the queue each time and the
// log must name the server's code, which is the player's only record of why it went.
TEST_F(BoardClientTest, ARefusedRunIsDroppedWithTheServersReason) {
    const struct {
        int status;
        std::string code;
    } cases[] = {{422, "replay_mismatch"}, {403, "name_taken"}, {413, "replay_too_large"}};
    auto s = launch(peer.base());
    World& w = s->world();
    int score = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        peer.script({c.status, c.code, ""});
        // The score goes 51, 52, 53, so each run is a new best and gets posted. Braced lists are
        // evaluated left to right, so ++score has taken effect when replay_of reads it.
        drill_results(w).record("m60", "Ready", {82, 1, ++score, replay_of(score, 82)});
        ASSERT_TRUE(play_until(*s, [&] { return board_client(w)->queue().empty(); }));
        EXPECT_TRUE(logged(w, LogLevel::warning,
                           "board: the server refused the ready.m60 run of 'Ana' (" + c.code +
                               ": scripted by the test); it is dropped"));
    }
    play(*s, 30);
    // The count equals the number of cases, so no refused run was sent a second time, not even
    // during the 30 extra frames.
    EXPECT_EQ(peer.seen("POST").size(), std::size(cases)) << "a refused run is not tried again";
}

TEST_F(BoardClientTest, ADrillsBoardShowsTheWorldsTopTenAndThePlayersRank) {
    // Twelve rows score from 99 down to 88. The player's 50 falls below them all, which gives rank
    // 13 and puts it outside the ten that are shown.
    for (int i = 0; i < 12; ++i) peer.add_row("ready.m60", "Shooter " + std::to_string(i + 1), 99 - i, 60);
    auto s = launch(peer.base());
    World& w = s->world();
    drill_results(w).record("m60", "Ready", {82, 1, 50, replay_of(50, 82)});
    // The run must be on the server before the board is opened, or the fetched page would not yet
    // hold the player's rank.
    ASSERT_TRUE(play_until(*s, [&] { return board_client(w)->queue().empty(); }));

    GameObject* screen = open_ready_board(w);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->get<DesktopLeaderboard>()->gun(), "m60");
    EXPECT_TRUE(screen->child("online")->active_self());
    EXPECT_EQ(screen->child("board")->get<RectTransform>()->anchoredPosition.x, -330) << "room made beside it";
    ASSERT_TRUE(play_until(*s, [&] { return text(screen, "online/status") == "Your world rank: 13"; }))
        << text(screen, "online/status");
    const auto get = peer.seen("GET").back();
    EXPECT_EQ(get.path, "/v1/boards/ready.m60");
    // A single request brings both parts: the top ten, and the rows around the player.
    EXPECT_EQ(get.query, "around=Ana&limit=10");
    for (int i = 1; i <= 10; ++i) {
        EXPECT_TRUE(screen->child("online/row" + std::to_string(i))->active_self());
        EXPECT_EQ(text(screen, "online/row" + std::to_string(i) + "/name"), "Shooter " + std::to_string(i));
    }
    EXPECT_EQ(text(screen, "online/row1/score"), "99");
    EXPECT_TRUE(screen->child("online/mine")->active_self()) << "the player's own row below the ten";
    EXPECT_EQ(text(screen, "online/mine/rank"), "13.");
    EXPECT_EQ(text(screen, "online/mine/name"), "Ana");
    EXPECT_EQ(screen->child("online/mine/name")->get<Text>()->color.b, 0.35f) << "marked as the player's";

    screen->send("Tab", Arg(0));  // the rounds board has no world board beside it
    EXPECT_FALSE(screen->child("online")->active_self());
    // The local board moves back to the middle once the panel beside it is hidden.
    EXPECT_EQ(screen->child("board")->get<RectTransform>()->anchoredPosition.x, 0);
    s->quit();

    // A server that is down: the panel says so, and the local board is all there is.
    auto down = launch(dead_base());
    // The old pointer belonged to the first game's world, so the screen must be opened again in
    // the new one.
    screen = open_ready_board(down->world());
    ASSERT_TRUE(play_until(*down, [&] {
        return text(screen, "online/status") == "Offline: the board server could not be reached";
    })) << text(screen, "online/status");
    EXPECT_FALSE(screen->child("online/row1")->active_self());
    EXPECT_TRUE(screen->child("board/row1")->active_self()) << "the local board stays";
}

// Three situations in order: no token yet, a posted run together with a waiting one, and a name
// held by someone else. The first must come before any run is recorded, as posting is what creates
// the token.
TEST_F(BoardClientTest, WithdrawingRemovesTheNameFromTheServerAndItsWaitingRuns) {
    auto s = launch(peer.base());
    World& w = s->world();
    auto* page = w.find_path("PanelSettings/board/page")->get<DesktopBoardSettings>();
    page->Withdraw();
    // The status is checked with no frame played in between: with no token the page answers by
    // itself and makes no request.
    EXPECT_EQ(page->status->text, "The board holds no runs under your name") << "no token, nothing ever posted";
    EXPECT_TRUE(peer.seen("DELETE").empty());

    drill_results(w).record("m60", "Ready", {82, 1, 87, replay_of(87, 82)});
    ASSERT_TRUE(play_until(*s, [&] { return board_client(w)->queue().empty(); }));
    // An hour of Retry-After keeps the second run in the queue for the whole test, so there is
    // something for the withdrawal to clear.
    peer.script({503, "busy", "3600"});
    drill_results(w).record("m60", "Bursts", {300, 20, 180, replay_of(180, 300)});
    ASSERT_TRUE(play_until(*s, [&] { return peer.seen("POST").size() == 2; }));
    play(*s, 5);
    ASSERT_EQ(board_client(w)->queue().size(), 1u) << "waiting out the server's hour";

    page->Withdraw();
    // Checked before another frame is played: the waiting runs go at once, without waiting for the
    // server. Otherwise one could be posted after the withdrawal and bind the name again.
    EXPECT_TRUE(board_client(w)->queue().empty()) << "a withdrawn name's runs are not posted";
    EXPECT_EQ((*file("desktop/board_queue.json"))["runs"].size(), 0u);
    ASSERT_TRUE(play_until(*s, [&] { return page->status->text != "Withdrawing..."; }));
    EXPECT_EQ(page->status->text, "Your name and runs are withdrawn from the board");
    const auto del = peer.seen("DELETE").back();
    EXPECT_EQ(del.path, "/v1/players/Ana");
    EXPECT_EQ(del.token_header, (*file("desktop/board_token.json"))["token"]);
    // One row and not two, because the Bursts run was answered with 503 and did not reach the
    // board.
    EXPECT_TRUE(logged(w, LogLevel::info, "board: withdrew 'Ana' (1 rows removed)"));

    // Another install's name is not this one's to withdraw.
    peer.add_row("ready.m60", "Bo Ek", 70, 90);
    std::string said;
    // The callback writes to said by reference, so said must outlive the request. It arrives while
    // play_until steps the game.
    board_client(w)->withdraw("Bo Ek", [&](bool, const std::string& say) { said = say; });
    ASSERT_TRUE(play_until(*s, [&] { return !said.empty(); }));
    EXPECT_EQ(said, "Another player holds this name on the board; nothing was withdrawn");
    EXPECT_EQ(peer.seen("DELETE").back().path, "/v1/players/Bo Ek") << "the name escaped in the address";
}

// Past 200 waiting runs the oldest goes, with a warning.
TEST_F(BoardClientTest, AtMostTwoHundredRunsWaitTheOldestGoingFirst) {
    {
        // A server that is down keeps the queue from draining while it is filled.
        auto s = launch(dead_base());
        BoardClient& c = *board_client(s->world());
        // The loop runs from 0 to 200, which is 201 runs against a cap of 200, so exactly one has
        // to go: gun0, the first in. The guns differ so that the one dropped can be told by its
        // board.
        for (int i = 0; i <= 200; ++i)
            c.best("Ana", "gun" + std::to_string(i), "Ready", {60, 1, 90, replay_of(90, 60)});
        EXPECT_EQ(c.queue().size(), kBoardQueueCap);
        EXPECT_EQ(c.queue().front().board, "ready.gun1");
        EXPECT_TRUE(logged(s->world(), LogLevel::warning,
                           "board: more than 200 runs wait; the oldest (ready.gun0 of 'Ana') is dropped"));
        s->quit();
    }
    // The cap holds for the file as well, which is what the next launch reads.
    EXPECT_EQ((*file("desktop/board_queue.json"))["runs"].size(), kBoardQueueCap);
}

// A queue file that is not one is set aside; of one partly damaged, the runs that can stand are kept and posted.
TEST_F(BoardClientTest, ADamagedQueueLosesOnlyWhatCannotStand) {
    // In these raw strings \n is a JSON escape, which becomes a line break when the queue is
    // parsed. That is why the posted replay is compared with a real one below.
    const std::string good = R"({"board":"ready.m60","name":"Ana","score":87,)"
                             R"("replay":"#fireline-replay x\nresult score=87 steps=82 hits=1\n"})";
    // The first text is cut off and can't be parsed, so the whole file is set aside. The second
    // parses and has four entries: one good, one whose name starts with a space, one whose board
    // has no gun, and a bare number. Three are dropped and one is kept.
    const struct {
        std::string text;
        std::string warning;
        std::size_t posted;
    } cases[] = {
        {"{\"runs\": [", "desktop/board_queue.json is damaged; set aside as desktop/board_queue.json.damaged", 0},
        {R"({"runs":[)" + good + R"(,{"board":"ready.m60","name":" Ana","replay":"r"},{"board":"nope","name":"Ana",
           "replay":"r"},5]})",
         "board: 3 entries of desktop/board_queue.json are not runs; kept the 1 that are", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        fs::remove_all(dir);
        set_switch(true);
        DataFolder data(dir);
        data.make_dir("desktop");
        // The file has to be in place before the launch: the warning is expected as soon as the
        // game has booted, with no frame played.
        data.write_text("desktop/board_queue.json", c.text);
        const std::size_t before = peer.seen("POST").size();
        auto s = launch(peer.base());
        EXPECT_TRUE(logged(s->world(), LogLevel::warning, c.warning));
        if (c.posted > 0) {
            ASSERT_TRUE(play_until(*s, [&] { return peer.seen("POST").size() == before + c.posted; }));
            EXPECT_EQ(peer.seen("POST").back().body["replay"], "#fireline-replay x\nresult score=87 steps=82 hits=1\n");
        }
        // Ten more frames would bring out a post made from one of the damaged entries.
        play(*s, 10);
        EXPECT_EQ(peer.seen("POST").size(), before + c.posted);
    }
}

TEST(BoardToken, IsRandomAndOfTheFormTheServerTakes) {
    const std::string a = new_board_token(), b = new_board_token();
    EXPECT_TRUE(board_token_ok(a)) << a;
    EXPECT_NE(a, b);
    // The three fail for different reasons: length, a space, and letters outside ASCII. The last
    // two are long enough, so it is their characters that must be refused.
    for (const char* bad : {"short", "has space in it and is long enough to pass", "ünïcödé-ünïcödé-ünïcödé-ünïcödé"})
        EXPECT_FALSE(board_token_ok(bad)) << bad;
}

TEST(BoardRetryAfter, WholeSecondsWithinAnHour) {
    // Whole numbers are brought into the range 1 to 3600: 0 and -3 become 1, and 86400 becomes
    // 3600. The entire header must be a number, so 5s gives no value, and neither does the date
    // form that HTTP also allows.
    const struct {
        std::string header;
        std::optional<double> seconds;
    } cases[] = {{"5", 5},
                 {"0", 1},
                 {"86400", 3600},
                 {"", std::nullopt},
                 {"-3", 1},
                 {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt},
                 {"5s", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(retry_after_seconds(c.header), c.seconds) << c.header;
}

}  // namespace
