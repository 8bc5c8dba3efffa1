/*
 * Posts the player's best drill runs to the board server, fetches world boards and withdraws a
 * name on request. best puts a run in a queue kept on disk; poll reads finished answers first and
 * then sends the run at the front, one post at a time. A posted run leaves the queue once the
 * server takes or refuses it, while a busy server or a failed request sets next_try_ and leaves it
 * waiting. Posts, fetches and withdrawals each have their own request slot, so none has to wait
 * for another's answer.
 */
#include "desktop_host/board_client.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <unistd.h>
#if __has_include(<sys/random.h>)
#include <sys/random.h>
#endif

#include <nlohmann/json.hpp>

#include "desktop_host/local_profile.h"
#include "i18n/TextManager.h"
#include "platform/files/data_folder.h"
#include "platform/net/web_loader.h"
#include "platform/store/settings_store.h"
#include "platform/world.h"

namespace fireline {

using nlohmann::json;
using namespace platform;

namespace {

constexpr const char* kTokenFile = "desktop/board_token.json";
constexpr const char* kQueueFile = "desktop/board_queue.json";
// Exactly 64 characters, so six bits of a random byte pick one. Each must also pass token_char, or
// a token made here would be turned down when read back.
constexpr const char* kTokenAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr double kBusyWait = 30;     // a 429 or 503 that says not how long
constexpr double kMaxBackoff = 300;  // network failures wait 2, 4, 8 ... s, at most this
constexpr std::size_t kAnswerBytes = 256u << 10;

bool token_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

// Splits at the first dot: "ready.m60" gives the drill "Ready" and the gun "m60". The capital is
// put back because board_id lower-cases the drill before it is sent or stored.
bool board_ok(const std::string& b) {
    const auto dot = b.find('.');
    if (dot == std::string::npos) return false;
    std::string drill = b.substr(0, dot);
    if (!drill.empty()) drill[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(drill[0])));
    return is_drill(drill) && is_gun_name(b.substr(dot + 1));
}

WebOptions board_options() {
    WebOptions o;
    o.max_bytes = kAnswerBytes;
    o.connect_timeout_seconds = 5;
    o.timeout_seconds = 20;
    return o;
}

// A refusal in the server's words: its error code, and "code: message" to log; the loader's reason when the body
// is not the server's error form.
struct Refusal {
    std::string code, why;
};
// Parsing with exceptions off gives a discarded value for a bad body. That is not an object, so
// such a body falls back to the loader's reason with an empty code.
Refusal refusal(const WebRequest& r) {
    const json doc = json::parse(r.text(), nullptr, false);
    if (!doc.is_object() || !doc.contains("error") || !doc["error"].is_string()) return {"", r.error()};
    Refusal out{doc["error"].get<std::string>(), doc["error"].get<std::string>()};
    if (doc.contains("message") && doc["message"].is_string()) out.why += ": " + doc["message"].get<std::string>();
    return out;
}

// A row without a usable rank, name or score is skipped, while missing steps or hits stay 0. The
// limit of 100 counts the rows kept, not those read.
std::vector<WorldRow> rows_of(const json& list) {
    std::vector<WorldRow> out;
    if (!list.is_array()) return out;
    for (const json& r : list) {
        if (!r.is_object() || !r.contains("rank") || !r["rank"].is_number_integer() || !r.contains("name") ||
            !r["name"].is_string() || !r.contains("score") || !r["score"].is_number_integer())
            continue;
        // A name the game would not show is not shown.
        auto name = clean_profile_name(r["name"].get<std::string>());
        if (!name) continue;
        WorldRow row{r["rank"].get<int>(), *name, r["score"].get<long long>()};
        if (r.contains("steps") && r["steps"].is_number_integer()) row.steps = r["steps"].get<int>();
        if (r.contains("hits") && r["hits"].is_number_integer()) row.hits = r["hits"].get<int>();
        out.push_back(std::move(row));
        if (out.size() == 100) break;
    }
    return out;
}

}  // namespace

// Only the drill is lower-cased; the gun keeps its spelling, as board_ok looks it up unchanged.
std::string board_id(const std::string& gun, const std::string& drill) {
    std::string d = drill;
    for (char& c : d) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return d + "." + gun;
}

std::string new_board_token() {
    unsigned char bytes[43];
    if (getentropy(bytes, sizeof bytes) != 0) return {};
    std::string out;
    // 256 is four times 64, so masking with 63 makes every character equally likely. 43 of them
    // carry 258 random bits.
    for (unsigned char b : bytes) out += kTokenAlphabet[b & 63];
    return out;
}

bool board_token_ok(std::string_view token) {
    return token.size() >= 32 && token.size() <= 128 && std::all_of(token.begin(), token.end(), token_char);
}

std::optional<double> retry_after_seconds(const std::string& header) {
    long v = 0;
    const char* end = header.data() + header.size();
    const auto [at, ec] = std::from_chars(header.data(), end, v);
    // The whole header must be one number: "120" gives 120, "0" is raised to 1 and "9999" cut to
    // 3600, while "1.5", a date or a number too big for long gives nothing.
    if (header.empty() || ec != std::errc() || at != end) return std::nullopt;
    return static_cast<double>(std::clamp(v, 1L, 3600L));
}

std::string url_escaped(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so a two-byte UTF-8 letter such as C3 A9 becomes "%C3%A9". A slash
    // becomes "%2F", which keeps a name within one part of the path.
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out += ch;
        else out += {'%', hex[c >> 4], hex[c & 15]};
    }
    return out;
}

// The top list is searched first, so a player found in both lists gets the row from there.
std::optional<WorldRow> WorldBoard::mine() const {
    for (const auto* list : {&top, &around})
        for (const WorldRow& r : *list)
            if (r.name == name) return r;
    return std::nullopt;
}

// The pointer does not keep the client alive, so look it up for each use rather than storing it.
// Null when no client is set or it is gone.
BoardClient* board_client(World& w) { return w.service<BoardClientSlot>().client.lock().get(); }

BoardClient::BoardClient(World& w, std::string base) : w_(w), base_(std::move(base)) {
    if (base_.empty()) {
        w_.log().info("board: no board server given (--board BASE), so nothing is posted and no world board shown");
        return;
    }
    load_queue();
}

BoardClient::~BoardClient() = default;

bool BoardClient::on() const {
    if (base_.empty()) return false;
    // Read from the store at each call, so flipping the switch takes effect at once. A list too
    // short to hold the entry counts as off.
    const std::vector<bool> sw = w_.store().get_bools("checkKontrole", {});
    return kBoardSwitch < sw.size() && sw[kBoardSwitch];
}

// Looks in memory, then in the file, and makes a new token last. When the random source fails,
// token_ stays empty, so a later call tries again.
const std::string& BoardClient::token(bool make) {
    if (!token_.empty()) return token_;
    DataFolder* data = w_.data();
    if (data) {
        if (auto doc = read_desktop_object(*data, w_.log(), kTokenFile)) {
            const auto it = doc->find("token");
            if (it != doc->end() && it->is_string() && board_token_ok(it->get<std::string>()))
                return token_ = it->get<std::string>();
            w_.log().warning(std::string("board: ") + kTokenFile + " holds no usable token; making a new one");
        }
    }
    // withdraw asks without making one, since a token made just now could not have posted
    // anything.
    if (!make) return token_;
    token_ = new_board_token();
    if (token_.empty()) {
        w_.log().error("board: the system gave no random bytes for a token; nothing is posted");
        return token_;
    }
    write_desktop_object(data, w_.log(), kTokenFile, json{{"token", token_}});
    return token_;
}

void BoardClient::load_queue() {
    DataFolder* data = w_.data();
    if (!data) return;
    auto doc = read_desktop_object(*data, w_.log(), kQueueFile);
    if (!doc) return;
    const auto runs = doc->find("runs");
    std::size_t dropped = 0;
    if (runs != doc->end() && runs->is_array())
        for (const json& r : *runs) {
            QueuedRun q;
            // is_object has to come first, because value throws on anything else. A missing key
            // reads as null and fails the string test, leaving q empty, which board_ok then
            // rejects.
            if (r.is_object() && r.value("board", json()).is_string() && r.value("name", json()).is_string() &&
                r.value("replay", json()).is_string()) {
                q.board = r["board"].get<std::string>();
                q.name = r["name"].get<std::string>();
                q.replay = r["replay"].get<std::string>();
                if (r.value("score", json()).is_number_integer()) q.score = r["score"].get<int>();
            }
            // The same demands as for a new run, plus a replay worth keeping. A name that cleaning
            // refuses or alters compares unequal, so its run is dropped.
            if (board_ok(q.board) && clean_profile_name(q.name) == q.name && !q.replay.empty() &&
                keepable_replay(q.replay))
                queue_.push_back(std::move(q));
            else ++dropped;
        }
    if (dropped > 0 || runs == doc->end() || !runs->is_array())
        w_.log().warning("board: " + std::to_string(dropped) + " entries of " + kQueueFile +
                         " are not runs; kept the " + std::to_string(queue_.size()) + " that are");
    while (queue_.size() > kBoardQueueCap) queue_.erase(queue_.begin());
    if (!queue_.empty()) w_.log().info("board: " + std::to_string(queue_.size()) + " runs wait to be posted");
}

void BoardClient::save_queue() {
    json runs = json::array();
    for (const QueuedRun& q : queue_)
        runs.push_back({{"board", q.board}, {"name", q.name}, {"score", q.score}, {"replay", q.replay}});
    write_desktop_object(w_.data(), w_.log(), kQueueFile, json{{"runs", std::move(runs)}});
}

// Does nothing while off, without a replay or for an unknown board. The new run goes to the back,
// so one that replaces an older best gives up its place in the line.
void BoardClient::best(const std::string& name, const std::string& gun, const std::string& drill, const DrillRun& run) {
    if (!on() || run.replay.empty()) return;
    QueuedRun q{board_id(gun, drill), name, run.replay, run.score};
    if (!board_ok(q.board)) return;
    // Only the newest best of a board and name counts: an older one still waiting would be ranked below it anyway.
    std::erase_if(queue_, [&](const QueuedRun& o) { return o.board == q.board && o.name == q.name; });
    queue_.push_back(std::move(q));
    if (queue_.size() > kBoardQueueCap) {
        const QueuedRun& old = queue_.front();
        w_.log().warning("board: more than " + std::to_string(kBoardQueueCap) + " runs wait; the oldest (" + old.board +
                         " of " + quoted_name(old.name) + ") is dropped");
        queue_.erase(queue_.begin());
    }
    // Saved after both the replacement and the trimming, so the file matches the queue if the game
    // stops now.
    save_queue();
    w_.log().info("board: a new best on " + board_id(gun, drill) + " waits to be posted");
    // A new run is worth trying at once, even in a network failure's wait (a server's own wait stands).
    if (backoff_ > 0) next_try_ = 0;
}

void BoardClient::later(double seconds) { next_try_ = w_.time().realtime + seconds; }

// Finished posts are handled before a new one is sent, so the next run can go out in the same
// frame. The switch holds back new posts only: answers already on their way are still read.
void BoardClient::poll() {
    if (base_.empty()) return;
    if (post_ && post_->done()) finish_post();
    if (fetch_ && fetch_->done()) finish_board();
    if (withdraw_ && withdraw_->done()) finish_withdraw();
    if (!post_ && !queue_.empty() && on() && w_.time().realtime >= next_try_) send_next();
}

void BoardClient::send_next() {
    const std::string& t = token();
    if (t.empty()) {
        // No token means no random bytes were to be had; waiting 300 s keeps poll from asking
        // again every frame.
        later(kMaxBackoff);
        return;
    }
    // A copy, because best or withdraw may change the queue while the request is under way.
    posting_ = queue_.front();
    const json body = {{"board", posting_.board}, {"name", posting_.name}, {"token", t}, {"replay", posting_.replay}};
    WebSend send;
    send.method = "POST";
    // With replace, bytes that are not valid UTF-8 become the replacement character; the default
    // handler would throw.
    send.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    send.headers = {"Content-Type: application/json"};
    post_ = w_.web().send(base_ + "/v1/runs", std::move(send), board_options());
}

// Sorts the answer four ways: taken, busy, refused or failed. The first and third remove the run,
// the other two keep it and set when to try again.
void BoardClient::finish_post() {
    const auto r = std::move(post_);
    post_.reset();
    const long status = r->status();
    // Erased by value and not from the front: since the run was sent, best may have replaced it or
    // withdraw removed it, and the front may now be a different run.
    const auto drop = [&] {
        std::erase(queue_, posting_);
        save_queue();
    };
    const std::string what = posting_.board + " run of " + quoted_name(posting_.name);
    if (r->ok()) {
        backoff_ = 0;
        const json doc = json::parse(r->text(), nullptr, false);
        const bool ranked = doc.is_object() && doc.value("rank", json()).is_number_integer();
        w_.log().info("board: posted the " + what +
                      (ranked ? "; world rank " + std::to_string(doc["rank"].get<int>()) : std::string()));
        drop();
        // The board on screen may be this one.
        if (shown_ && shown_->board == posting_.board) board(shown_->board, shown_->name, true);
        return;
    }
    // Tested before the general 4xx case, which would otherwise drop the run on a 429.
    if (status == 429 || status == 503) {
        const double wait = retry_after_seconds(r->header("Retry-After")).value_or(kBusyWait);
        w_.log().info("board: the server is busy (" + std::to_string(status) + "); the " + what + " waits " +
                      std::to_string(static_cast<int>(wait)) + " s");
        later(wait);
        return;
    }
    // The same run would most likely be refused again, and keeping it at the front would hold up
    // those behind it.
    if (status >= 400 && status <= 499) {
        w_.log().warning("board: the server refused the " + what + " (" + refusal(*r).why + "); it is dropped");
        drop();
        return;
    }
    // Network failures and other server errors end here. The waits run 2, 4, 8 and so on to 256,
    // then stay at 300; a successful post starts them over.
    backoff_ = backoff_ > 0 ? std::min(kMaxBackoff, backoff_ * 2) : 2;
    w_.log().warning("board: could not post the " + what + " (" + r->error() + "); trying again in " +
                     std::to_string(static_cast<int>(backoff_)) + " s");
    later(backoff_);
}

const WorldBoard* BoardClient::board(const std::string& board, const std::string& name, bool again) {
    if (!on() || !board_ok(board)) return nullptr;
    // Lets a screen ask every frame: the same board and name send no new request. A failed board
    // is also kept until asked for again.
    if (shown_ && shown_->board == board && shown_->name == name && !again) return &*shown_;
    // The arguments may be shown_'s own strings, as in finish_post. The temporary copies them
    // before shown_ is overwritten, so they still read correctly in the address below.
    shown_ = WorldBoard{WorldBoard::State::loading, board, name};
    ++generation_;
    // Replacing fetch_ lets go of an earlier request, so its late answer cannot land on the new
    // board. board has passed board_ok and goes in as it is; the name is escaped.
    fetch_ = w_.web().get(base_ + "/v1/boards/" + board + "?limit=10&around=" + url_escaped(name), board_options());
    return &*shown_;
}

void BoardClient::finish_board() {
    const auto r = std::move(fetch_);
    fetch_.reset();
    if (!shown_) return;
    // Raised before the answer is judged, since success and failure both change what board
    // returns.
    ++generation_;
    // A failed request yields a null document, so it takes the same path as an answer that is not
    // a board.
    const json doc = r->ok() ? json::parse(r->text(), nullptr, false) : json();
    if (!doc.is_object() || !doc.contains("top")) {
        shown_->state = WorldBoard::State::failed;
        shown_->error = r->ok() ? "not a board" : refusal(*r).why;
        w_.log().warning("board: no world board for " + shown_->board + " (" + shown_->error + ")");
        return;
    }
    shown_->state = WorldBoard::State::shown;
    shown_->top = rows_of(doc["top"]);
    shown_->around = rows_of(doc.value("around", json::array()));
    if (shown_->top.size() > 10) shown_->top.resize(10);
}

// done is called before this returns when no request is needed or possible, otherwise later from
// finish_withdraw. One withdrawal runs at a time.
void BoardClient::withdraw(const std::string& name, std::function<void(bool, const std::string&)> done) {
    const auto say = [&](bool ok, const std::string& text) {
        if (done) done(ok, text);
    };
    if (base_.empty())
        return say(false, TextManager::GetText("No board server is set, so there is nothing to withdraw"));
    if (withdraw_) return say(false, TextManager::GetText("Withdrawing already..."));
    const std::size_t before = queue_.size();
    // Dropped before the server is asked, so these runs stay gone even if the request then fails.
    std::erase_if(queue_, [&](const QueuedRun& q) { return q.name == name; });
    if (queue_.size() != before) save_queue();
    // Without a token this install never posted: the name's rows, if any, are another install's.
    const std::string& t = token(false);
    if (t.empty()) return say(true, TextManager::GetText("The board holds no runs under your name"));
    WebSend send;
    send.method = "DELETE";
    send.headers = {"X-Board-Token: " + t};
    withdrawing_ = name;
    // done is moved away here, so say must not be used after this line.
    withdrawn_ = std::move(done);
    withdraw_ = w_.web().send(base_ + "/v1/players/" + url_escaped(name), std::move(send), board_options());
}

// The slot and the callback are emptied before done runs, so done may start another withdrawal.
void BoardClient::finish_withdraw() {
    const auto r = std::move(withdraw_);
    withdraw_.reset();
    auto done = std::move(withdrawn_);
    withdrawn_ = nullptr;
    const std::string who = quoted_name(withdrawing_);
    bool ok = false;
    std::string say;
    if (r->ok()) {
        const json doc = json::parse(r->text(), nullptr, false);
        const int rows =
            doc.is_object() && doc.value("removed", json()).is_number_integer() ? doc["removed"].get<int>() : 0;
        w_.log().info("board: withdrew " + who + " (" + std::to_string(rows) + " rows removed)");
        ok = true;
        say = TextManager::GetText("Your name and runs are withdrawn from the board");
    } else if (r->status() == 404) {
        w_.log().info("board: the server has no rows of " + who);
        ok = true;
        say = TextManager::GetText("The board holds no runs under your name");
    } else if (r->status() == 403 && refusal(*r).code == "name_taken") {
        w_.log().warning("board: " + who + " is another install's name; nothing withdrawn");
        say = TextManager::GetText("Another player holds this name on the board; nothing was withdrawn");
    } else {
        w_.log().warning("board: could not withdraw " + who + " (" + refusal(*r).why + ")");
        // A status of 400 or more means that a server did answer; anything lower here is told as
        // not reached.
        say = r->status() >= 400 ? TextManager::GetText("The board server did not withdraw your name")
                                 : TextManager::GetText("The board server could not be reached");
    }
    // Fetches the board on screen again if it was asked for under the withdrawn name, so the
    // removed rows do not linger there.
    if (ok && shown_ && shown_->name == withdrawing_) board(shown_->board, shown_->name, true);
    if (done) done(ok, say);
}

}  // namespace fireline
