#pragma once
// The operator's settings: a JSON file, then the environment (FIRELINE_BOARD_<KEY in upper case>) over it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "redis.h"

namespace board {

struct Config {
    std::string listen = "127.0.0.1";
    int port = 8780;     // 0: any free port
    int admin_port = 0;  // the admin endpoints, always on 127.0.0.1; 0: none, -1: any free port
    std::vector<Endpoint> redis = {{"127.0.0.1", 6379}};  // one server, or seeds of a cluster
    int token_per_minute = 30;
    int address_per_minute = 120;
    int queue = 64;                            // runs waiting for verification; past it 503 busy
    int threads = 16;                          // HTTP workers (a post waits on its verification on one of them)
    std::vector<std::string> trusted_proxies;  // peers whose X-Forwarded-For is believed
    // Pages that may call the API from a browser (CORS); "*" any. Nothing rides on cookies: a post carries its token.
    std::vector<std::string> allowed_origins = {"*"};
    std::string address_key;                   // keys the hash of addresses in rate limits; empty: random per start
    int weekly_keep_seconds = 7 * 86400;       // a weekly board lives this long past its week's end
    std::string clock_file;                    // tests only: the unix time is read from this file
    std::string content_dir;                   // the game's data (content/ and assets/); empty: found beside the binary
};

// Throws std::runtime_error naming the bad key. getenv is the environment (a test passes its own).
Config load_config(const std::optional<std::string>& file, const std::function<const char*(const char*)>& getenv);

}  // namespace board
