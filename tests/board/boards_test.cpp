// The key layout and ranking over a real Redis, and the checks on what a request carries.

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "boards.h"
#include "config.h"
#include "redis_server.h"

namespace {

using board::BoardId;

TEST(Boards, RankHigherScoreThenFewerStepsThenNameWithTopAndAround) {
    // Declared first so that it outlives the client and the boards that work through it.
    fixtures::RedisServer server;
    board::Redis redis({board::parse_endpoint(server.address())});
    board::Boards boards(redis);
    const BoardId b = *board::parse_board("bursts.m60");
    // 30 players: score 100 - i / 2, steps 300 + i % 2 (pairs share a score and differ in steps), and one tie.
    for (int i = 0; i < 30; ++i)
        boards.post(1, b, "2027-W01", 60, "p" + std::to_string(100 + i), {100 - i / 2, 300 + i % 2, 5}, "r");
    // Same score and steps as p100, but its name sorts first, so p100 moves to second place and
    // each player below it down by one.
    boards.post(1, b, "2027-W01", 60, "a-tie", {100, 300, 4}, "r");
    // The order is a-tie (100, 300), p100 (100, 300), p101 (100, 301), p102 (99, 300).
    const auto top = boards.top(1, b, "", 4);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].name, "a-tie");
    EXPECT_EQ(top[1].name, "p100");
    EXPECT_EQ(top[2].name, "p101");  // same score, one step more
    EXPECT_EQ(top[2].steps, 301);
    EXPECT_EQ(top[3].rank, 4);
    EXPECT_EQ(top[3].score, 99);

    // p115 is i = 15, so 15 players from the loop and a-tie stand ahead of it, which makes rank
    // 17. Five rows on either side give ranks 12 to 22, eleven in all, with p115 at index 5.
    const auto around = boards.around(1, b, "", "p115", 5);
    ASSERT_EQ(around.size(), 11u);
    EXPECT_EQ(around[5].name, "p115");
    EXPECT_EQ(around[5].rank, 17);
    EXPECT_EQ(around.front().rank, 12);
    EXPECT_EQ(boards.around(1, b, "", "p100", 5).front().rank, 1);  // cut at the top
    EXPECT_TRUE(boards.around(1, b, "", "nobody", 5).empty());

    // A worse run later keeps the best; a better one replaces it, with its replay.
    EXPECT_FALSE(boards.post(1, b, "2027-W01", 60, "p129", {10, 100, 1}, "worse").best);
    // p129 held 86 points from the loop, so 10 loses and 101 beats the leading 100. The run goes
    // to a new week, where no other player has posted, hence the weekly rank of 1.
    const auto better = boards.post(1, b, "2027-W02", 60, "p129", {101, 100, 1}, "better");
    EXPECT_TRUE(better.best);
    EXPECT_EQ(better.rank, 1);
    EXPECT_EQ(better.weekly_rank, 1);
    EXPECT_EQ(boards.replay(1, b, "p129"), "better");
    // Another version's board is another board.
    EXPECT_TRUE(boards.top(2, b, "", 10).empty());
}

// A lower value ranks higher. One point of score has to outweigh the full 36000 steps, even at the
// largest 32-bit score.
TEST(Boards, RankValuesAreExactAcrossTheWholeRange) {
    // Higher score first, then fewer steps, with nothing lost in a double.
    EXPECT_LT(board::rank_value(1, 36000), board::rank_value(0, 0));
    EXPECT_LT(board::rank_value(5, 10), board::rank_value(5, 11));
    EXPECT_LT(board::rank_value(2147483647, 36000), board::rank_value(2147483646, 0));
    // One step is exactly one unit at the top score; a double too coarse there would round the two
    // neighbours together.
    EXPECT_EQ(board::rank_value(2147483647, 35999) + 1, board::rank_value(2147483647, 36000));
}

TEST(Boards, NamesTokensAndBoardsAreChecked) {
    struct Name {
        std::string name;
        bool ok;
    };
    // The limit lies between 24 and 25 characters, and spaces are refused at the ends but not
    // inside. A hex escape swallows any hex digits after it, so a new case must not put a letter
    // from a to f straight after one.
    const Name names[] = {{"Ana", true},
                          {"Ünal Öz", true},
                          {std::string(24, 'x'), true},
                          {"\xe6\x97\xa5\xe6\x9c\xac", true},  // two CJK letters
                          {"", false},
                          {std::string(25, 'x'), false},
                          {" Ana", false},
                          {"Ana ", false},
                          {"A\nna", false},
                          {"A\x7fna", false},
                          {"\xc2\x85", false},      // C1 control
                          {"\xc3", false},          // cut short
                          {"\xc0\xaf", false},      // overlong
                          {"\xed\xa0\x80", false},  // a surrogate
                          {"\xff", false}};
    for (const Name& n : names) EXPECT_EQ(board::valid_name(n.name), n.ok) << n.name;
    // Both ends of the length range, 32 and 128, pass and their neighbours 31 and 129 fail.
    // Underscore and hyphen are accepted, the equals sign is not.
    EXPECT_TRUE(board::valid_token(std::string(32, 'a')));
    EXPECT_TRUE(board::valid_token(std::string(64, '_') + std::string(64, '-')));
    EXPECT_FALSE(board::valid_token(std::string(31, 'a')));
    EXPECT_FALSE(board::valid_token(std::string(129, 'a')));
    EXPECT_FALSE(board::valid_token(std::string(40, 'a') + "="));
    EXPECT_TRUE(board::parse_board("stoppage.mg7"));
    // In turn: a capital in the drill, no dot, an empty gun, an empty drill, an unknown drill, a
    // capital in the gun, and a third part.
    for (const char* bad : {"Ready.m60", "ready", "ready.", ".m60", "sprint.m60", "ready.M60", "ready.m60.x"})
        EXPECT_FALSE(board::parse_board(bad)) << bad;
}

// An ISO week belongs to the year that holds its Thursday, so the days around New Year can carry
// the neighbouring year's number. Tuesday 2024-12-31 has its Thursday on 2025-01-02 and is
// therefore in 2025-W01.
TEST(Boards, WeeksAreIsoWeeksInUtc) {
    struct Week {
        std::int64_t t;
        const char* id;
        // The first second of the next week, not the last of this one: 1799020799 ends at
        // 1799020800, and 1799020800 itself ends 604800 seconds later.
        std::int64_t end;
    };
    const Week weeks[] = {
        {1799236800, "2027-W01", 1799625600},  // Wednesday 2027-01-06 12:00
        {1798934400, "2026-W53", 1799020800},  // Sunday 2027-01-03 00:00: 2026 has 53 weeks
        {1799020799, "2026-W53", 1799020800},  // the last second of that Sunday
        {1799020800, "2027-W01", 1799625600},  // Monday 2027-01-04 00:00
        {1735603200, "2025-W01", 1736121600},  // Tuesday 2024-12-31
    };
    for (const Week& w : weeks) {
        EXPECT_EQ(board::week_id(w.t), w.id) << w.t;
        EXPECT_EQ(board::week_end(w.t), w.end) << w.t;
    }
}

TEST(Config, TheEnvironmentWinsOverTheFileAndBadSettingsAreNamed) {
    const auto dir = fixtures::temp_folder("fireline-config");
    const auto file = (dir / "board.json").string();
    std::ofstream(file) << R"({"port": 9000, "redis": ["10.0.0.1:7000", "10.0.0.2"], "token_per_minute": 5,
                               "trusted_proxies": ["10.0.0.9"]})";
    const std::map<std::string, std::string> env = {{"FIRELINE_BOARD_PORT", "9100"},
                                                    {"FIRELINE_BOARD_TRUSTED_PROXIES", "10.1.1.1,10.1.1.2"}};
    // Stands in for the process environment; the pointers it returns point into env, which must
    // stay alive and unchanged while they are used.
    auto getenv = [&](const char* n) -> const char* {
        const auto it = env.find(n);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    // The port and the proxies come from the environment, whose list replaces the file's instead
    // of adding to it. The token limit comes from the file, and the listen address and second
    // redis port from defaults.
    const board::Config c = board::load_config(file, getenv);
    EXPECT_EQ(c.port, 9100);
    EXPECT_EQ(c.listen, "127.0.0.1");
    EXPECT_EQ(c.token_per_minute, 5);
    ASSERT_EQ(c.redis.size(), 2u);
    EXPECT_EQ(c.redis[1].port, 6379);
    EXPECT_EQ(c.trusted_proxies, (std::vector<std::string>{"10.1.1.1", "10.1.1.2"}));
    const auto none = [](const char*) -> const char* { return nullptr; };
    // A misspelt key, a string for a number, a zero queue, a port that is not a number, and a root
    // that is not an object.
    for (const char* bad : {R"({"prot": 1})", R"({"port": "80"})", R"({"queue": 0})", R"({"redis": ["a:b"]})", "[1]"}) {
        std::ofstream(file) << bad;
        EXPECT_THROW(board::load_config(file, none), std::runtime_error) << bad;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
