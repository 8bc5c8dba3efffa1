#pragma once
// The board service: the HTTP JSON API (docs/board.md), and the admin endpoints on 127.0.0.1.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "boards.h"
#include "config.h"
#include "rate_limits.h"
#include "redis.h"
#include "verify.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace board {

// The Access-Control-Allow-Origin a browser's request from `origin` gets: "*" when any is allowed, the origin itself
// when it is listed, else nothing (no header: the browser keeps the answer from the page).
std::string allowed_origin(const std::string& origin, const std::vector<std::string>& allowed);

class Service {
public:
    Service(Config config, platform::GameData data);
    ~Service();

    // Binds the API (and the admin port when set) and serves on threads of its own; false when it cannot bind.
    bool start();
    void stop();
    int port() const { return port_; }
    int admin_port() const { return admin_port_; }
    Redis& redis() { return *redis_; }

    // The service's clock: the clock file's unix time when one is set (tests), else the system's.
    std::int64_t now() const;
    std::string current_week() const { return week_id(now()); }
    // The weeks whose weekly boards may still be alive.
    std::vector<std::string> live_weeks() const;

    // Admin: replays every kept replay of a board; drops the rows that no longer reproduce. Returns those dropped.
    long reverify(int version, const BoardId& board);

private:
    void routes();
    void admin_routes();
    void post_run(const httplib::Request& req, httplib::Response& res);
    void get_board(const httplib::Request& req, httplib::Response& res);
    void get_replay(const httplib::Request& req, httplib::Response& res);
    void withdraw(const httplib::Request& req, httplib::Response& res);
    void count(const std::string& outcome);
    std::string metrics() const;

    Config config_;
    platform::GameData data_;
    std::unique_ptr<Redis> redis_;
    std::unique_ptr<Boards> boards_;
    std::unique_ptr<RateLimits> limits_;
    std::unique_ptr<Verifier> verifier_;
    std::unique_ptr<httplib::Server> http_, admin_;
    std::thread http_thread_, admin_thread_;
    int port_ = 0, admin_port_ = 0;
    mutable std::mutex counts_mu_;
    std::map<std::string, long> counts_;  // runs by outcome: "accepted" or the refusal's code
};

}  // namespace board
