// The board service against a real Redis: real recorded replays ranked, every kind of bad run refused with its
// code, names bound to tokens, rate limits, the weekly boards, withdrawal, and Redis killed after acknowledged runs.

#include <cctype>
#include <future>
#include <iterator>
#include <regex>

#include "board_fixture.h"

namespace {

using fixtures::BoardTest;
using fixtures::recorded;
using fixtures::token;

// Swaps the first occurrence of from, working on its own copy of text. A missing fragment throws,
// so a recording that no longer holds it stops the test instead of being sent unedited as a valid
// run.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("no " + from + " in the replay");
    return text.replace(at, from.size(), to);
}

// Posts five recordings to five different boards, then repeats the Ready run on ready.m60. The
// order matters: the checks for rank 1 and a new best need boards that are still empty, and the
// last step needs a Ready run to have been played just before it.
TEST_F(BoardTest, RecordedRunsOfEveryDrillAreReplayedAndRankedByWhatTheyReproduce) {
    const std::pair<const char*, const char*> runs[] = {
        {"m60", "ready"}, {"m60", "reload"}, {"m60", "bursts"}, {"m60", "stoppage"}, {"mg7", "bursts"}};
    for (const auto& [gun, drill] : runs) {
        const std::string replay = recorded(gun, drill);
        std::smatch m;
        // The expected score, steps and hits come from the recording's own result line, so a new
        // recording needs no change here. The match m points into replay, which must stay alive
        // while m[1] to m[3] are read.
        ASSERT_TRUE(std::regex_search(replay, m, std::regex("result score=(-?[0-9]+) steps=([0-9]+) hits=([0-9]+)")));
        // A board is named drill first, then gun: the pair m60 and reload gives reload.m60.
        const std::string board = std::string(drill) + "." + gun;
        auto r = post(board, "Ana", token('a'), replay);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << board << ": " << r->body;
        const auto b = body(r);
        EXPECT_EQ(b["board"], board);
        EXPECT_EQ(b["version"], 1);
        EXPECT_EQ(b["score"], std::stoi(m[1]));
        EXPECT_EQ(b["steps"], std::stoi(m[2]));
        EXPECT_EQ(b["hits"], std::stoi(m[3]));
        // Holds for each pair because the five pairs name five different boards, so no earlier run
        // competes with this one. The two ranks of 1 below rest on the same fact.
        EXPECT_EQ(b["best"], true);
        EXPECT_EQ(b["rank"], 1);
        EXPECT_EQ(b["weekly_rank"], 1);
        EXPECT_EQ(b["week"], "2027-W01");
        // The kept replay is the one sent, for anyone to play.
        auto kept = http->Get(("/v1/boards/" + board + "/replays/Ana").c_str());
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->body, replay);
    }
    // The same run again is not a new best; another name with it ranks after Ana (ties go by name).
    auto again = post("ready.m60", "Ana", token('a'), recorded("m60", "ready"));
    EXPECT_EQ(body(again)["best"], false);
    auto bo = post("ready.m60", "Bo", token('b'), recorded("m60", "ready"));
    EXPECT_EQ(body(bo)["rank"], 2);
    const auto board = get("/v1/boards/ready.m60?around=Bo");
    ASSERT_EQ(board["top"].size(), 2u);
    EXPECT_EQ(board["top"][0]["name"], "Ana");
    EXPECT_EQ(board["top"][1]["rank"], 2);
    // The board has two rows in all, so the window around Bo is the whole board.
    EXPECT_EQ(board["around"].size(), 2u);
    EXPECT_EQ(get("/v1/boards/ready.m60?period=week")["week"], "2027-W01");
    EXPECT_EQ(http->Get("/v1/boards/ready.m60/replays/Cy")->status, 404);

    // A replay that never reaches its drill has no result of its own, not the last one this process played.
    const std::string ready = recorded("m60", "ready");
    // Keeps the header line, then one frame, then the recorded result, so the stub claims a result
    // without the input that earns it. The claim equals the Ready run just replayed for Bo: a
    // result left over from that run would match it, and the stub would be ranked.
    const std::string stub = ready.substr(0, ready.find('\n') + 1) + "frames 1\n" + ready.substr(ready.find("result "));
    auto cy = post("ready.m60", "Cy", token('c'), stub);
    EXPECT_EQ(body(cy)["error"], "replay_mismatch") << cy->body;
}

// Sends one bad run after another to the same service, then shows that none left a trace. The
// final accepted post must stay last, since it puts a row on the board that is checked to be
// empty.
TEST_F(BoardTest, BadRunsAreRefusedWithTheirCodes) {
    const std::string ready = recorded("m60", "ready");
    // The tail of the Ready recording, used as an anchor: lines inserted before it take effect
    // ahead of the result line. If the recording ended differently, replaced would throw.
    const std::string frames = "\nframes 9\nresult";
    std::string lines = ready;
    // Adds 20,001 lines just before the result line. At 8 bytes each they come to 160,008 bytes,
    // well under 256 KiB, so it is the limit on lines that this case is meant to hit and not the
    // one on size.
    for (int i = 0; i < 20001; ++i) lines.insert(lines.find("\nresult"), "\nkeyup r");
    struct Case {
        const char* what;
        std::string board, name, tok, replay;
        int status;
        const char* code;
    };
    // Each row alters one part of an otherwise valid run. Changing frames 31 to 71 presses space
    // 40 frames later while the claimed result stays, so the replay no longer reproduces it. At 60
    // frames a second, 36000 frames are exactly ten minutes, and the recording's own frames push
    // the run past that.
    const Case cases[] = {
        {"a forged score", "ready.m60", "Ana", token('a'), replaced(ready, "score=87", "score=99"), 422,
         "replay_mismatch"},
        {"an edited input", "ready.m60", "Ana", token('a'),
         replaced(ready, "\nframes 31\nkeydown space", "\nframes 71\nkeydown space"), 422, "replay_mismatch"},
        {"a forbidden command", "ready.m60", "Ana", token('a'),
         replaced(ready, frames, "\npref slider float 1" + frames), 422, "replay_forbidden"},
        {"no header", "ready.m60", "Ana", token('a'), ready.substr(ready.find('\n') + 1), 422, "replay_forbidden"},
        {"over 256 KiB", "ready.m60", "Ana", token('a'), ready + std::string(300 * 1024, '\n'), 413,
         "replay_too_large"},
        {"over 20,000 lines", "ready.m60", "Ana", token('a'), lines, 413, "replay_too_large"},
        {"over ten minutes", "ready.m60", "Ana", token('a'), replaced(ready, frames, "\nframes 36000" + frames), 422,
         "replay_too_long"},
        {"another version", "ready.m60", "Ana", token('a'), replaced(ready, "version=1 ", "version=2 "), 422,
         "replay_version"},
        {"other content", "ready.m60", "Ana", token('a'), replaced(ready, "content=", "content=0"), 422,
         "replay_version"},
        {"another drill's replay", "reload.m60", "Ana", token('a'), ready, 400, "bad_board"},
        {"no such gun", "ready.zz9", "Ana", token('a'), ready, 400, "bad_board"},
        {"an empty name", "ready.m60", "", token('a'), ready, 400, "bad_name"},
        {"a name too long", "ready.m60", std::string(25, 'x'), token('a'), ready, 400, "bad_name"},
        {"a control character", "ready.m60", "A\tna", token('a'), ready, 400, "bad_name"},
        {"an outer space", "ready.m60", "Ana ", token('a'), ready, 400, "bad_name"},
        {"a short token", "ready.m60", "Ana", "abc", ready, 400, "bad_token"},
        {"a token with a slash", "ready.m60", "Ana", token('a') + "/", ready, 400, "bad_token"},
    };
    // The same assertions serve every row, so the row's description and the answer's body go into
    // the message to tell which one failed.
    for (const Case& c : cases) {
        auto r = post(c.board, c.name, c.tok, c.replay);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
        EXPECT_EQ(body(r)["error"], c.code) << c.what << ": " << r->body;
    }
    auto not_json = http->Post("/v1/runs", "{\"board\":", "application/json");
    EXPECT_EQ(body(not_json)["error"], "bad_request");
    // This is well-formed JSON with a number where the name should be. The token is also too
    // short, yet the expected code is bad_request and not bad_token: the types of the fields are
    // judged before their contents.
    auto wrong_type =
        http->Post("/v1/runs", R"({"board":"ready.m60","name":1,"token":"x","replay":""})", "application/json");
    EXPECT_EQ(body(wrong_type)["error"], "bad_request");
    // Nothing refused reached a board, and nothing bound a name.
    EXPECT_TRUE(get("/v1/boards/ready.m60")["top"].empty());
    // Uses a token not seen above. Had a refused run bound the name Ana to token('a'), this post
    // would get 403 instead of 200.
    EXPECT_EQ(post("ready.m60", "Ana", token('z'), ready)->status, 200);
}

// The first accepted post binds the name to a token. The ban is then given by name but must strike
// the token behind it, which the last post shows by using the same token under a new name.
TEST_F(BoardTest, ANameBelongsToTheFirstTokenAndABannedTokenPostsNoMore) {
    const std::string ready = recorded("m60", "ready");
    ASSERT_EQ(post("ready.m60", "Ünal", token('a'), ready)->status, 200);
    auto other = post("ready.m60", "Ünal", token('b'), ready);
    EXPECT_EQ(other->status, 403);
    EXPECT_EQ(body(other)["error"], "name_taken");
    // The token is kept only as its hash.
    const auto bound = service->redis().run("{p:Ünal}", {"GET", "{p:Ünal}"});
    // Compares the stored string with the hash computed here, so a change to the hash or its hex
    // form would make names that are already bound look taken by someone else.
    EXPECT_EQ(bound.str, board::sha256_hex(token('a')));

    // The name is percent-encoded UTF-8: the letter Ü is the two bytes C3 9C.
    auto ban = admin->Post("/admin/ban?name=%C3%9Cnal");
    ASSERT_TRUE(ban);
    EXPECT_EQ(ban->status, 200) << ban->body;
    // The ban takes down the rows already on the board as well as stopping new runs.
    EXPECT_TRUE(get("/v1/boards/ready.m60")["top"].empty());
    auto banned = post("ready.m60", "Another", token('a'), ready);
    EXPECT_EQ(banned->status, 403);
    EXPECT_EQ(body(banned)["error"], "banned");
}

TEST_F(BoardTest, TooManyRunsAMinuteAreAnswered429WithRetryAfter) {
    SetUpWith([](board::Config& c) { c.token_per_minute = 2; });
    // A replay of the wrong version gets 422, and such refused runs still use up the allowance:
    // two of them are enough to make the third a 429.
    const std::string bad = replaced(recorded("m60", "ready"), "version=1 ", "version=2 ");
    set_clock(fixtures::kWednesday + 15);  // 45 s left of the minute
    for (int i = 0; i < 2; ++i) EXPECT_EQ(post("ready.m60", "Ana", token('a'), bad)->status, 422);
    auto r = post("ready.m60", "Ana", token('a'), bad);
    EXPECT_EQ(r->status, 429);
    EXPECT_EQ(body(r)["error"], "rate_limited");
    // The wait runs to the end of the clock minute: 60 - 15 = 45 seconds.
    EXPECT_EQ(r->get_header_value("Retry-After"), "45");
    // Another install is not held back; the next minute lets the first one in again.
    EXPECT_EQ(post("ready.m60", "Bo", token('b'), bad)->status, 422);
    // The first runs are only 45 seconds old here, so a sliding window of 60 seconds would still
    // refuse this one. The count belongs to the clock minute and starts afresh with the next.
    set_clock(fixtures::kWednesday + 60);
    EXPECT_EQ(post("ready.m60", "Ana", token('a'), bad)->status, 422);
}

// The test connects from the loopback address, which is listed as a trusted proxy, so the
// forwarded header decides which address is counted. The direct calls at the end cover the
// untrusted peer, which this connection can't show.
TEST_F(BoardTest, PerAddressLimitsBelieveForwardedForOnlyFromTrustedProxies) {
    SetUpWith([](board::Config& c) {
        c.address_per_minute = 1;
        c.trusted_proxies = {"127.0.0.1"};
    });
    const std::string bad = replaced(recorded("m60", "ready"), "version=1 ", "version=2 ");
    // Posts one run as if a proxy had passed it on. The four calls below use four different
    // tokens, so a 429 comes from the limit per address and not from the one per token.
    auto from = [&](const std::string& xff, char tok) {
        const nlohmann::json b = {{"board", "ready.m60"}, {"name", "Ana"}, {"token", token(tok)}, {"replay", bad}};
        return http->Post("/v1/runs", {{"X-Forwarded-For", xff}}, b.dump(), "application/json")->status;
    };
    EXPECT_EQ(from("203.0.113.7", 'a'), 422);
    EXPECT_EQ(from("203.0.113.7", 'b'), 429);
    // The address ending in .7 has used up its run, and .8 in the same /24 still gets through: the
    // limit counts full addresses, not the shortened form checked below.
    EXPECT_EQ(from("198.51.100.1, 203.0.113.8", 'c'), 422);  // the proxy saw .8; what the client wrote is not used
    // The leftmost entry is new but the rightmost is .8 again, so the run is refused. A client
    // can't gain a fresh allowance by writing its own entries into the header.
    EXPECT_EQ(from("203.0.113.9, 203.0.113.8", 'd'), 429);

    // Untrusted, the header is ignored: the peer itself is limited.
    EXPECT_EQ(board::client_address("10.0.0.1", "203.0.113.7", {"127.0.0.1"}), "10.0.0.1");
    // The list is read from the right and trusted proxies are passed over, which leaves the first
    // address that is not one of them.
    EXPECT_EQ(board::client_address("127.0.0.1", "203.0.113.7, 127.0.0.1", {"127.0.0.1"}), "203.0.113.7");
    // Shortening keeps the first three numbers of an IPv4 address and, below, the first three
    // groups of an IPv6 address.
    EXPECT_EQ(board::truncated_address("203.0.113.77"), "203.0.113.0/24");
    EXPECT_EQ(board::truncated_address("2001:db8:1234:5678::1"), "2001:db8:1234::/48");
}

TEST_F(BoardTest, AWeeksBoardRollsOverAndExpiresWhileAllTimeStays) {
    // With nothing kept past the week's end, the life of a weekly board is just what remains of
    // the week, here two seconds.
    SetUpWith([](board::Config& c) { c.weekly_keep_seconds = 0; });
    const std::string ready = recorded("m60", "ready");
    // Two seconds before week 2027-W01 ends: its board lives two seconds more.
    set_clock(1799625600 - 2);
    ASSERT_EQ(post("ready.m60", "Ana", token('a'), ready)->status, 200);
    EXPECT_EQ(get("/v1/boards/ready.m60?period=week")["top"].size(), 1u);
    // Asks Redis for the key's remaining life. The range 1 to 2 allows for a second that passes,
    // or is rounded away, between the post and this question.
    const auto ttl = service->redis().run("{b:1:ready.m60}", {"TTL", "{b:1:ready.m60}:w:2027-W01"});
    EXPECT_GE(ttl.integer, 1);
    EXPECT_LE(ttl.integer, 2);
    // Redis expires keys by its own clock, which set_clock does not move, so the test has to wait
    // out the two seconds for real.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_EQ(service->redis().run("{b:1:ready.m60}", {"EXISTS", "{b:1:ready.m60}:w:2027-W01"}).integer, 0);

    set_clock(1799625600 + 3600);  // into 2027-W02
    const auto week = get("/v1/boards/ready.m60?period=week");
    EXPECT_EQ(week["week"], "2027-W02");
    EXPECT_TRUE(week["top"].empty());
    EXPECT_EQ(get("/v1/boards/ready.m60")["top"].size(), 1u);
    // The same run enters the new week's board at rank 1 though it is no new best: the weekly
    // board is filled apart from the all-time one.
    auto r = post("ready.m60", "Ana", token('a'), ready);
    EXPECT_EQ(body(r)["week"], "2027-W02");
    EXPECT_EQ(body(r)["weekly_rank"], 1);
    EXPECT_EQ(body(r)["best"], false);
}

TEST_F(BoardTest, WithdrawingANameRemovesItsRowsOnEveryBoard) {
    ASSERT_EQ(post("ready.m60", "Ana", token('a'), recorded("m60", "ready"))->status, 200);
    ASSERT_EQ(post("bursts.mg7", "Ana", token('a'), recorded("mg7", "bursts"))->status, 200);
    ASSERT_EQ(post("ready.m60", "Bo", token('b'), recorded("m60", "ready"))->status, 200);
    // A wrong token gets 403 and an unknown name 404. Both come before the real withdrawal, whose
    // count of 4 shows that neither attempt removed a row.
    EXPECT_EQ(http->Delete("/v1/players/Ana", {{"X-Board-Token", token('b')}})->status, 403);
    EXPECT_EQ(http->Delete("/v1/players/Cy", {{"X-Board-Token", token('b')}})->status, 404);
    auto r = http->Delete("/v1/players/Ana", {{"X-Board-Token", token('a')}});
    ASSERT_EQ(r->status, 200);
    EXPECT_EQ(body(r)["removed"], 4);  // two boards, all time and this week
    const auto left = get("/v1/boards/ready.m60");
    ASSERT_EQ(left["top"].size(), 1u);
    EXPECT_EQ(left["top"][0]["name"], "Bo");
    EXPECT_TRUE(get("/v1/boards/bursts.mg7?period=week")["top"].empty());
    EXPECT_EQ(http->Get("/v1/boards/ready.m60/replays/Ana")->status, 404);
    // The name is free again.
    EXPECT_EQ(post("ready.m60", "Ana", token('c'), recorded("m60", "ready"))->status, 200);
}

// The slash travels as %2F in the path. A route that takes a name to end at the first slash would
// miss this one in both the replay and the withdrawal address.
TEST_F(BoardTest, ANameWithASlashIsServedAndWithdrawnLikeAnyOther) {
    ASSERT_EQ(post("ready.m60", "A/B", token('a'), recorded("m60", "ready"))->status, 200);
    auto kept = http->Get("/v1/boards/ready.m60/replays/A%2FB");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, 200);
    auto r = http->Delete("/v1/players/A%2FB", {{"X-Board-Token", token('a')}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_TRUE(get("/v1/boards/ready.m60")["top"].empty());
}

// The browser build calls from its own page: a preflight is answered, and only a listed page may read the answers.
TEST_F(BoardTest, ABrowserPageThatIsAllowedMayCallTheApi) {
    SetUpWith([](board::Config& c) { c.allowed_origins = {"https://play.example"}; });
    // This is what a browser sends ahead of a cross-origin POST with a JSON body or a header of
    // its own; without a matching answer it does not send the real request.
    auto pre = http->Options("/v1/runs", {{"Origin", "https://play.example"},
                                          {"Access-Control-Request-Method", "POST"},
                                          {"Access-Control-Request-Headers", "content-type, x-board-token"}});
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->status, 204);
    EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "https://play.example");
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find("X-Board-Token"), std::string::npos);
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Methods").find("DELETE"), std::string::npos);
    auto busy = http->Get("/v1/boards/ready.m60", {{"Origin", "https://play.example"}});
    // A page's script can't read Retry-After on a cross-origin answer unless the server exposes it
    // by name.
    EXPECT_EQ(busy->get_header_value("Access-Control-Expose-Headers"), "Retry-After");
    auto other = http->Get("/v1/boards/ready.m60", {{"Origin", "https://elsewhere.example"}});
    EXPECT_EQ(other->status, 200);
    // The server still answers an unlisted page. Leaving out this header is what makes the browser
    // withhold the answer from the page's script.
    EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));
    EXPECT_EQ(board::allowed_origin("https://any.example", {"*"}), "*");
    EXPECT_EQ(board::allowed_origin("", {"*"}), "");
}

TEST_F(BoardTest, AdminRemovesARowAndReverifyDropsRowsThatNoLongerReproduce) {
    ASSERT_EQ(post("ready.m60", "Ana", token('a'), recorded("m60", "ready"))->status, 200);
    ASSERT_EQ(post("ready.m60", "Bo", token('b'), recorded("m60", "ready"))->status, 200);
    ASSERT_EQ(post("ready.m60", "Cy", token('c'), recorded("m60", "ready"))->status, 200);
    // A kept replay damaged in the store (or one a later engine no longer plays the same).
    service->redis().run("{b:1:ready.m60}", {"HSET", "{b:1:ready.m60}:replays", "Bo",
                                             replaced(recorded("m60", "ready"), "score=87", "score=90")});
    auto r = admin->Post("/admin/reverify?board=ready.m60&version=1");
    ASSERT_TRUE(r);
    // The damaged replay claims 90 while playing it gives 87, so that row goes and the two others,
    // which still reproduce, stay.
    EXPECT_EQ(body(r)["dropped"], 1);
    r = admin->Post("/admin/remove?board=ready.m60&version=1&name=Cy");
    // One name counts twice: its all-time row and its row for this week.
    EXPECT_EQ(body(r)["removed"], 2);
    const auto left = get("/v1/boards/ready.m60");
    ASSERT_EQ(left["top"].size(), 1u);
    EXPECT_EQ(left["top"][0]["name"], "Ana");
}

TEST_F(BoardTest, PastTheQueuesBoundRunsAreAnswered503Busy) {
    // Room for a single waiting run, so that 16 posts at once overflow the queue.
    SetUpWith([](board::Config& c) { c.queue = 1; });
    const std::string ready = recorded("m60", "ready");
    std::vector<std::future<std::pair<int, std::string>>> posts;
    for (char c = 'a'; c < 'a' + 16; ++c) {
        // The letter c is copied because the loop changes it while the threads run. The rest is
        // captured by reference and outlives them, as every future is waited for below.
        posts.push_back(std::async(std::launch::async, [&, c] {
            // A client per thread lets the requests overlap, which is what fills the queue.
            httplib::Client cl("127.0.0.1", service->port());
            cl.set_read_timeout(30, 0);
            const nlohmann::json b = {
                {"board", "ready.m60"}, {"name", std::string("P") + c}, {"token", token(c)}, {"replay", ready}};
            auto r = cl.Post("/v1/runs", b.dump(), "application/json");
            return std::make_pair(r->status, r->get_header_value("Retry-After"));
        }));
    }
    int ok = 0, busy = 0;
    for (auto& p : posts) {
        const auto [status, retry] = p.get();
        if (status == 200) ++ok;
        // A 503 without Retry-After is counted on neither side, so leaving out the header breaks
        // the sum of 16 below.
        if (status == 503 && !retry.empty()) ++busy;
    }
    // How many get through depends on timing, so only the bounds and the sum are fixed.
    EXPECT_GE(ok, 1);
    EXPECT_GE(busy, 1);
    EXPECT_EQ(ok + busy, 16);
    const auto metrics = http->Get("/v1/metrics")->body;
    EXPECT_NE(metrics.find("fireline_board_runs_total{outcome=\"busy\"} " + std::to_string(busy)), std::string::npos)
        << metrics;
}

TEST_F(BoardTest, AcknowledgedRunsSurviveRedisKilledAndRestarted) {
    const std::string ready = recorded("m60", "ready");
    // Tokens follow the first letter of the name, so Ana holds token('A') and the post to
    // bursts.m60 below must use it too.
    for (const char* name : {"Ana", "Bo", "Cy"}) ASSERT_EQ(post("ready.m60", name, token(name[0]), ready)->status, 200);
    ASSERT_EQ(post("bursts.m60", "Ana", token('A'), recorded("m60", "bursts"))->status, 200);
    redis->kill_now();
    EXPECT_EQ(http->Get("/v1/health")->status, 503);
    redis->start();
    // The same service answers after the restart, so it has to find its way back to Redis without
    // being restarted itself.
    const auto board = get("/v1/boards/ready.m60");
    ASSERT_EQ(board["top"].size(), 3u);
    EXPECT_EQ(board["top"][2]["name"], "Cy");
    EXPECT_EQ(get("/v1/boards/bursts.m60")["top"].size(), 1u);
    EXPECT_EQ(http->Get("/v1/boards/ready.m60/replays/Bo")->body, ready);
    EXPECT_EQ(get("/v1/health")["redis"], "ok");
    // The names stay bound.
    EXPECT_EQ(post("ready.m60", "Ana", token('x'), ready)->status, 403);
}

TEST_F(BoardTest, ABackupOfTheAppendOnlyFolderRestoresIntoAFreshRedis) {
    ASSERT_EQ(post("ready.m60", "Ana", token('a'), recorded("m60", "ready"))->status, 200);
    // The backup: the append-only folder copied while Redis runs (fsynced on every write, so whole).
    const auto backup = fixtures::temp_folder("fireline-backup");
    std::filesystem::copy(redis->dir() / "appendonlydir", backup / "appendonlydir",
                          std::filesystem::copy_options::recursive);
    // A second Redis starts on the copied folder while the first still runs. It is read through
    // Boards directly, with no service in between, so the row can come from the copy alone.
    fixtures::RedisServer restored({}, backup);
    board::Redis client({board::parse_endpoint(restored.address())});
    board::Boards boards(client);
    const auto rows = boards.top(1, *board::parse_board("ready.m60"), "", 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Ana");
    EXPECT_EQ(rows[0].score, 87);
    std::filesystem::remove_all(backup);
}

}  // namespace

// Replays recorded by the browser build (the engine compiled to wasm) rank as the desktop's do: the simulation
// must not rest on maths that differ between the two. They go in tests/board/fixtures/browser_*.txt.
TEST_F(BoardTest, RunsTheBrowserBuildRecordedAreRanked) {
    const std::filesystem::path dir = std::filesystem::path(FIRELINE_SOURCE_DIR) / "tests/board/fixtures";
    int played = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        const std::string file = f.path().filename().string();
        // rfind with position 0 can match only at the start of the name, so this is a prefix test.
        if (file.rfind("browser_", 0) != 0 || f.path().extension() != ".txt") continue;
        // Binary mode keeps the bytes as they were recorded, with no change to line ends.
        std::ifstream in(f.path(), std::ios::binary);
        const std::string replay((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch drill, gun;
        ASSERT_TRUE(std::regex_search(replay, drill, std::regex(" drill=([A-Za-z]+)"))) << file;
        ASSERT_TRUE(std::regex_search(replay, gun, std::regex(" gun=([a-z0-9_-]+)"))) << file;
        std::string board = drill[1].str() + "." + gun[1].str();
        // The header writes the drill with a capital and the board does not: Ready and m60 become
        // ready.m60. The cast is needed because tolower is undefined for negative char values.
        board[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(board[0])));
        // The names Web0, Web1 and so on share one token, which may hold several names.
        auto r = post(board, "Web" + std::to_string(played), token('w'), replay);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << file << ": " << r->body;
        ++played;
    }
    // With no recording present the test reports itself skipped, so an empty folder is not taken
    // for a pass.
    if (played == 0) GTEST_SKIP() << "no browser replay in " << dir.string() << " yet";
}
