#pragma once
// The boards in Redis. Every key of one board and version carries the hash tag {b:V:BOARD}, so a post's writes are
// one script on one cluster slot:
//   {b:1:ready.m60}:all             sorted set, name -> rank value (all time)
//   {b:1:ready.m60}:rows            hash, name -> "score steps hits" of that best run
//   {b:1:ready.m60}:replays         hash, name -> the best run's replay
//   {b:1:ready.m60}:w:2027-W01      sorted set, the week's best per name (expires)
//   {b:1:ready.m60}:w:2027-W01:rows hash, as :rows for the week (expires)
//   {p:NAME}                        string, the SHA-256 of the token the name is bound to
//   {p:NAME}:rows                   set of "V:BOARD" the name has rows on (for withdrawal)
//   {bans}                          set of banned tokens' SHA-256
// A rank value orders higher score, then fewer steps, in ascending order, exactly: -(score * 65536) + steps.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "redis.h"

namespace board {

// "ready.m60": a drill (lower case) and a gun of the gun table.
struct BoardId {
    std::string drill, gun;
    std::string text() const { return drill + "." + gun; }
    std::string header_drill() const;  // as a replay's header spells it: "Ready"
};
std::optional<BoardId> parse_board(std::string_view text);

// 1..24 code points of valid UTF-8, no control characters, no space at either end.
bool valid_name(std::string_view name);
// 32..128 of [A-Za-z0-9_-].
bool valid_token(std::string_view token);
std::string sha256_hex(std::string_view data);

// Exact for every int score and steps up to 65535: |score| * 65536 stays below 2^53.
double rank_value(int score, int steps);

// ISO week of a unix time, "2027-W01", and the unix time that week ends (Monday 00:00 UTC after it).
std::string week_id(std::int64_t unix_time);
std::int64_t week_end(std::int64_t unix_time);

struct Row {
    long rank = 0;  // 1-based
    std::string name;
    int score = 0, steps = 0, hits = 0;
};

struct Run {
    int score = 0, steps = 0, hits = 0;
};

class Boards {
public:
    explicit Boards(Redis& redis) : redis_(redis) {}

    enum class Bind { ok, taken, banned };
    // Binds the name to the token's hash on its first run; refuses another token's or a banned one.
    Bind bind(const std::string& name, const std::string& token_hash);

    struct Posted {
        bool best = false;
        long rank = 0, weekly_rank = 0;
    };
    // Files a verified run; it stays only where it is the name's best. Acknowledged once Redis has it.
    Posted post(int version, const BoardId& board, const std::string& week, int week_ttl, const std::string& name,
                const Run& run, const std::string& replay);

    // week empty: the all-time board.
    std::vector<Row> top(int version, const BoardId& board, const std::string& week, int limit);
    std::vector<Row> around(int version, const BoardId& board, const std::string& week, const std::string& name,
                            int each_side);
    std::optional<std::string> replay(int version, const BoardId& board, const std::string& name);
    // Every kept replay of a board, name first.
    std::vector<std::pair<std::string, std::string>> replays(int version, const BoardId& board);

    // The token hash a name is bound to.
    std::optional<std::string> owner(const std::string& name);
    // Removes one row (all time, its replay, and the weeks given); returns the rows removed.
    long remove_row(int version, const BoardId& board, const std::string& name, const std::vector<std::string>& weeks);
    // Removes every row of the name and its binding; returns the rows removed.
    long remove_player(const std::string& name, const std::vector<std::string>& weeks);
    bool banned(const std::string& token_hash);
    // Bans the token the name is bound to and removes the name's rows; the rows removed, or nothing for no such name.
    std::optional<long> ban(const std::string& name, const std::vector<std::string>& weeks);

    bool healthy();

private:
    std::vector<Row> rows(const std::string& tag, const std::string& set, const Reply& members, long first_rank);
    Redis& redis_;
};

}  // namespace board
