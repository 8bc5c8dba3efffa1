// The board service's figures: replays verified per second on one core for each drill, posts per second for one
// service process against one Redis (with the p50 and p99 latency), the store's own cost of a post, and Redis's
// memory per row. Records its replays first with the drills scenario, as the game would.
//   fireline_board_bench [--posts N] [--clients N] [--rows N]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/backend/headless/scenario.h"
#include "redis_server.h"
#include "service.h"

namespace {

using clock_type = std::chrono::steady_clock;

// On the steady clock, so a change of the system's time during a run cannot bend a figure.
double seconds_since(clock_type::time_point t) { return std::chrono::duration<double>(clock_type::now() - t).count(); }

// Takes its own copy, so sorting leaves the caller's list alone. The index is p times the count,
// rounded down and held to the last entry: of 400 samples, 0.5 picks index 200 and 0.99 index 396.
// An empty list gives 0.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Searches the text of Redis's INFO reply. The 12 is the length of "used_memory:"; the colon keeps
// longer field names such as used_memory_human from matching, and atol stops at the line's end.
// Without the field the answer is 0.
long used_memory(board::Redis& r) {
    const std::string info = r.run("x", {"INFO", "memory"}).str;
    const auto at = info.find("used_memory:");
    return at == std::string::npos ? 0 : std::atol(info.c_str() + at + 12);
}

}  // namespace

int main(int argc, char** argv) {
    int posts = 400, clients = 8, rows = 100000;
    // Options are read as pairs of name and value, so a last name with no value after it is left
    // unread.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        (a == "--posts" ? posts : a == "--clients" ? clients : rows) = std::atoi(argv[i + 1]);
    }
    const platform::GameData data{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR};

    // The drills' replays, recorded by the scenario in a folder of its own.
    const auto work = fixtures::temp_folder("fireline-board-bench");
    const auto back = std::filesystem::current_path();
    // The replay files are looked for directly in `work` below, not in its data folder, so the
    // scenario runs with `work` as the current directory and the old one is put back after it.
    std::filesystem::current_path(work);
    {
        platform::SessionConfig cfg;
        cfg.content_dir = data.content;
        cfg.asset_dir = data.assets;
        cfg.data_dir = work / "data";
        platform::ScenarioRunner runner(cfg, std::cerr);
        if (runner.run_file(std::string(FIRELINE_SOURCE_DIR) + "/tests/scenarios/drills_m60.scn") != 0) return 1;
    }
    std::filesystem::current_path(back);
    std::vector<std::pair<std::string, std::string>> replays;
    // The order matters further down: a post picks its drill by its number modulo 4, and the reads
    // and the store's part count on "bursts" being index 2.
    for (const char* drill : {"ready", "reload", "bursts", "stoppage"}) {
        std::ifstream in(work / ("drills_m60_" + std::string(drill) + ".json"));
        // The replay is a string inside the saved JSON. A missing file or key throws here, so no
        // empty replay gets into the figures.
        replays.emplace_back(drill, nlohmann::json::parse(in)["classState"]["range_drills.last_replay"]);
    }

    std::printf("replays verified per second on one core (m60):\n");
    for (const auto& [drill, replay] : replays) {
        // One after another on this thread, hence the figure for one core: 40 replays in 0.8 s
        // would print 50 /s and 20 ms each.
        const int n = 40;
        const auto t0 = clock_type::now();
        for (int i = 0; i < n; ++i)
            if (!board::play(data, replay).error.empty()) return 1;
        const double s = seconds_since(t0);
        std::printf("  %-9s %6.1f /s  (%.1f ms each, %zu bytes)\n", drill.c_str(), n / s, 1000 * s / n, replay.size());
    }

    fixtures::RedisServer redis;
    board::Config c;
    // No fixed port: the clients ask service.port() for the one in use once the service has
    // started.
    c.port = 0;
    c.redis = {board::parse_endpoint(redis.address())};
    // Every post comes from this one machine within moments, so the limits are set far above what
    // the run can reach.
    c.token_per_minute = c.address_per_minute = 1000000;
    // A client waits for each answer before it posts again, so at most `clients` posts are under
    // way at once, half of this.
    c.queue = 2 * clients;
    c.threads = clients + 2;
    board::Service service(c, data);
    if (!service.start()) return 1;

    // Posts through HTTP: every one replayed and filed, from several clients at once.
    std::vector<double> latency;
    std::mutex mu;
    int failed = 0;
    const auto t0 = clock_type::now();
    std::vector<std::thread> threads;
    for (int k = 0; k < clients; ++k) {
        threads.emplace_back([&, k] {
            httplib::Client cl("127.0.0.1", service.port());
            cl.set_read_timeout(120, 0);
            // Each client takes every clients-th post, so all are sent once with no shared
            // counter: with 400 posts and 8 clients, client 3 sends 3, 11, up to 395.
            for (int i = k; i < posts; i += clients) {
                const auto& [drill, replay] = replays[static_cast<std::size_t>(i) % replays.size()];
                // The number makes each name and token unique, so no post repeats another's
                // player.
                const nlohmann::json b = {{"board", drill + ".m60"},
                                          {"name", "p" + std::to_string(i)},
                                          {"token", std::string(32, 'a') + std::to_string(i)},
                                          {"replay", replay}};
                const auto t = clock_type::now();
                auto r = cl.Post("/v1/runs", b.dump(), "application/json");
                // Taken before the lock, so waiting for another client to store its figure does
                // not count as latency.
                const double s = seconds_since(t);
                std::lock_guard lock(mu);
                latency.push_back(s);
                if (!r || r->status != 200) ++failed;
            }
        });
    }
    for (auto& t : threads) t.join();
    // Wall time of the whole run, not the sum of the latencies, which overlap between clients.
    const double s = seconds_since(t0);
    std::printf(
        "posts through one service process (%d clients, one verifier): %.1f /s, p50 %.0f ms, p99 %.0f ms"
        "%s\n",
        clients, posts / s, 1000 * percentile(latency, 0.5), 1000 * percentile(latency, 0.99),
        failed ? " (some failed!)" : "");

    // Reads: the top ten and the rows around a name.
    latency.clear();
    {
        httplib::Client cl("127.0.0.1", service.port());
        const auto r0 = clock_type::now();
        for (int i = 0; i < 2000; ++i) {
            const auto t = clock_type::now();
            // Asks only for names posted to the bursts board: 2, 6, up to 198 all leave 2 when
            // divided by 4. With fewer than 199 posts some of them were never filed.
            cl.Get(("/v1/boards/bursts.m60?around=p" + std::to_string(2 + 4 * (i % 50))).c_str());
            latency.push_back(seconds_since(t));
        }
        std::printf("board reads (one client): %.0f /s, p50 %.2f ms, p99 %.2f ms\n", 2000 / seconds_since(r0),
                    1000 * percentile(latency, 0.5), 1000 * percentile(latency, 0.99));
    }
    service.stop();

    // The store alone: what one post costs Redis, and the memory of a row with its replay.
    board::Redis r({board::parse_endpoint(redis.address())});
    board::Boards boards(r);
    // Clears the rows the HTTP posts left, so that `before` is the level of an empty store and the
    // growth belongs to the rows below.
    r.run("x", {"FLUSHALL"});
    const long before = used_memory(r);
    const board::BoardId id = *board::parse_board("bursts.m60");
    const std::string& replay = replays[2].second;
    const auto p0 = clock_type::now();
    // A new name each time makes every post add a row instead of meeting an earlier one, which the
    // division by `rows` relies on.
    for (int i = 0; i < rows; ++i)
        boards.post(1, id, "2027-W01", 14 * 86400, "player" + std::to_string(i), {i % 1000, 300 + i % 500, 10}, replay);
    const double ps = seconds_since(p0);
    const long after = used_memory(r);
    std::printf("store posts (one connection, fsync always): %.0f /s\n", rows / ps);
    std::printf("Redis memory: %d rows with a %zu-byte replay each: %.0f bytes per row (%.1f MB)\n", rows,
                replay.size(), static_cast<double>(after - before) / rows, (after - before) / 1e6);
    // Spelled out by hand, so they must follow the board and week posted above and the key names
    // Boards uses. The part in braces is a Redis Cluster hash tag, which keeps a board's keys in
    // one slot.
    for (const char* key :
         {"{b:1:bursts.m60}:all", "{b:1:bursts.m60}:rows", "{b:1:bursts.m60}:replays", "{b:1:bursts.m60}:w:2027-W01"})
        std::printf("  MEMORY USAGE %s: %lld bytes\n", key, r.run(key, {"MEMORY", "USAGE", key}).integer);
    std::filesystem::remove_all(work);
    return 0;
}
