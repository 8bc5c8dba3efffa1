/*
 * Works out which address a request came from, shortens or hashes addresses, and counts hits per
 * minute in Redis. The counters live only in Redis, under keys that contain the minute number, so
 * a new minute starts from a new key and nothing has to be reset. The hash key and the clock are
 * fixed when a RateLimits is built.
 */
#include "rate_limits.h"

#include <arpa/inet.h>

#include <cstdio>
#include <random>
#include <sstream>

#include "boards.h"

namespace board {

namespace {

std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

bool trusted_peer(const std::string& a, const std::vector<std::string>& trusted) {
    for (const std::string& t : trusted)
        if (t == a) return true;
    return false;
}

// One window's count; the key lives a little past its minute.
const char* kHitScript = R"(
local n = redis.call('INCR', KEYS[1])
if n == 1 then redis.call('EXPIRE', KEYS[1], 61) end
return n
)";

}  // namespace

// Walks the hops from the right, the end nearest to us. With P trusted, "A, B, P" skips P and
// returns B. If each hop is empty or trusted, the peer itself is the answer.
std::string client_address(const std::string& peer, const std::string& forwarded_for,
                           const std::vector<std::string>& trusted) {
    if (!trusted_peer(peer, trusted) || forwarded_for.empty()) return peer;
    std::vector<std::string> hops;
    std::stringstream ss(forwarded_for);
    std::string h;
    while (std::getline(ss, h, ',')) hops.push_back(trim(h));
    for (auto it = hops.rbegin(); it != hops.rend(); ++it)
        if (!it->empty() && !trusted_peer(*it, trusted)) return *it;
    return peer;
}

// Zeroes the last of 4 bytes for IPv4 and the last 10 of 16 for IPv6. Text that parses as neither
// becomes "?", so it is not passed on as it came.
std::string truncated_address(const std::string& address) {
    unsigned char b[16];
    char out[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, address.c_str(), b) == 1) {
        b[3] = 0;
        inet_ntop(AF_INET, b, out, sizeof out);
        return std::string(out) + "/24";
    }
    if (inet_pton(AF_INET6, address.c_str(), b) == 1) {
        for (int i = 6; i < 16; ++i) b[i] = 0;
        inet_ntop(AF_INET6, b, out, sizeof out);
        return std::string(out) + "/48";
    }
    return "?";
}

RateLimits::RateLimits(Redis& redis, std::string key, std::function<std::int64_t()> now)
    : redis_(redis), key_(std::move(key)), now_(std::move(now)) {
    // With a random key, address_id gives matching results only within this one object.
    if (key_.empty()) {
        std::random_device rd;
        for (int i = 0; i < 4; ++i) key_ += std::to_string(rd());
    }
}

std::string RateLimits::address_id(const std::string& address) const {
    return sha256_hex(key_ + "\n" + address).substr(0, 24);
}

// At 125 seconds the minute is 2 and a refused caller is told 55. With a limit of 30 the 30th hit
// returns 0 and the 31st the wait, which is from 1 to 60. Refused hits are counted too.
int RateLimits::hit(const std::string& what, const std::string& who, int per_minute) {
    const std::int64_t now = now_();
    const std::string key = "rl:" + what + ":" + who + ":" + std::to_string(now / 60);
    const long long n = redis_.run(key, {"EVAL", kHitScript, "1", key}).integer;
    if (n <= per_minute) return 0;
    return static_cast<int>(60 - now % 60);
}

}  // namespace board
