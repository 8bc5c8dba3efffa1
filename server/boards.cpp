/*
 * Keeps the drill score boards in Redis and decides who may post under a name. Each board has a
 * sorted set of names for all time and one per week, with hashes beside them for the row texts
 * and, for all time only, the replays. A post goes through one Lua script that keeps a player's
 * better run; reads take names from the sorted set in rank order, then fetch their rows. Names are
 * bound to token hashes, and bans are held against the hash. post checks neither, so bind has to
 * answer ok first.
 */
#include "boards.h"

#include <cstdio>
#include <sstream>

#include <openssl/evp.h>

#include "guns/gun_table.h"
#include "state/drill_results.h"

namespace board {

namespace {

// The post, atomically on the board's slot. KEYS: all, rows, replays, week, week rows.
// ARGV: name, rank value, "score steps hits", replay, week ttl. Returns {best, rank, weekly rank} (0-based).
const char* kPostScript = R"(
local best = 0
local old = redis.call('ZSCORE', KEYS[1], ARGV[1])
if not old or tonumber(ARGV[2]) < tonumber(old) then
  redis.call('ZADD', KEYS[1], ARGV[2], ARGV[1])
  redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
  redis.call('HSET', KEYS[3], ARGV[1], ARGV[4])
  best = 1
end
local wold = redis.call('ZSCORE', KEYS[4], ARGV[1])
if not wold or tonumber(ARGV[2]) < tonumber(wold) then
  redis.call('ZADD', KEYS[4], ARGV[2], ARGV[1])
  redis.call('HSET', KEYS[5], ARGV[1], ARGV[3])
end
redis.call('EXPIRE', KEYS[4], ARGV[5])
redis.call('EXPIRE', KEYS[5], ARGV[5])
return {best, redis.call('ZRANK', KEYS[1], ARGV[1]), redis.call('ZRANK', KEYS[4], ARGV[1])}
)";

// KEYS: all, rows, replays, then pairs of week and week rows. ARGV: name. Returns the rows removed.
const char* kRemoveScript = R"(
local n = redis.call('ZREM', KEYS[1], ARGV[1])
redis.call('HDEL', KEYS[2], ARGV[1])
redis.call('HDEL', KEYS[3], ARGV[1])
for i = 4, #KEYS, 2 do
  n = n + redis.call('ZREM', KEYS[i], ARGV[1])
  redis.call('HDEL', KEYS[i + 1], ARGV[1])
end
return n
)";

// Redis Cluster picks the slot from the text between the braces alone, so keys built on one tag
// share a slot, which the multi-key scripts need. The version is part of the tag, so each version
// has boards of its own.
std::string tag(int version, const BoardId& b) { return "{b:" + std::to_string(version) + ":" + b.text() + "}"; }
// An empty week means the all-time set; "2020-W53" gives the tag followed by ":w:2020-W53".
std::string set_key(const std::string& t, const std::string& week) {
    return week.empty() ? t + ":all" : t + ":w:" + week;
}
std::string rows_key(const std::string& t, const std::string& week) {
    return week.empty() ? t + ":rows" : t + ":w:" + week + ":rows";
}
std::string player_key(const std::string& name) { return "{p:" + name + "}"; }
const std::string kBans = "{bans}";

// Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
void civil(std::int64_t days, int& y, int& m, int& d) {
    // Moves day 0 to 0000-03-01. With years starting in March the leap day comes last, so month
    // lengths follow one formula. Day 0 becomes 719468: era 4, year 369 of the era, day 306 of
    // that year, month index 10, which is 1 January 1970.
    days += 719468;
    // Division truncates toward zero, so negative days are shifted first to round down; doe then
    // stays within 0 to 146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// A civil date to days since 1970-01-01 (the inverse of civil()).
std::int64_t days_from_civil(int y, int m, int d) {
    // January and February belong to the year that began the March before, so 1970-01-01 is worked
    // out as part of 1969.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::int64_t days_of(std::int64_t unix_time) {
    // Rounds down before 1970 too: -1 gives day -1, where plain division would give day 0.
    return unix_time >= 0 ? unix_time / 86400 : (unix_time - 86399) / 86400;
}
int weekday(std::int64_t days) {
    // The second modulo keeps days before 1970 within 0 to 6: day -4 gives 6, a Sunday.
    return static_cast<int>(((days + 3) % 7 + 7) % 7);
}  // Monday 0; 1970-01-01 a Thursday

}  // namespace

// Turns "ready" into "Ready". The letter arithmetic holds only for a to z, which parse_board
// checks before calling this.
std::string BoardId::header_drill() const {
    std::string d = drill;
    if (!d.empty()) d[0] = static_cast<char>(d[0] - 'a' + 'A');
    return d;
}

// Splits at the first dot, so any later dot stays in the gun's name and must pass the gun checks.
// "Ready.mg1" is refused for its capital, so it cannot name a second board beside "ready.mg1".
std::optional<BoardId> parse_board(std::string_view text) {
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    BoardId b{std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
    if (b.drill.empty() || b.drill[0] < 'a' || b.drill[0] > 'z') return std::nullopt;
    if (!fireline::is_drill(b.header_drill()) || !fireline::is_gun_name(b.gun) || !fireline::gun_row(b.gun))
        return std::nullopt;
    return b;
}

// Decodes the name as strict UTF-8 and counts code points, not bytes: 24 four-byte characters pass
// at 96 bytes.
bool valid_name(std::string_view name) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    int points = 0;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte gives 0 and is refused.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > name.size()) return false;
        std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(name[i + k]);
            if ((cc >> 6) != 2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // least holds the smallest code point that needs each length: C0 80 decodes to 0, below
        // 0x80, so it is refused as a second spelling of a shorter form.
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;  // overlong, surrogate
        // Control characters and the Unicode line and paragraph separators would break up a line
        // of text.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) return false;
        i += static_cast<std::size_t>(len);
        ++points;
    }
    return points <= 24;
}

bool valid_token(std::string_view token) {
    if (token.size() < 32 || token.size() > 128) return false;
    for (char c : token)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

std::string sha256_hex(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    std::string out;
    char b[3];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(b, sizeof b, "%02x", md[i]);
        out += b;
    }
    return out;
}

// Redis ranks the lowest value first, so the score is negated and steps break ties, fewer being
// better. Score 10 in 3 steps is -655357, ahead of 10 in 5 steps at -655355 and behind 11 in 0
// steps at -720896. Steps must stay within 0 to 65535 or they would outweigh a point of score.
double rank_value(int score, int steps) { return -(static_cast<double>(score) * 65536.0) + steps; }

std::string week_id(std::int64_t unix_time) {
    const std::int64_t days = days_of(unix_time);
    const std::int64_t thursday = days - weekday(days) + 3;  // the ISO year is the year of the week's Thursday
    int y, m, d;
    civil(thursday, y, m, d);
    const std::int64_t jan1 = days_from_civil(y, 1, 1);
    char b[16];
    // Friday 2021-01-01 has its Thursday on 2020-12-31, 365 days after 1 January 2020, so it gives
    // 365 / 7 + 1 = 53 and "2020-W53".
    std::snprintf(b, sizeof b, "%04d-W%02d", y, static_cast<int>((thursday - jan1) / 7 + 1));
    return b;
}

// The first second of the next week, Monday 00:00 UTC: time 0, a Thursday, gives day 4, or 345600.
std::int64_t week_end(std::int64_t unix_time) {
    const std::int64_t days = days_of(unix_time);
    return (days - weekday(days) + 7) * 86400;
}

bool Boards::banned(const std::string& token_hash) {
    return redis_.run(kBans, {"SISMEMBER", kBans, token_hash}).integer == 1;
}

Boards::Bind Boards::bind(const std::string& name, const std::string& token_hash) {
    if (banned(token_hash)) return Bind::banned;
    const std::string key = player_key(name);
    // NX with GET claims a free name and reports the earlier holder in a single step, so two
    // players cannot both win it. Nil means the name was free and is now bound; the same hash is
    // its owner coming back.
    const Reply had = redis_.run(key, {"SET", key, token_hash, "NX", "GET"});
    return had.nil() || had.str == token_hash ? Bind::ok : Bind::taken;
}

Boards::Posted Boards::post(int version, const BoardId& board, const std::string& week, int week_ttl,
                            const std::string& name, const Run& run, const std::string& replay) {
    const std::string t = tag(version, board);
    // Listed first: a row the list misses could not be withdrawn; a listed board without a row costs nothing.
    const std::string listed = player_key(name) + ":rows";
    redis_.run(listed, {"SADD", listed, std::to_string(version) + ":" + board.text()});
    char value[64];
    std::snprintf(value, sizeof value, "%.0f", rank_value(run.score, run.steps));
    const std::string row =
        std::to_string(run.score) + " " + std::to_string(run.steps) + " " + std::to_string(run.hits);
    // The "5" counts the keys, whose order must match KEYS in the script. The lifetime is at least
    // 1 because EXPIRE with zero or less deletes the key, taking the week's rows with it.
    const Reply r =
        redis_.run(t, {"EVAL", kPostScript, "5", set_key(t, ""), rows_key(t, ""), t + ":replays", set_key(t, week),
                       rows_key(t, week), name, value, row, replay, std::to_string(std::max(1, week_ttl))});
    if (r.elements.size() != 3) throw RedisError("the post script answered oddly");
    // The ranks are of the player's kept best, not necessarily this run, and go from 0-based to
    // 1-based.
    return {r.elements[0].integer == 1, r.elements[1].integer + 1, r.elements[2].integer + 1};
}

std::vector<Row> Boards::rows(const std::string& t, const std::string& week, const Reply& members, long first_rank) {
    std::vector<Row> out;
    // HMGET without a field is an error, so an empty board stops here.
    if (members.elements.empty()) return out;
    std::vector<std::string> cmd = {"HMGET", rows_key(t, week)};
    for (const Reply& m : members.elements) cmd.push_back(m.str);
    const Reply data = redis_.run(t, cmd);
    for (std::size_t i = 0; i < members.elements.size(); ++i) {
        Row r;
        r.rank = first_rank + static_cast<long>(i);
        r.name = members.elements[i].str;
        // HMGET answers in the order asked, so entry i belongs to member i.
        if (i < data.elements.size()) std::istringstream(data.elements[i].str) >> r.score >> r.steps >> r.hits;
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<Row> Boards::top(int version, const BoardId& board, const std::string& week, int limit) {
    const std::string t = tag(version, board);
    // ZRANGE includes its end, hence limit - 1. The limit has to be at least 1, since an end of -1
    // means the last member.
    return rows(t, week, redis_.run(t, {"ZRANGE", set_key(t, week), "0", std::to_string(limit - 1)}), 1);
}

std::vector<Row> Boards::around(int version, const BoardId& board, const std::string& week, const std::string& name,
                                int each_side) {
    const std::string t = tag(version, board);
    const Reply rank = redis_.run(t, {"ZRANK", set_key(t, week), name});
    if (rank.nil()) return {};
    // Redis counts a negative start from the end of the set, so it is held at 0: rank 1 with 3
    // each side reads 0 to 4, and the first row is numbered 1.
    const long first = std::max(0LL, rank.integer - each_side);
    const Reply m =
        redis_.run(t, {"ZRANGE", set_key(t, week), std::to_string(first), std::to_string(rank.integer + each_side)});
    return rows(t, week, m, first + 1);
}

std::optional<std::string> Boards::replay(int version, const BoardId& board, const std::string& name) {
    const std::string t = tag(version, board);
    const Reply r = redis_.run(t, {"HGET", t + ":replays", name});
    if (r.nil()) return std::nullopt;
    return r.str;
}

std::vector<std::pair<std::string, std::string>> Boards::replays(int version, const BoardId& board) {
    const std::string t = tag(version, board);
    std::vector<std::pair<std::string, std::string>> out;
    std::string cursor = "0";
    // HSCAN is finished only when the cursor returns to "0"; a batch may be empty before that. A
    // name can turn up twice if the hash changes during the scan.
    do {
        const Reply r = redis_.run(t, {"HSCAN", t + ":replays", cursor, "COUNT", "200"});
        if (r.elements.size() != 2) break;
        cursor = r.elements[0].str;
        const auto& kv = r.elements[1].elements;
        for (std::size_t i = 0; i + 1 < kv.size(); i += 2) out.emplace_back(kv[i].str, kv[i + 1].str);
    } while (cursor != "0");
    return out;
}

std::optional<std::string> Boards::owner(const std::string& name) {
    const std::string key = player_key(name);
    const Reply r = redis_.run(key, {"GET", key});
    if (r.nil()) return std::nullopt;
    return r.str;
}

long Boards::remove_row(int version, const BoardId& board, const std::string& name,
                        const std::vector<std::string>& weeks) {
    const std::string t = tag(version, board);
    // The key count must equal the keys pushed: two weeks give 7. The name after them becomes
    // ARGV[1]. Weeks not passed in keep their rows.
    std::vector<std::string> cmd = {"EVAL",         kRemoveScript,   std::to_string(3 + 2 * weeks.size()),
                                    set_key(t, ""), rows_key(t, ""), t + ":replays"};
    for (const std::string& w : weeks) {
        cmd.push_back(set_key(t, w));
        cmd.push_back(rows_key(t, w));
    }
    cmd.push_back(name);
    return static_cast<long>(redis_.run(t, cmd).integer);
}

long Boards::remove_player(const std::string& name, const std::vector<std::string>& weeks) {
    const std::string key = player_key(name), listed = key + ":rows";
    long removed = 0;
    // Walks the list that post keeps, with entries such as "3:ready.mg1", and skips any that no
    // longer name a known board.
    for (const Reply& b : redis_.run(listed, {"SMEMBERS", listed}).elements) {
        const auto colon = b.str.find(':');
        const auto id = parse_board(std::string_view(b.str).substr(colon == std::string::npos ? 0 : colon + 1));
        if (colon == std::string::npos || !id) continue;
        removed += remove_row(std::stoi(b.str.substr(0, colon)), *id, name, weeks);
    }
    // Deleted last, so if a removal throws, the list is still there for another try. This also
    // frees the name.
    redis_.run(key, {"DEL", key, listed});
    return removed;
}

std::optional<long> Boards::ban(const std::string& name, const std::vector<std::string>& weeks) {
    // Read before remove_player, which deletes the binding.
    const auto token_hash = owner(name);
    if (!token_hash) return std::nullopt;
    // Banning comes before the removal, so bind already refuses the token while its rows are being
    // taken out.
    redis_.run(kBans, {"SADD", kBans, *token_hash});
    const long removed = remove_player(name, weeks);
    // The name stays bound to the banned token, so it cannot come back under it.
    const std::string key = player_key(name);
    redis_.run(key, {"SET", key, *token_hash});
    return removed;
}

bool Boards::healthy() {
    try {
        return redis_.run("health", {"PING"}).str == "PONG";
    } catch (const RedisError&) {
        return false;
    }
}

}  // namespace board
