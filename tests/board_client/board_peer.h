/*
 * Runs an HTTP server on a background thread inside the test process, while the test's own thread
 * scripts answers, adds rows and reads back what arrived. A request is first recorded, then
 * checked, and only then touches the boards, so refused requests show up in the record too. Names
 * belong to the token that first posted them, and this ownership spans all boards. Both threads
 * meet in the same containers, so the public calls and the request handlers take one mutex, and
 * the private helpers rely on their caller holding it.
 */
#pragma once
// A small board server for the client's tests, on 127.0.0.1 (cpp-httplib, an ephemeral port): it speaks the board
// protocol the game posts to (POST /v1/runs, GET /v1/boards/{board}, DELETE /v1/players/{name}) with boards kept in
// memory and the claimed score taken as it is (the real service replays the run; the client does not care how).
// Answers to the next posts can be scripted (busy, refused); every request is recorded in arrival order.

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace board_test {

struct Seen {
    std::string method, path, query, token_header, content_type;
    nlohmann::json body;  // null when it was no JSON
};

// An aggregate, so a test can write {503, "busy", "7"} in member order, and fields left out keep
// the defaults here.
struct Scripted {
    int status = 503;
    std::string error = "busy";
    std::string retry_after;  // "" sends none
};

class BoardPeer {
public:
    // Routes are registered before the server thread starts, and the port is bound on the calling
    // thread, so base() is already right when the constructor returns.
    BoardPeer() {
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);  // a developer's proxy must not see the local server
        server_.Post("/v1/runs", [this](const httplib::Request& q, httplib::Response& a) { post(q, a); });
        server_.Get(R"(/v1/boards/([^/]+))", [this](const httplib::Request& q, httplib::Response& a) { board(q, a); });
        server_.Delete(R"(/v1/players/([^/]+))",
                       [this](const httplib::Request& q, httplib::Response& a) { remove(q, a); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) ADD_FAILURE() << "test board could not listen";
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits at most about one second (500 turns of 2 ms) for the server loop, so a test's
        // first request does not race its start.
        for (int i = 0; i < 500 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // stop() makes the listening call return, which lets the join finish. The join has to come
    // before the members go, because the thread uses them and destroying a joinable std::thread
    // ends the process.
    ~BoardPeer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    // The route handlers and the thread hold this object's address, so it must stay where it was
    // built.
    BoardPeer(const BoardPeer&) = delete;
    BoardPeer& operator=(const BoardPeer&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The next posts are answered this way, in turn, before the peer ranks again.
    void script(Scripted s) {
        std::lock_guard lock(mutex_);
        scripted_.push_back(std::move(s));
    }
    // A row as another install posted it.
    void add_row(const std::string& board, const std::string& name, int score, int steps) {
        std::lock_guard lock(mutex_);
        boards_[board][name] = {score, steps};
        // emplace leaves an existing owner alone: a name the client has already posted keeps the
        // client's token, though its row on this board is overwritten above.
        owners_.emplace(name, "another-install-token-0123456789abcdef");
    }
    // Returns a copy, so the caller can walk it without the lock while further requests are being
    // recorded.
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::vector<Seen> seen(const std::string& method) const {
        std::vector<Seen> out;
        // The lock is taken inside seen(). Taking it here as well would lock a non-recursive mutex
        // twice on one thread.
        for (const Seen& s : seen())
            if (s.method == method) out.push_back(s);
        return out;
    }

private:
    struct Row {
        int score = 0, steps = 0;
    };
    static void refuse(httplib::Response& a, int status, const std::string& code, const std::string& message) {
        a.status = status;
        a.set_content(nlohmann::json{{"error", code}, {"message", message}}.dump(), "application/json");
    }
    // Needs mutex_ held by the caller. A header that was not sent is recorded as an empty string.
    void note(const httplib::Request& q) {
        Seen s{q.method, q.path, "", q.get_header_value("X-Board-Token"), q.get_header_value("Content-Type")};
        // Rebuilt from the parsed parameters as a=1&b=2, so order and escaping may differ from the
        // address the client sent.
        for (const auto& [k, v] : q.params) s.query += (s.query.empty() ? "" : "&") + k + "=" + v;
        // With exceptions turned off, a body that does not parse comes back as a discarded value,
        // which the next line turns into null. An empty body, as on a DELETE, ends up the same
        // way.
        s.body = nlohmann::json::parse(q.body, nullptr, false);
        if (s.body.is_discarded()) s.body = nullptr;
        seen_.push_back(std::move(s));
    }
    // Higher score first, then fewer steps, then by name.
    std::vector<nlohmann::json> ranked(const std::string& board) const {
        std::vector<std::pair<std::string, Row>> rows;
        // Looks the board up without creating it, so an unknown board gives an empty list.
        if (auto it = boards_.find(board); it != boards_.end()) rows.assign(it->second.begin(), it->second.end());
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            // The score is negated so that one ascending comparison serves: (10 points, 3 steps)
            // comes before (10, 5), and both before (7, 1).
            return std::tuple(-a.second.score, a.second.steps, a.first) <
                   std::tuple(-b.second.score, b.second.steps, b.first);
        });
        std::vector<nlohmann::json> out;
        for (std::size_t i = 0; i < rows.size(); ++i)
            out.push_back({{"rank", i + 1},
                           {"name", rows[i].first},
                           {"score", rows[i].second.score},
                           {"steps", rows[i].second.steps},
                           {"hits", 1}});
        return out;
    }
    void post(const httplib::Request& q, httplib::Response& a) {
        std::lock_guard lock(mutex_);
        note(q);
        // A scripted answer is used up before the body is looked at, so such a post claims no name
        // and changes no board.
        if (!scripted_.empty()) {
            const Scripted s = scripted_.front();
            scripted_.pop_front();
            if (!s.retry_after.empty()) a.set_header("Retry-After", s.retry_after);
            return refuse(a, s.status, s.error, "scripted by the test");
        }
        // Refers to the entry note() just appended. It stays valid because the lock is held and
        // nothing else is appended during this call.
        const nlohmann::json& b = seen_.back().body;
        // is_object() has to come first, since value() throws on anything else. A missing key
        // yields null, which is not a string, and is refused like a wrong type.
        if (!b.is_object() || !b.value("board", nlohmann::json()).is_string() ||
            !b.value("name", nlohmann::json()).is_string() || !b.value("token", nlohmann::json()).is_string() ||
            !b.value("replay", nlohmann::json()).is_string())
            return refuse(a, 400, "bad_request", "board, name, token and replay are wanted");
        const std::string name = b["name"], token = b["token"], board = b["board"];
        // The first post of a name binds it to its token; later ones must bring the same token.
        // This happens before the replay is read, so a post refused with 422 still claims the
        // name.
        if (auto [it, fresh] = owners_.emplace(name, token); !fresh && it->second != token)
            return refuse(a, 403, "name_taken", "the name is another token's");
        // The claimed score, read from the replay's last line ("result score=S steps=N hits=H").
        const std::string replay = b["replay"];
        Row row;
        const auto at = replay.rfind("result ");
        if (at == std::string::npos ||
            std::sscanf(replay.c_str() + at, "result score=%d steps=%d", &row.score, &row.steps) != 2)
            return refuse(a, 422, "replay_mismatch", "the replay does not reach a result");
        auto& mine = boards_[board];
        // Only a strictly higher score replaces the row: after 50 points, another 50 in fewer
        // steps answers best=false and the old row stays. count() is asked first because
        // mine[name] would create an empty row.
        const bool best = !mine.count(name) || row.score > mine[name].score;
        if (best) mine[name] = row;
        // The rank is that of the stored row, while the score and steps answered are those just
        // posted, so the two can differ when best is false.
        int rank = 0;
        for (const auto& r : ranked(board))
            if (r["name"] == name) rank = r["rank"];
        a.set_content(nlohmann::json{{"board", board},
                                     {"version", 1},
                                     {"score", row.score},
                                     {"steps", row.steps},
                                     {"hits", 1},
                                     {"best", best},
                                     {"rank", rank}}
                          .dump(),
                      "application/json");
    }
    void board(const httplib::Request& q, httplib::Response& a) {
        std::lock_guard lock(mutex_);
        note(q);
        const auto rows = ranked(q.matches[1]);
        const std::size_t limit = q.has_param("limit") ? std::stoul(q.get_param_value("limit")) : 10;
        const std::string around = q.get_param_value("around");
        nlohmann::json top = nlohmann::json::array(), near = nlohmann::json::array();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i < limit) top.push_back(rows[i]);
            // Up to five rows either side of the named one: index 7 of 20 gives 2 to 12, index 2
            // gives 0 to 7. The test on i keeps the unsigned subtraction from wrapping.
            if (rows[i]["name"] == around)
                for (std::size_t k = i >= 5 ? i - 5 : 0; k < std::min(rows.size(), i + 6); ++k) near.push_back(rows[k]);
        }
        a.set_content(
            nlohmann::json{{"board", q.matches[1]}, {"version", 1}, {"period", "all"}, {"top", top}, {"around", near}}
                .dump(),
            "application/json");
    }
    void remove(const httplib::Request& q, httplib::Response& a) {
        std::lock_guard lock(mutex_);
        note(q);
        const std::string name = q.matches[1];
        const auto owner = owners_.find(name);
        if (owner == owners_.end()) return refuse(a, 404, "not_found", "no such name");
        if (owner->second != q.get_header_value("X-Board-Token"))
            return refuse(a, 403, "name_taken", "the name is another token's");
        int removed = 0;
        // Each board holds a name at most once, so erase adds 0 or 1 and the sum is the number of
        // boards the player was on.
        for (auto& [board, rows] : boards_) removed += static_cast<int>(rows.erase(name));
        // Frees the name, so the next post of it may bring a different token.
        owners_.erase(owner);
        a.set_content(nlohmann::json{{"removed", removed}}.dump(), "application/json");
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    // Guards the containers below; mutable so that the const seen() can lock it.
    mutable std::mutex mutex_;
    std::deque<Scripted> scripted_;
    std::map<std::string, std::map<std::string, Row>> boards_;
    std::map<std::string, std::string> owners_;  // name -> token
    std::vector<Seen> seen_;
};

}  // namespace board_test
