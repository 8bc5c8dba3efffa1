/*
 * Runs a board service inside the test process over its own redis-server, with HTTP clients and
 * helpers that post runs and parse the JSON replies. SetUp calls SetUpWith with an empty
 * adjustment, and a derived fixture can pass one that edits the config before the service is
 * built. The clock file sits in the redis folder, so redis has to exist before the clock is set.
 */
#pragma once
// The board service in this process over a real redis-server of its own, with a clock the test sets, and the
// replays the drill scenarios recorded (their dumps in the build folder).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "redis_server.h"
#include "service.h"

namespace fixtures {

// The replay a drill scenario's run recorded, e.g. recorded("m60", "ready").
inline std::string recorded(const std::string& gun, const std::string& drill) {
    const std::string file = std::string(FIRELINE_BINARY_DIR) + "/drills_" + gun + "_" + drill + ".json";
    std::ifstream in(file);
    if (!in) throw std::runtime_error("no " + file + ": the scenario drills_" + gun + " runs first");
    // The dotted name is one flat key, not a path; if it is absent the value is null and get
    // throws.
    return nlohmann::json::parse(in)["classState"]["range_drills.last_replay"].get<std::string>();
}

// Forty characters fall inside the 32 to 128 that valid_token accepts.
inline std::string token(char c) { return std::string(40, c); }

inline platform::GameData game_data() { return {FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR}; }

// 2027-01-06 12:00 UTC, a Wednesday of week 2027-W01.
inline constexpr std::int64_t kWednesday = 1799236800;

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpWith([](board::Config&) {});
    }
    template <class F>
    void SetUpWith(F&& adjust) {
        // A redis already there is kept, so a second call restarts the service over the same data
        // with the clock back at kWednesday.
        if (!redis) redis = std::make_unique<RedisServer>();
        clock_file = redis->dir() / "clock";
        set_clock(kWednesday);
        board::Config c;
        c.port = 0;
        c.admin_port = -1;
        c.redis = {board::parse_endpoint(redis->address())};
        c.clock_file = clock_file.string();
        // Runs after the defaults, so it can override them.
        adjust(c);
        service.reset();
        service = std::make_unique<board::Service>(c, game_data());
        ASSERT_TRUE(service->start());
        http = std::make_unique<httplib::Client>("127.0.0.1", service->port());
        admin = std::make_unique<httplib::Client>("127.0.0.1", service->admin_port());
        http->set_read_timeout(30, 0);
    }
    void TearDown() override {
        service.reset();
        redis.reset();
    }
    // The temporary stream truncates the file and closes at the end of the statement, so the time
    // is written out on return.
    void set_clock(std::int64_t t) { std::ofstream(clock_file) << t; }

    httplib::Result post(const std::string& board, const std::string& name, const std::string& tok,
                         const std::string& replay) {
        const nlohmann::json body = {{"board", board}, {"name", name}, {"token", tok}, {"replay", replay}};
        return http->Post("/v1/runs", body.dump(), "application/json");
    }
    static nlohmann::json body(const httplib::Result& r) { return nlohmann::json::parse(r->body); }
    nlohmann::json get(const std::string& path) {
        auto r = http->Get(path.c_str());
        EXPECT_TRUE(r) << path;
        EXPECT_EQ(r->status, 200) << path << ": " << r->body;
        return nlohmann::json::parse(r->body);
    }

    std::unique_ptr<RedisServer> redis;
    std::filesystem::path clock_file;
    std::unique_ptr<board::Service> service;
    std::unique_ptr<httplib::Client> http, admin;
};

}  // namespace fixtures
