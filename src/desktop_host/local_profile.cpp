/*
 * Keeps what the desktop game remembers between runs as JSON documents in the data folder
 * (profile, board totals, drill results, controls), plus an appended event log. Each constructor
 * loads its document through read_object, which sets an unusable file aside, then checks the
 * content piece by piece and keeps defaults for what does not fit. Saving goes through
 * write_object and rewrites the whole document. The board and the drill results save themselves
 * when they change, while the profile and the controls wait for their save() to be called. With a
 * null data folder everything lives in memory only and saves report success.
 */
#include "desktop_host/local_profile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

#include "platform/files/data_folder.h"
#include "platform/input/key_names.h"
#include "platform/log/log.h"

namespace fireline {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFolder = "desktop";
constexpr const char* kProfile = "desktop/profile.json";
constexpr const char* kScores = "desktop/scores.json";
constexpr const char* kAnalytics = "desktop/analytics.log";
constexpr const char* kControls = "desktop/controls.json";
constexpr const char* kResults = "desktop/results.json";
// The size is tested before a line is appended, so the log may pass 262144 bytes by the line that
// crosses the cap.
constexpr std::uintmax_t kAnalyticsCap = 256 * 1024;  // then the log starts afresh beside one old copy

// Kept under another name so the next save cannot overwrite what the player might still want back.
void set_aside(platform::DataFolder& data, platform::Log& log, const std::string& rel, const std::string& why) {
    if (auto aside = data.move_aside(rel))
        log.warning("desktop: " + rel + " " + why + "; set aside as " + *aside + ", starting afresh");
    else log.error("desktop: " + rel + " " + why + ", and it could not be set aside: " + data.last_error());
}

// Something at rel that is not what the game keeps there (a folder where a file goes, a file where the folder
// goes, a link out of the data folder) would make every later save there fail: it is set aside.
void clear_the_way(platform::DataFolder& data, platform::Log& log, const std::string& rel, bool folder) {
    std::error_code ec;
    const fs::path p = data.root() / rel;
    // symlink_status looks at the link itself, so a dangling link still counts as something in the
    // way; following it would report nothing there.
    if (!fs::exists(fs::symlink_status(p, ec))) return;
    if (!data.resolve(rel)) return set_aside(data, log, rel, "is a link leading out of the data folder");
    const auto st = fs::status(p, ec);
    // fs::status follows links, so a link that resolve accepted and that ends at the right kind of
    // thing is left alone.
    if (folder ? fs::is_directory(st) : fs::is_regular_file(st)) return;
    set_aside(data, log, rel,
              fs::is_directory(st) ? "is a folder, not a file"
              : folder             ? "is not a folder"
                                   : "is not a plain file");
}

// The file's object, or nullopt when there is none; a file that is not one is set aside.
std::optional<json> read_object(platform::DataFolder& data, platform::Log& log, const std::string& rel) {
    // The folder is checked first: if a plain file sat at its place, nothing could exist below it
    // and the check of rel would find nothing to clear.
    clear_the_way(data, log, kFolder, true);
    clear_the_way(data, log, rel, false);
    auto text = data.read_text(rel);
    if (!text) return std::nullopt;
    // With exceptions off, broken syntax yields a discarded value whose is_object() is false, so
    // it takes the same way out as valid JSON of another kind, such as a list.
    json doc = json::parse(*text, nullptr, false);
    if (doc.is_object()) return doc;
    set_aside(data, log, rel, "is damaged");
    return std::nullopt;
}

bool write_object(platform::DataFolder* data, platform::Log& log, const std::string& rel, const json& doc) {
    // Without a data folder there is nothing to write, and that counts as success so that callers
    // see no failure.
    if (!data) return true;
    // dump throws on strings that are not valid UTF-8, so text must be checked before it is put
    // into a document.
    if (!data->make_dir(kFolder) || !data->write_text(rel, doc.dump(1) + "\n")) {
        log.error("desktop: could not write " + rel + ": " + data->last_error());
        return false;
    }
    return true;
}

}  // namespace

namespace {

// The next code point of s from i (moving i past it), or -1 for bytes that are not well-formed UTF-8: overlong
// forms, surrogates and values past U+10FFFF are not.
long next_code_point(const std::string& s, std::size_t& i) {
    // On -1 the index i is left where it was, so a caller that wants to go on must step past the
    // bad byte itself.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    int len = 0;
    long cp = 0;
    if (b0 < 0x80) return (++i, b0);
    // The lead bytes c0 and c1 could only begin overlong forms, and those from f5 up only values
    // past U+10FFFF, so they match no range. For c3 a9 the length is 2 and cp starts at 3; the
    // loop then makes (3 << 6) | 0x29 = 0xe9.
    if (b0 >= 0xc2 && b0 <= 0xdf) len = 2, cp = b0 & 0x1f;
    else if (b0 >= 0xe0 && b0 <= 0xef) len = 3, cp = b0 & 0x0f;
    else if (b0 >= 0xf0 && b0 <= 0xf4) len = 4, cp = b0 & 0x07;
    else return -1;
    // A sequence cut off by the end of the string is refused before any of its later bytes are
    // read.
    if (i + static_cast<std::size_t>(len) > s.size()) return -1;
    for (int k = 1; k < len; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xc0) != 0x80) return -1;
        cp = (cp << 6) | (b & 0x3f);
    }
    // The smallest value that needs each length, indexed by that length. e0 80 80 decodes to 0,
    // which is below 0x800, and is refused as overlong.
    static constexpr long smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return -1;
    i += static_cast<std::size_t>(len);
    return cp;
}

// Returns nullopt_t so that a check can give its reason and leave in one return statement; a null
// why means the caller does not want the reason.
std::nullopt_t refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return std::nullopt;
}

}  // namespace

// Control characters and malformed bytes come out as \xNN, so a name read from a file cannot break
// up a log line: an a followed by a newline becomes 'a\x0a'. Quotes and backslashes inside the
// name pass unchanged, so the result is for reading and not for parsing back.
std::string quoted_name(const std::string& raw) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "'";
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t at = i;
        const long cp = next_code_point(raw, i);
        // A malformed byte is stepped over alone, so decoding picks up again at the next byte and
        // the loop always advances. The -1 also fails the test below, which sends the byte to the
        // escaping loop.
        if (cp < 0) i = at + 1;
        if (cp >= 0x20 && !(cp >= 0x7f && cp < 0xa0)) {
            out.append(raw, at, i - at);
            continue;
        }
        // A control character may take more than one byte: U+0085 is written as \xc2\x85.
        for (std::size_t k = at; k < i; ++k) {
            const auto b = static_cast<unsigned char>(raw[k]);
            out += {'\\', 'x', hex[b >> 4], hex[b & 15]};
        }
    }
    return out + "'";
}

// Trims spaces and tabs at both ends, then decodes the whole name before judging its length. The
// limit counts code points, not bytes, so 24 two-byte letters pass at 48 bytes. On success why is
// left untouched.
std::optional<std::string> clean_profile_name(const std::string& raw, std::string* why) {
    const auto first = raw.find_first_not_of(" \t");
    if (first == std::string::npos) return refuse(why, "the name is empty");
    // first was found, so some other character exists and find_last_not_of cannot return npos
    // here.
    const std::string name = raw.substr(first, raw.find_last_not_of(" \t") - first + 1);
    std::size_t chars = 0;
    for (std::size_t i = 0; i < name.size(); ++chars) {
        const long cp = next_code_point(name, i);
        if (cp < 0) return refuse(why, "the name is not valid UTF-8 text");
        if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) return refuse(why, "the name holds a control character");
    }
    if (chars > 24) return refuse(why, "the name is longer than 24 characters");
    return name;
}

// Tries the USER variable, then the password database, then a fixed name. Each candidate passes
// clean_profile_name, so the result always fits as a profile name.
std::string account_name() {
    if (const char* u = std::getenv("USER"))
        if (auto n = clean_profile_name(u)) return *n;
    // Reached when USER is unset or does not make a usable name; getpwuid gives null when the user
    // has no entry.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        if (auto n = clean_profile_name(pw->pw_name)) return *n;
    return "Player";
}

// ---------------------------------------------------------------- profile

LocalProfile::LocalProfile(platform::DataFolder* data, platform::Log& log) : data_(data), log_(log) {
    // Set before anything is read, so the profile has a usable name even with no data folder, no
    // file or a stored name that is refused.
    name = account_name();
    if (!data_) return;
    auto doc = read_object(*data_, log_, kProfile);
    if (!doc) return;
    if (auto it = doc->find("name"); it != doc->end() && it->is_string()) {
        if (auto n = clean_profile_name(it->get<std::string>())) name = *n;
        else log_.warning("desktop: the profile name in " + std::string(kProfile) + " is not usable; using " + name);
    }
    // A missing value or one of the wrong type leaves the member's default in place without a
    // warning.
    if (auto it = doc->find("signedIn"); it != doc->end() && it->is_boolean()) signed_in = it->get<bool>();
    if (auto it = doc->find("camera"); it != doc->end() && it->is_boolean()) camera = it->get<bool>();
    if (auto it = doc->find("language"); it != doc->end()) {
        // A code is a few lower-case letters; anything else would name no file, so it is dropped with a word.
        const std::string code = it->is_string() ? it->get<std::string>() : std::string();
        // Between 2 and 8 letters from a to z: "de" passes, while "pt-BR" fails on the hyphen and
        // the capitals. A value that is not a string became an empty code above and fails on its
        // length.
        const bool ok = code.size() >= 2 && code.size() <= 8 &&
                        std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        if (ok) language = code;
        else
            log_.warning("desktop: the language in " + std::string(kProfile) +
                         " is not a language code; using the system's");
    }
    if (auto it = doc->find("guidedGuns"); it != doc->end()) {
        // Oddities are gathered in one flag, so a file with many bad entries still gives a single
        // warning.
        bool odd = !it->is_object();
        if (!odd)
            for (auto& [who, guns] : it->items()) {
                if (!guns.is_array()) {
                    odd = true;
                    continue;
                }
                for (const json& g : guns)
                    if (g.is_string()) guided[who].insert(g.get<std::string>());
                    else odd = true;
            }
        if (odd)
            log_.warning("desktop: part of \"guidedGuns\" in " + std::string(kProfile) +
                         " is not a list of gun names; kept what was readable");
    }
    if (auto it = doc->find("guns"); it != doc->end()) read_guns(*it);
}

// Each profile's guns, each with whole rounds from 0 up and finite seconds from 0 up; anything else is dropped with
// one warning, and the rest of the profile stays.
void LocalProfile::read_guns(const json& doc) {
    bool odd = !doc.is_object();
    if (!odd)
        for (auto& [who, mine] : doc.items()) {
            if (!clean_profile_name(who) || !mine.is_object()) {
                odd = true;
                continue;
            }
            for (auto& [gun, use] : mine.items()) {
                // A missing field becomes null and fails the type tests below. The is_object()
                // guard is needed because value() throws on anything but an object.
                const json rounds = use.is_object() ? use.value("rounds", json()) : json();
                const json seconds = use.is_object() ? use.value("seconds", json()) : json();
                // The type tests stand before the conversions they protect. Rounds must be stored
                // as an integer, so 12 is kept and 12.0 is refused, while seconds may be either
                // kind of number.
                if (!is_gun_name(gun) || !rounds.is_number_integer() || rounds.get<long long>() < 0 ||
                    !seconds.is_number() || !std::isfinite(seconds.get<double>()) || seconds.get<double>() < 0) {
                    odd = true;
                    continue;
                }
                guns[who][gun] = {rounds.get<long long>(), seconds.get<double>()};
            }
        }
    if (odd)
        log_.warning("desktop: part of \"guns\" in " + std::string(kProfile) +
                     " is not rounds and seconds per gun; those entries start again from 0, the rest is kept");
}

// Optional parts are written only when they hold something, so a camera answer that was never
// given stays absent on the next load instead of turning into a no.
bool LocalProfile::save() {
    json doc = {{"name", name}, {"signedIn", signed_in}};
    if (camera) doc["camera"] = *camera;
    if (!language.empty()) doc["language"] = language;
    if (!guided.empty()) {
        json g = json::object();
        for (auto& [who, guns] : guided) g[who] = std::vector<std::string>(guns.begin(), guns.end());
        doc["guidedGuns"] = g;
    }
    if (!guns.empty()) {
        json g = json::object();
        for (auto& [who, mine] : guns)
            for (auto& [gun, use] : mine) g[who][gun] = {{"rounds", use.rounds}, {"seconds", use.seconds}};
        doc["guns"] = g;
    }
    return write_object(data_, log_, kProfile, doc);
}

// ---------------------------------------------------------------- board

LocalBoard::LocalBoard(platform::DataFolder* data, platform::Log& log)
    : data_(data), log_(log), boards_(json::object()), seen_(json::object()) {
    if (!data_) return;
    auto doc = read_object(*data_, log_, kScores);
    if (!doc) return;
    if (auto it = doc->find("boards"); it != doc->end() && it->is_object()) boards_ = *it;
    else log_.warning("desktop: " + std::string(kScores) + " has no boards; starting afresh");
    // The presence of "seen" marks a file that already tracks counts, so this branch returns
    // before the conversion below. A count that is negative or not whole is skipped, and its board
    // is then treated as not yet seen.
    if (auto it = doc->find("seen"); it != doc->end() && it->is_object()) {
        for (auto& [board, count] : it->items())
            if (count.is_number_integer() && count.get<long long>() >= 0) seen_[board] = count;
        return;
    }
    if (boards_.empty()) return;
    // Rows from before counts were seen hold the machine's whole count at the time: kept as they are, and the
    // highest of them taken as the count last seen, so nobody is credited with it again.
    for (auto& [board, rows] : boards_.items()) {
        // With rows of 120 and 80 the count last seen becomes 120, so a machine count of 130 later
        // credits 10 rounds and not 130.
        long long high = 0;
        if (rows.is_object())
            for (auto& [who, score] : rows.items())
                if (score.is_number_integer()) high = std::max(high, score.get<long long>());
        seen_[board] = high;
    }
    log_.info("desktop: the totals in " + std::string(kScores) +
              " so far were the whole machine's rounds, whoever fired them; they are kept as they are, and from now "
              "on each profile is credited only with the rounds fired while it is signed in");
    // Writes "seen" into the file, so this conversion is not repeated on the next start.
    save();
}

// Turns the machine's running count into rounds for one profile and returns how many were
// credited. With an empty name the count still moves on, so rounds fired while nobody is signed in
// are not credited to the next player.
long long LocalBoard::add_count(int board, const std::string& name, long long count) {
    const std::string key = std::to_string(board);
    const long long last = seen(board).value_or(0);
    // A count below the last one means the counter started again, so all of it is new: after 100,
    // a count of 130 gives 30 rounds, and a count of 20 gives 20.
    const long long fired = count >= last ? count - last : count;
    seen_[key] = count;
    if (!name.empty() && fired > 0) {
        json& b = boards_[key];
        if (!b.is_object()) b = json::object();
        auto it = b.find(name);
        const long long had = it != b.end() && it->is_number_integer() ? it->get<long long>() : 0;
        // Stops at LLONG_MAX instead of overflowing. The subtraction cannot overflow either, as
        // fired is above 0 here.
        b[name] = had > LLONG_MAX - fired ? LLONG_MAX : had + fired;
    }
    if (fired > 0 || count != last) save();
    return name.empty() ? 0 : fired;
}

// Takes the count as already accounted for without crediting anyone, so the next add_count credits
// only what comes after it. A board not seen before differs from any count, so even a first 0 is
// stored.
void LocalBoard::see_count(int board, long long count) {
    if (seen(board) == count) return;
    seen_[std::to_string(board)] = count;
    save();
}

std::optional<long long> LocalBoard::seen(int board) const {
    auto it = seen_.find(std::to_string(board));
    if (it == seen_.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<long long>();
}

// Rows whose score is not a whole number are skipped but stay in the stored document.
std::vector<BoardRow> LocalBoard::rows(int board) const {
    std::vector<BoardRow> out;
    auto b = boards_.find(std::to_string(board));
    if (b == boards_.end() || !b->is_object()) return out;
    for (auto it = b->begin(); it != b->end(); ++it)
        if (it->is_number_integer()) out.push_back({it.key(), it->get<long long>()});
    // std::sort does not keep the order of equal elements, so the name settles ties and gives the
    // same list each time.
    std::sort(out.begin(), out.end(), [](const BoardRow& a, const BoardRow& b) {
        return a.score != b.score ? a.score > b.score : a.name < b.name;
    });
    return out;
}

// Totals and last seen counts go out in one document: if only one of them were renewed, rounds
// could be credited twice or lost.
bool LocalBoard::save() { return write_object(data_, log_, kScores, {{"boards", boards_}, {"seen", seen_}}); }

// ---------------------------------------------------------------- drill results

namespace {

json run_json(const DrillRun& r) {
    json j = {{"steps", r.steps}, {"hits", r.hits}, {"score", r.score}};
    if (!r.replay.empty()) j["replay"] = r.replay;
    return j;
}

// A run as the file holds it; why says what is wrong with one that cannot stand. A damaged replay alone is dropped
// (replay_why says why) and the numbers kept.
std::optional<DrillRun> run_from(const json& j, std::string& why, std::string& replay_why) {
    // The comma expression here and below stores the reason first, then returns nullopt.
    if (!j.is_object()) return why = "is not an object", std::nullopt;
    DrillRun r;
    for (auto [key, field] : {std::pair{"steps", &r.steps}, {"hits", &r.hits}, {"score", &r.score}}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return why = std::string("has no whole ") + key, std::nullopt;
        // Read as a wide integer and checked before narrowing, so 3000000000 is refused instead of
        // wrapping. Only the score may be negative.
        const auto n = it->get<long long>();
        if (n < INT_MIN || n > INT_MAX || (n < 0 && field != &r.score))
            return why = std::string("has ") + key + " out of range", std::nullopt;
        *field = static_cast<int>(n);
    }
    if (auto it = j.find("replay"); it != j.end()) {
        if (!it->is_string()) replay_why = "is not text";
        else if (!keepable_replay(it->get_ref<const std::string&>())) replay_why = "is too long or holds a NUL byte";
        else r.replay = it->get<std::string>();
    }
    return r;
}

}  // namespace

LocalResults::LocalResults(platform::DataFolder* data, platform::Log& log) : data_(data), log_(log) {
    if (!data_) return;
    auto doc = read_object(*data_, log_, kResults);
    if (!doc) return;
    auto profiles = doc->find("profiles");
    if (profiles == doc->end() || !profiles->is_object()) {
        log_.warning("desktop: " + std::string(kResults) + " has no profiles; starting afresh");
        return;
    }
    // Rejected entries are collected here and logged after the loops, one line each with its place
    // in the file. A bad entry costs only its own level, so one damaged drill leaves the gun's
    // others in place.
    std::vector<std::string> dropped;
    for (auto& [who, guns] : profiles->items()) {
        const std::string place = quoted_name(who);
        if (!clean_profile_name(who) || !guns.is_object()) {
            dropped.push_back(place + " is not a profile's results");
            continue;
        }
        for (auto& [gun, drills] : guns.items()) {
            if (!is_gun_name(gun) || !drills.is_object()) {
                dropped.push_back(place + " " + quoted_name(gun) + " is not a gun's results");
                continue;
            }
            for (auto& [drill, entry] : drills.items()) {
                const std::string at = place + " " + gun + " " + quoted_name(drill);
                if (!is_drill(drill) || !entry.is_object()) {
                    dropped.push_back(at + " is not a drill's results");
                    continue;
                }
                std::string why, replay_why;
                // A missing "best" is passed on as null and refused as not an object. Without a
                // usable best run the whole drill entry is dropped.
                auto best = run_from(entry.value("best", json()), why, replay_why);
                if (!best) {
                    dropped.push_back(at + ": the best run " + why);
                    continue;
                }
                if (!replay_why.empty())
                    log_.warning("desktop: " + std::string(kResults) + ": " + at + ": the best run's replay " +
                                 replay_why + "; dropped, the result kept");
                auto last = run_from(entry.value("last", json()), why, replay_why);
                if (!last) last = best;  // a damaged last run: the best is still a run of that drill
                // Only the best run keeps its replay, which is also why a fault in the last run's
                // replay is not reported.
                last->replay.clear();
                // A missing or unusable count falls back to 1, since at least one run is known.
                // Staying below INT_MAX leaves room to add one more without overflow.
                const json runs = entry.value("runs", json());
                const bool counted =
                    runs.is_number_integer() && runs.get<long long>() > 0 && runs.get<long long>() < INT_MAX;
                records_[who][{gun, drill}] = DrillRecord{*best, *last, counted ? runs.get<int>() : 1};
            }
        }
    }
    for (const auto& d : dropped)
        log_.warning("desktop: " + std::string(kResults) + ": " + d + "; dropped, the rest kept");
}

// Merges a run into the profile's record for that gun and drill, saves, and returns the new
// record. A refused run changes nothing and returns the record already held, or an empty one.
DrillRecord LocalResults::record(const std::string& profile, const std::string& gun, const std::string& drill,
                                 DrillRun run) {
    if (!is_drill(drill) || !is_gun_name(gun) || run.steps < 0 || run.hits < 0) {
        log_.warning("desktop: not a drill result to keep: gun " + quoted_name(gun) + ", drill " + quoted_name(drill) +
                     ", " + std::to_string(run.steps) + " steps, " + std::to_string(run.hits) + " hits");
        return find(profile, gun, drill).value_or(DrillRecord{});
    }
    // An unfit replay is dropped before the merge and the run's numbers still count; the replay
    // would otherwise end up in the JSON document.
    if (!keepable_replay(run.replay)) {
        log_.warning("desktop: the replay of a " + drill + " run on " + gun + " cannot be kept (over " +
                     std::to_string(kMaxReplayBytes) + " bytes, or not UTF-8 text); its result is");
        run.replay.clear();
    }
    // Looked up only after the checks, since operator[] creates the entry and a refused run must
    // not leave an empty profile behind.
    auto& mine = records_[profile];
    auto it = mine.find({gun, drill});
    const DrillRecord r = with_run(it == mine.end() ? std::nullopt : std::optional(it->second), std::move(run));
    mine[{gun, drill}] = r;
    save();
    return r;
}

std::optional<DrillRecord> LocalResults::find(const std::string& profile, const std::string& gun,
                                              const std::string& drill) const {
    auto p = records_.find(profile);
    if (p == records_.end()) return std::nullopt;
    auto it = p->second.find({gun, drill});
    return it == p->second.end() ? std::nullopt : std::optional(it->second);
}

// Ranks profiles by their best run, leaving out those with no record for this gun and drill.
std::vector<std::pair<std::string, DrillRun>> LocalResults::board(const std::string& gun,
                                                                  const std::string& drill) const {
    std::vector<std::pair<std::string, DrillRun>> out;
    for (const auto& [who, mine] : records_)
        if (auto it = mine.find({gun, drill}); it != mine.end()) out.emplace_back(who, it->second.best);
    // The profiles come in name order, so a tie stays in it.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return better_run(a.second, b.second); });
    return out;
}

// The set removes guns that several profiles share and returns the names sorted.
std::vector<std::string> LocalResults::guns(const std::string& drill) const {
    std::set<std::string> g;
    for (const auto& [who, mine] : records_)
        for (const auto& [key, rec] : mine)
            if (key.second == drill) g.insert(key.first);
    return {g.begin(), g.end()};
}

// In memory the gun and drill form one pair as the key; here they are split into two nested
// objects, the shape the constructor walks. operator[] creates the levels as needed.
bool LocalResults::save() {
    json profiles = json::object();
    for (const auto& [who, mine] : records_)
        for (const auto& [key, r] : mine)
            profiles[who][key.first][key.second] = {
                {"runs", r.runs}, {"best", run_json(r.best)}, {"last", run_json(r.last)}};
    return write_object(data_, log_, kResults, {{"version", 1}, {"profiles", profiles}});
}

// ---------------------------------------------------------------- analytics

void append_analytics(platform::DataFolder* data, platform::Log& log, const std::string& when,
                      const std::string& event) {
    if (!data) return;
    // Control characters become spaces, so an event stays on one line and the only tab after the
    // time is the separator written below.
    std::string line = event;
    for (char& ch : line)
        if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
    if (!data->make_dir(kFolder)) {
        log.error("desktop: no folder for the analytics log: " + data->last_error());
        return;
    }
    const auto file = data->resolve(kAnalytics);
    if (!file) return;
    std::error_code ec;
    // The existence test matters: for a missing file file_size reports the largest possible value,
    // which would look like a log over the cap. The rename replaces an earlier old copy.
    if (fs::exists(*file, ec) && fs::file_size(*file, ec) > kAnalyticsCap) {
        if (auto old = data->resolve("desktop/analytics.old.log")) fs::rename(*file, *old, ec);
    }
    std::ofstream out(*file, std::ios::app);
    out << when << '\t' << line << '\n';
    if (!out) log.error("desktop: could not write the analytics log " + file->string());
}

namespace {

// The whole of [b, e) as a number from 0 up.
template <class T>
std::optional<T> whole(const char* b, const char* e) {
    // from_chars skips no spaces and accepts no plus sign, and a number too large for T sets ec.
    // The comparison with e refuses trailing text such as "12x".
    T n{};
    auto r = std::from_chars(b, e, n);
    if (b == e || r.ec != std::errc() || r.ptr != e || n < 0) return std::nullopt;
    return n;
}

}  // namespace

// Splits at the last underscore: "1200_3" is score 1200 on board 3. In "5_1200_3" the first part
// is "5_1200", which is not a whole number, so the text is refused, as it is when either half is
// empty.
std::optional<ScoreSubmission> parse_score(const std::string& text) {
    const auto cut = text.rfind('_');
    if (cut == std::string::npos) return std::nullopt;
    const char* b = text.data();
    auto score = whole<long long>(b, b + cut);
    auto board = whole<int>(b + cut + 1, b + text.size());
    if (!score || !board) return std::nullopt;
    return ScoreSubmission{*score, *board};
}

std::optional<int> parse_board(const std::string& text) { return whole<int>(text.data(), text.data() + text.size()); }

// ---------------------------------------------------------------- comfort options

LocalControls::LocalControls(platform::DataFolder* data, platform::Log& log) : data_(data), log_(log) {
    if (!data_) return;
    auto doc = read_object(*data_, log_, kControls);
    if (!doc) return;
    if (auto it = doc->find("fireToggle"); it != doc->end() && it->is_boolean()) fire_toggle = it->get<bool>();
    if (auto it = doc->find("columnLeft"); it != doc->end() && it->is_boolean()) column_left = it->get<bool>();
    if (auto it = doc->find("bindings"); it != doc->end()) {
        std::string why;
        // The set is taken over only as a whole, so a refused file leaves the existing bindings
        // untouched.
        if (auto b = read_bindings(*it, why)) bindings = *b;
        else log_.warning("desktop: the bindings in " + std::string(kControls) + " " + why + "; using the defaults");
    }
}

// Every action keeps its defaults unless the file names another key or button for it; any entry that cannot
// stand (no such key, a fixed control, an input two actions share) loses the whole set.
std::optional<ControlBindings> LocalControls::read_bindings(const json& doc, std::string& why) {
    if (!doc.is_object()) return why = "are not an object", std::nullopt;
    ControlBindings b = default_bindings();
    for (auto& [action, entry] : doc.items()) {
        // Checked before by_action[action] is used below, because operator[] would add an entry
        // for an unknown action.
        if (!part_action(action)) return why = "name no action \"" + action + "\"", std::nullopt;
        if (!entry.is_object()) return why = "give \"" + action + "\" no key and button", std::nullopt;
        for (const char* kind : {"key", "pad"}) {
            auto it = entry.find(kind);
            if (it == entry.end()) continue;
            const std::string name = it->is_string() ? it->get<std::string>() : std::string();
            const bool fits = kind[0] == 'k' ? platform::is_keyboard_key(name) : platform::is_pad_button(name);
            // A value that is not a string arrives as an empty name, and it->dump() shows in the
            // warning what the file really held.
            if (!fits || fixed_control(name))
                return why = "give \"" + action + "\" a " + kind + " it cannot have: " + it->dump(), std::nullopt;
            (kind[0] == 'k' ? b.by_action[action].key : b.by_action[action].pad) = name;
        }
    }
    // Runs over the merged set once all entries are in, so two actions may swap keys. It also
    // catches a new key that clashes with the default of an action the file does not mention.
    std::map<std::string, std::string> seen;
    for (auto& [action, bind] : b.by_action)
        for (const std::string* input : {&bind.key, &bind.pad})
            if (auto [it, fresh] = seen.emplace(*input, action); !fresh)
                return why = "give " + *input + " to both \"" + it->second + "\" and \"" + action + "\"", std::nullopt;
    return b;
}

bool LocalControls::save() {
    // Other groups keep their own keys in the same file (the volume sliders): only ours are rewritten.
    json doc = data_ ? read_object(*data_, log_, kControls).value_or(json::object()) : json::object();
    // Every binding is written, defaults included, so a saved file holds these inputs even if
    // default_bindings() changes later.
    json keys = json::object();
    for (auto& [action, bind] : bindings.by_action) keys[action] = {{"key", bind.key}, {"pad", bind.pad}};
    doc["fireToggle"] = fire_toggle;
    doc["columnLeft"] = column_left;
    doc["bindings"] = keys;
    return write_object(data_, log_, kControls, doc);
}

// Gives callers beyond the unnamed namespace the same loading rules: obstacles are cleared, a
// damaged file is set aside, and nullopt means there is nothing to use.
std::optional<json> read_desktop_object(platform::DataFolder& data, platform::Log& log, const std::string& rel) {
    return read_object(data, log, rel);
}

// The counterpart for writing, with the same rule that a null data folder counts as success.
bool write_desktop_object(platform::DataFolder* data, platform::Log& log, const std::string& rel, const json& doc) {
    return write_object(data, log, rel, doc);
}

}  // namespace fireline
