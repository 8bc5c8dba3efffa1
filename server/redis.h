#pragma once
// A small Redis client over hiredis for one server or a Redis Cluster. Every command names the key that picks its
// node: in a cluster all of a command's keys must sit in that key's slot (the board keys share one hash tag), and
// the client follows MOVED (the slot lives elsewhere now: reload the slot map) and ASK (this one command goes to
// the importing node, after ASKING). Thread-safe: each command borrows a connection from a pool per node.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;
struct redisReply;

namespace board {

struct Endpoint {
    std::string host;
    int port = 6379;
    bool operator==(const Endpoint&) const = default;
    std::string text() const { return host + ":" + std::to_string(port); }
};
// "host:port" (the port defaults to 6379); throws std::invalid_argument on anything else.
Endpoint parse_endpoint(std::string_view text);

// CRC16-XMODEM, as Redis Cluster hashes keys.
std::uint16_t crc16(std::string_view data);
// The cluster slot of a key: the CRC16 of its hash tag (the text between the first '{' and the next '}', when not
// empty) or of the whole key, modulo 16384.
int key_slot(std::string_view key);
inline constexpr int kSlots = 16384;

struct RedisError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The node could not be reached, or the connection broke mid-command.
struct RedisDown : RedisError {
    using RedisError::RedisError;
};

// A reply, owned. Nil, integer, string (status and bulk), array; an error reply is thrown as RedisError.
struct Reply {
    enum class Type { nil, integer, string, array } type = Type::nil;
    long long integer = 0;
    std::string str;
    std::vector<Reply> elements;
    bool nil() const { return type == Type::nil; }
};

class Redis {
public:
    // seeds: one server, or any nodes of a cluster (the first that answers gives the slot map).
    explicit Redis(std::vector<Endpoint> seeds, int timeout_ms = 2000);
    ~Redis();
    Redis(const Redis&) = delete;
    Redis& operator=(const Redis&) = delete;

    // Runs one command on the node of key's slot; throws RedisError when it cannot.
    Reply run(std::string_view key, const std::vector<std::string>& args);
    // Runs a command on that node, whatever it serves (CLUSTER SETSLOT and the like).
    Reply run_on(const Endpoint& node, const std::vector<std::string>& args) { return send(node, args, false); }
    // Runs a command on every master (a cluster) or the one server; for FLUSHALL, PING and the like.
    std::vector<Reply> run_everywhere(const std::vector<std::string>& args);

    bool cluster() const { return cluster_.load(); }
    // Reloads the slot map with CLUSTER SLOTS; the client does this itself when a MOVED says it is stale.
    void load_slots();
    // The node the map names for a slot (the one server outside a cluster).
    Endpoint node_of(int slot) const;
    // For tests: point a slot at another node, as a stale map would.
    void set_slot(int slot, const Endpoint& node);

    std::atomic<long> moved{0}, asked{0};

private:
    struct Pool {
        Endpoint node;
        std::vector<redisContext*> idle;
    };
    // A connection to node, idle or new (nullptr when it cannot connect); put() returns one that still works.
    redisContext* take(const Endpoint& node);
    void put(const Endpoint& node, redisContext* c);
    Reply send(const Endpoint& node, const std::vector<std::string>& args, bool asking);

    std::vector<Endpoint> seeds_;
    int timeout_ms_;
    std::atomic<bool> cluster_{false};
    mutable std::mutex mu_;
    std::vector<Pool> pools_;
    std::vector<Endpoint> masters_;
    std::array<std::uint16_t, kSlots> slot_node_{};  // index into masters_
};

}  // namespace board
