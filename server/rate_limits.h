#pragma once
// Who is asking and how often: the client's address (X-Forwarded-For only from a trusted proxy), rate limits
// counted in Redis per fixed minute (so every service process shares them), and the address as logs keep it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "redis.h"

namespace board {

// The client's address: the peer's, or when the peer is a trusted proxy, the nearest X-Forwarded-For entry that
// is not one of them (entries further left were written by the client and may be anything).
std::string client_address(const std::string& peer, const std::string& forwarded_for,
                           const std::vector<std::string>& trusted);

// An address as the logs keep it: IPv4 to its /24, IPv6 to its /48.
std::string truncated_address(const std::string& address);

class RateLimits {
public:
    // key: keys the address hashes (so a leaked Redis holds no addresses); now: the service's clock.
    RateLimits(Redis& redis, std::string key, std::function<std::int64_t()> now);
    // 0 when one more is allowed this minute, else the seconds until the next minute.
    int hit(const std::string& what, const std::string& who, int per_minute);
    std::string address_id(const std::string& address) const;

private:
    Redis& redis_;
    std::string key_;
    std::function<std::int64_t()> now_;
};

}  // namespace board
