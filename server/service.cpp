/*
 * Serves the leaderboard over HTTP. A posted run passes the cheap checks on its own request
 * thread, waits in the verifier's queue until the worker has played it, and only then claims its
 * name and enters the boards, with the score the play reached. Reads go straight to the boards
 * without the verifier. A Redis failure leaves a public handler as an exception and becomes a 503.
 * Each request's start time and error code stay in thread-local variables from the pre-routing
 * hook to the log line. The public and the admin server share the same boards and verifier.
 */
#include "service.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/backend/headless/replay.h"
#include "state/drill_results.h"

namespace board {

namespace {

using json = nlohmann::json;

// What the request log line needs that the logger cannot see: when it began and how it ended.
thread_local std::chrono::steady_clock::time_point t_began;
// A pool thread serves one request after another, so the code stays here until the pre-routing
// hook clears it. While it is empty, the log line gets no error field.
thread_local std::string t_error;

// Requests end on several threads of two servers; holding this for the whole write keeps one log
// line from landing inside another.
std::mutex log_mu;

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Besides sending the refusal, this leaves its code in t_error for the logger, which has no other
// way to know it. A retry_after of 0 means waiting won't help, and no Retry-After header is sent.
void error(httplib::Response& res, int status, const std::string& code, const std::string& message,
           int retry_after = 0) {
    t_error = code;
    json body = {{"error", code}, {"message", message}};
    if (retry_after > 0) res.set_header("Retry-After", std::to_string(retry_after));
    answer(res, status, body);
}

json row_json(const Row& r) {
    return {{"rank", r.rank}, {"name", r.name}, {"score", r.score}, {"steps", r.steps}, {"hits", r.hits}};
}

// Both the version a run is posted under and the default of a query come from here, so a read
// without a version shows the board that new runs enter.
int current_version() { return platform::replay_hooks().version; }

// A query's version: 1.. (default the service's own); nothing when it is not a number.
std::optional<int> version_of(const httplib::Request& req) {
    if (!req.has_param("version")) return current_version();
    try {
        std::size_t used = 0;
        const std::string v = req.get_param_value("version");
        const int n = std::stoi(v, &used);
        // stoi stops at the first character it can't read: for "3x" it gives 3 with used at 1,
        // short of the size 2, so the value is refused. An empty or overflowing number throws and
        // ends at the same nullopt.
        if (used == v.size() && n >= 1) return n;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// UTC in a fixed-width form, so log lines sort by time as plain text. gmtime_r fills the caller's
// tm; gmtime would share one static buffer between the request threads.
std::string utc_now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return b;
}

}  // namespace

// The first match in list order decides what is returned. A request without an Origin gets
// nothing, even when "*" is listed.
std::string allowed_origin(const std::string& origin, const std::vector<std::string>& allowed) {
    if (origin.empty()) return "";
    for (const std::string& a : allowed)
        if (a == "*" || a == origin) return a;
    return "";
}

// Members are built in the order they are declared, not as written here. The boards and the limits
// refer to *redis_, which is declared before them and so is built first and destroyed last. The
// parameters are moved from, so later initializers read config_ and data_ instead.
Service::Service(Config config, platform::GameData data)
    : config_(std::move(config)), data_(std::move(data)), redis_(std::make_unique<Redis>(config_.redis)),
      boards_(std::make_unique<Boards>(*redis_)),
      limits_(std::make_unique<RateLimits>(*redis_, config_.address_key, [this] { return now(); })),
      verifier_(std::make_unique<Verifier>(data_, static_cast<std::size_t>(config_.queue))),
      http_(std::make_unique<httplib::Server>()), admin_(std::make_unique<httplib::Server>()) {}

// The server threads run handlers that use the members, so they must be joined before any member
// is destroyed. Destroying a thread that is still joinable would also end the process.
Service::~Service() { stop(); }

std::int64_t Service::now() const {
    if (!config_.clock_file.empty()) {
        // The file is opened again on each call, so a test can move the clock while the service
        // runs. If it is missing or doesn't start with a number, the system clock answers.
        std::ifstream in(config_.clock_file);
        long long t = 0;
        if (in >> t) return t;
    }
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::vector<std::string> Service::live_weeks() const {
    std::vector<std::string> out;
    const std::int64_t t = now();
    // Walks back a week at a time, newest first, for as long as a week's end plus the keep time is
    // still ahead. With 7 days of keep, a moment in midweek gives this week and the last one: the
    // week before ended more than 7 days ago.
    for (std::int64_t w = t; week_end(w) + config_.weekly_keep_seconds > t; w -= 7 * 86400) out.push_back(week_id(w));
    return out;
}

bool Service::start() {
    // A post holds its thread while it waits for its verdict: one thread for each run the queue holds and the one
    // playing, so reads and health never wait behind verification.
    const int threads = config_.threads + config_.queue + 1;
    for (httplib::Server* s : {http_.get(), admin_.get()}) {
        // The server takes ownership of the pool this returns. The count is captured by value
        // because the function is called later, after start()'s locals are gone.
        s->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
        // JSON may spell each byte of a replay in six (\u0001); past that the body is refused whole.
        s->set_payload_max_length(6 * fireline::kMaxReplayBytes + 4096);
        s->set_error_handler([](const httplib::Request&, httplib::Response& res) {
            // A handler that refused a request has already written its JSON body, which must stay.
            // Only bare failures raised by the HTTP library itself get one of the bodies below.
            if (!res.body.empty()) return;
            if (res.status == 413) error(res, 413, "replay_too_large", "the request is too large");
            else if (res.status == 404) error(res, 404, "not_found", "no such endpoint");
            else error(res, res.status, "bad_request", "the request cannot be served");
        });
        s->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
            t_began = std::chrono::steady_clock::now();
            t_error.clear();
            return httplib::Server::HandlerResponse::Unhandled;
        });
        s->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - t_began;
            // Behind a trusted proxy the remote address is the proxy's own, so the forwarded
            // header is weighed too. post_run works out the address it limits in the same way.
            const std::string addr =
                client_address(req.remote_addr, req.get_header_value("X-Forwarded-For"), config_.trusted_proxies);
            // The time is kept to a tenth of a millisecond: 12.34 times 10 rounds to 123, which is
            // logged as 12.3.
            json line = {{"t", utc_now()},
                         {"method", req.method},
                         {"path", req.path},
                         {"status", res.status},
                         {"ms", std::round(ms.count() * 10) / 10},
                         {"addr", truncated_address(addr)}};
            if (!t_error.empty()) line["error"] = t_error;
            std::lock_guard lock(log_mu);
            // A path may hold bytes that aren't UTF-8, on which dump would throw by default; the
            // replace handler writes a substitute character instead.
            std::cout << line.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
        });
    }
    routes();
    admin_routes();
    // Port 0 lets the system choose, and port_ then holds the choice for port() to report. A fixed
    // port is bound in the condition below. Both servers are bound before either thread starts, so
    // returning false leaves no thread running.
    port_ = config_.port == 0 ? http_->bind_to_any_port(config_.listen) : config_.port;
    if (port_ <= 0 || (config_.port != 0 && !http_->bind_to_port(config_.listen, port_))) return false;
    if (config_.admin_port != 0) {
        // The admin endpoints never listen beyond this machine.
        admin_port_ = config_.admin_port < 0 ? admin_->bind_to_any_port("127.0.0.1") : config_.admin_port;
        if (admin_port_ <= 0 || (config_.admin_port > 0 && !admin_->bind_to_port("127.0.0.1", admin_port_)))
            return false;
        admin_thread_ = std::thread([this] { admin_->listen_after_bind(); });
    }
    http_thread_ = std::thread([this] { http_->listen_after_bind(); });
    // Running before start() returns, so a stop() right after it is not lost.
    while (!http_->is_running() || (admin_thread_.joinable() && !admin_->is_running()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// The joinable tests make this harmless to call twice, before start() or after a failed one, which
// the destructor relies on. stop() makes listen_after_bind return, so the join that follows can
// finish.
void Service::stop() {
    if (http_thread_.joinable()) {
        http_->stop();
        http_thread_.join();
    }
    if (admin_thread_.joinable()) {
        admin_->stop();
        admin_thread_.join();
    }
}

void Service::count(const std::string& outcome) {
    std::lock_guard lock(counts_mu_);
    ++counts_[outcome];
}

void Service::routes() {
    // The browser build calls from its own page: the answer names the origin it allows and shows Retry-After.
    http_->set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // This runs after the handler, so refusals carry the headers as well; without them a page
        // could not read why its run was refused. Vary tells caches that the answer depends on the
        // asking origin.
        const std::string origin = allowed_origin(req.get_header_value("Origin"), config_.allowed_origins);
        if (origin.empty()) return;
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Access-Control-Expose-Headers", "Retry-After");
        res.set_header("Vary", "Origin");
    });
    // A browser sends this preflight before a cross-origin DELETE, a JSON POST or a request with
    // X-Board-Token, and goes on only if the method and header are listed. It may reuse the answer
    // for 600 seconds, ten minutes. The post-routing handler adds the allowed origin.
    http_->Options(R"(/v1/.*)", [](const httplib::Request&, httplib::Response& res) {
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, DELETE");
        res.set_header("Access-Control-Allow-Headers", "Content-Type, X-Board-Token");
        res.set_header("Access-Control-Max-Age", "600");
    });
    http_->Post("/v1/runs", [this](const httplib::Request& req, httplib::Response& res) { post_run(req, res); });
    http_->Get(R"(/v1/boards/([^/]+))",
               [this](const httplib::Request& req, httplib::Response& res) { get_board(req, res); });
    // The name takes the rest of the path, so one that contains a slash still arrives whole, while
    // the board ends at the first slash.
    http_->Get(R"(/v1/boards/([^/]+)/replays/(.+))",
               [this](const httplib::Request& req, httplib::Response& res) { get_replay(req, res); });
    http_->Delete(R"(/v1/players/(.+))",
                  [this](const httplib::Request& req, httplib::Response& res) { withdraw(req, res); });
    http_->Get("/v1/health", [this](const httplib::Request&, httplib::Response& res) {
        const bool ok = boards_->healthy();
        answer(res, ok ? 200 : 503, {{"ok", ok}, {"redis", ok ? "ok" : "unreachable"}});
    });
    http_->Get("/v1/metrics", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(metrics(), "text/plain; version=0.0.4");
    });
    // Redis gone mid-request: the client keeps its run and comes back.
    http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        try {
            std::rethrow_exception(ep);
        } catch (const RedisError& e) {
            error(res, 503, "unavailable", std::string("the board's store is unavailable: ") + e.what(), 5);
        } catch (const std::exception& e) {
            error(res, 500, "internal", e.what());
        }
    });
}

// The steps run from cheap to costly, and each refusal returns at once, so a later step can count
// on the earlier ones. The thread is held until the answer is known.
void Service::post_run(const httplib::Request& req, httplib::Response& res) {
    // Refusals made through this are also counted by code for the metrics; a plain error() would
    // leave the run out of them.
    auto refuse = [&](int status, const std::string& code, const std::string& message, int retry_after = 0) {
        count(code);
        error(res, status, code, message, retry_after);
    };
    json body;
    try {
        body = json::parse(req.body);
    } catch (const json::exception&) {
        return refuse(400, "bad_request", "the body is not JSON");
    }
    for (const char* f : {"board", "name", "token", "replay"})
        if (!body.is_object() || !body.contains(f) || !body[f].is_string())
            return refuse(400, "bad_request", std::string("the field ") + f + " is missing or not a string");
    const std::string name = body["name"], token = body["token"], replay = body["replay"];
    const auto board = parse_board(body["board"].get<std::string>());
    if (!board) return refuse(400, "bad_board", "no board " + body["board"].get<std::string>());
    if (!valid_name(name))
        return refuse(400, "bad_name", "a name is 1 to 24 letters of UTF-8, no control characters or outer spaces");
    if (!valid_token(token)) return refuse(400, "bad_token", "a token is 32 to 128 of A-Z, a-z, 0-9, _ and -");

    // The boards and the limiter are given only this hash, never the token itself, and ownership
    // is decided by comparing hashes.
    const std::string token_hash = sha256_hex(token);
    const std::string addr =
        client_address(req.remote_addr, req.get_header_value("X-Forwarded-For"), config_.trusted_proxies);
    // hit returns the seconds to wait, 0 meaning go on. The address is tested first, so a run
    // refused for its address isn't counted against its token.
    if (int wait = limits_->hit("a", limits_->address_id(addr), config_.address_per_minute))
        return refuse(429, "rate_limited", "too many runs from this address; wait a minute", wait);
    if (int wait = limits_->hit("t", token_hash.substr(0, 24), config_.token_per_minute))
        return refuse(429, "rate_limited", "too many runs from this install; wait a minute", wait);
    // Refused before the replay is played: it would be refused after.
    if (boards_->banned(token_hash)) return refuse(403, "banned", "this install may not post");
    // A name nobody owns passes here; it is claimed by bind() once the run has been verified.
    if (const auto owner = boards_->owner(name); owner && *owner != token_hash)
        return refuse(403, "name_taken", "the name " + name + " belongs to another install");
    if (auto v = precheck(replay, *board)) return refuse(v->status, v->error, v->message);

    auto pending = verifier_->submit(replay);
    if (!pending) return refuse(503, "busy", "the board is busy checking runs; keep the run and try again", 2);
    // Blocks until the worker has set the verdict, which includes the time spent playing the runs
    // ahead in the queue.
    const Verdict v = pending->get();
    if (!v.error.empty()) return refuse(v.status, v.error, v.message);

    // Binding waits for the verdict so that a refused run claims no name. Ownership and bans are
    // checked again because another post or an admin may have changed them while this run was
    // queued.
    switch (boards_->bind(name, token_hash)) {
    case Boards::Bind::ok: break;
    case Boards::Bind::taken: return refuse(403, "name_taken", "the name " + name + " belongs to another install");
    case Boards::Bind::banned: return refuse(403, "banned", "this install may not post");
    }
    // The clock is read once, after the play, so the week and its ttl can't disagree. A run sent
    // just before the week ends and verified just after counts for the new week.
    const std::int64_t t = now();
    const std::string week = week_id(t);
    // The weekly board outlives its week by the keep time: with 100000 seconds of the week left
    // and a keep of 604800, the ttl is 704800.
    const auto ttl = static_cast<int>(week_end(t) - t + config_.weekly_keep_seconds);
    const Boards::Posted p = boards_->post(current_version(), *board, week, ttl, name, v.run, replay);
    count("accepted");
    answer(res, 200,
           {{"board", board->text()},
            {"version", current_version()},
            {"score", v.run.score},
            {"steps", v.run.steps},
            {"hits", v.run.hits},
            {"best", p.best},
            {"rank", p.rank},
            {"weekly_rank", p.weekly_rank},
            {"week", week}});
}

void Service::get_board(const httplib::Request& req, httplib::Response& res) {
    const auto board = parse_board(req.matches[1].str());
    if (!board) return error(res, 400, "bad_board", "no board " + req.matches[1].str());
    int limit = 10;
    if (req.has_param("limit")) {
        const std::string l = req.get_param_value("limit");
        std::size_t used = 0;
        try {
            limit = std::stoi(l, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // Trailing text fails the size test: "10x" uses 2 of 3 characters. When stoi throws, used
        // is 0, so "abc" is refused too, while an empty limit has size 0 and keeps the default of
        // 10.
        if (used != l.size() || limit < 1 || limit > 100) return error(res, 400, "bad_request", "limit is 1 to 100");
    }
    const std::string period = req.has_param("period") ? req.get_param_value("period") : "all";
    if (period != "all" && period != "week") return error(res, 400, "bad_request", "period is all or week");
    const auto version = version_of(req);
    if (!version) return error(res, 400, "bad_request", "version is a whole number from 1");
    // An empty week stands for the all-time board in the calls below, and then the answer has no
    // week field.
    const std::string week = period == "week" ? current_week() : "";
    json out = {{"board", board->text()}, {"version", *version}, {"period", period}};
    if (!week.empty()) out["week"] = week;
    out["top"] = json::array();
    for (const Row& r : boards_->top(*version, *board, week, limit)) out["top"].push_back(row_json(r));
    out["around"] = json::array();
    const std::string name = req.has_param("around") ? req.get_param_value("around") : "";
    // A missing or invalid name isn't an error here: the answer keeps "around" as an empty array,
    // so clients can read it without a test.
    if (valid_name(name))
        for (const Row& r : boards_->around(*version, *board, week, name, 5)) out["around"].push_back(row_json(r));
    answer(res, 200, out);
}

void Service::get_replay(const httplib::Request& req, httplib::Response& res) {
    const auto board = parse_board(req.matches[1].str());
    if (!board) return error(res, 400, "bad_board", "no board " + req.matches[1].str());
    const auto version = version_of(req);
    if (!version) return error(res, 400, "bad_request", "version is a whole number from 1");
    const auto text = boards_->replay(*version, *board, req.matches[2].str());
    if (!text) return error(res, 404, "not_found", "no row of that name on that board");
    res.set_content(*text, "text/plain; charset=utf-8");
}

void Service::withdraw(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1].str();
    const std::string token = req.get_header_value("X-Board-Token");
    if (!valid_token(token)) return error(res, 400, "bad_token", "X-Board-Token is missing or not a token");
    // The store is asked only about valid names; an invalid one is treated like an unknown one and
    // gets the same 404.
    const auto owner = valid_name(name) ? boards_->owner(name) : std::nullopt;
    if (!owner) return error(res, 404, "not_found", "no player of that name");
    if (*owner != sha256_hex(token)) return error(res, 403, "name_taken", "the name belongs to another install");
    answer(res, 200, {{"removed", boards_->remove_player(name, live_weeks())}});
}

// Runs on the admin request's thread and returns only when each row has been judged. It submits
// one replay at a time, so it holds at most one place in the queue it shares with players' posts.
long Service::reverify(int version, const BoardId& board) {
    long dropped = 0;
    for (const auto& [name, replay] : boards_->replays(version, board)) {
        Verdict v;
        if (auto pre = precheck(replay, board)) v = *pre;
        else {
            auto pending = verifier_->submit(replay);
            // A full queue gives no future. A post would be refused as busy, but here the row must
            // still be judged, so it tries again every 50 ms.
            while (!pending) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                pending = verifier_->submit(replay);
            }
            v = pending->get();
        }
        // The comparison turns the number removed into 0 or 1, so a row counts once: a removal of
        // 3 entries adds 1 to dropped.
        if (!v.error.empty()) dropped += boards_->remove_row(version, board, name, live_weeks()) > 0;
    }
    return dropped;
}

void Service::admin_routes() {
    // Writes the 400 itself when either value is bad, so a caller that gets nullopt must return
    // without answering again. The handlers capture it by copy because they outlive this function.
    auto board_and_version = [](const httplib::Request& req,
                                httplib::Response& res) -> std::optional<std::pair<BoardId, int>> {
        const auto b = parse_board(req.get_param_value("board"));
        const auto v = version_of(req);
        if (!b || !v) {
            error(res, 400, "bad_request", "board=DRILL.GUN and version=N");
            return std::nullopt;
        }
        return std::make_pair(*b, *v);
    };
    admin_->Post("/admin/remove", [this, board_and_version](const httplib::Request& req, httplib::Response& res) {
        const auto bv = board_and_version(req, res);
        if (!bv) return;
        answer(res, 200,
               {{"removed", boards_->remove_row(bv->second, bv->first, req.get_param_value("name"), live_weeks())}});
    });
    admin_->Post("/admin/ban", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.get_param_value("name");
        const auto removed = boards_->ban(name, live_weeks());
        if (!removed) return error(res, 404, "not_found", "no player of that name");
        answer(res, 200, {{"banned", name}, {"removed", *removed}});
    });
    admin_->Post("/admin/reverify", [this, board_and_version](const httplib::Request& req, httplib::Response& res) {
        const auto bv = board_and_version(req, res);
        if (!bv) return;
        answer(res, 200, {{"dropped", reverify(bv->second, bv->first)}});
    });
}

std::string Service::metrics() const {
    std::string out = "# TYPE fireline_board_runs_total counter\n";
    {
        // Posts add outcomes from other threads, and an insertion during the walk would be a data
        // race. The lock ends with the block, before the verifier takes its own.
        std::lock_guard lock(counts_mu_);
        for (const auto& [outcome, n] : counts_)
            out += "fireline_board_runs_total{outcome=\"" + outcome + "\"} " + std::to_string(n) + "\n";
    }
    out += "# TYPE fireline_board_queue_depth gauge\nfireline_board_queue_depth " + std::to_string(verifier_->depth()) +
           "\n";
    // Sum and count let a reader work out the mean time of a play: 12 seconds over 4 runs is 3
    // seconds each.
    out += "# TYPE fireline_board_verify_seconds summary\nfireline_board_verify_seconds_sum " +
           std::to_string(verifier_->busy_seconds()) + "\nfireline_board_verify_seconds_count " +
           std::to_string(verifier_->played()) + "\n";
    out +=
        "# TYPE fireline_board_redis_redirects_total counter\nfireline_board_redis_redirects_total{kind=\"moved\"} " +
        std::to_string(redis_->moved.load()) + "\nfireline_board_redis_redirects_total{kind=\"ask\"} " +
        std::to_string(redis_->asked.load()) + "\n";
    return out;
}

}  // namespace board
