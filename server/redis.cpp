/*
 * A Redis client over hiredis that serves a single server and a cluster alike. run hashes the key
 * to a slot, looks up the slot's master and sends the command there, following redirects and
 * reloading the slot map when the cluster has changed. send borrows a connection from a per-node
 * pool and gives it back once a reply has arrived. The pools, masters_ and slot_node_ are guarded
 * by mu_, which is released before any network call. slot_node_ holds indexes into masters_, so
 * the two have to change together.
 */
#include "redis.h"

#include <charconv>
#include <chrono>
#include <thread>

#include <hiredis/hiredis.h>

namespace board {

// Splits at the last colon. Without one, the whole text is the host and the port keeps Endpoint's
// default. "host:" and "host:80x" are refused, as the port must be all digits and from 1 to 65535.
Endpoint parse_endpoint(std::string_view text) {
    Endpoint e;
    const auto colon = text.rfind(':');
    e.host = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos) {
        const std::string_view p = text.substr(colon + 1);
        const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), e.port);
        if (ec != std::errc() || end != p.data() + p.size() || e.port < 1 || e.port > 65535)
            throw std::invalid_argument("not a port: " + std::string(text));
    }
    if (e.host.empty()) throw std::invalid_argument("not host:port: " + std::string(text));
    return e;
}

// Bitwise CRC-16, high bit first, polynomial 0x1021, starting at 0. It has to match what the
// cluster's servers compute, or commands would go to the wrong node.
std::uint16_t crc16(std::string_view data) {
    std::uint16_t crc = 0;
    for (unsigned char c : data) {
        crc ^= static_cast<std::uint16_t>(c << 8);
        for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : crc << 1;
    }
    return crc;
}

// Only the text between the first { and the next } is hashed, so {b:1:ready.m60}:all and
// {b:1:ready.m60}:rows share a slot. With no closing brace, or nothing between the braces, the
// whole key counts.
int key_slot(std::string_view key) {
    const auto open = key.find('{');
    if (open != std::string_view::npos) {
        const auto close = key.find('}', open + 1);
        if (close != std::string_view::npos && close > open + 1) key = key.substr(open + 1, close - open - 1);
    }
    return crc16(key) % kSlots;
}

namespace {

// Copies the reply deeply, so the result outlives the hiredis object. A nil, or another type not
// listed, leaves Reply as it was constructed.
Reply own(const redisReply* r) {
    Reply out;
    switch (r->type) {
    case REDIS_REPLY_INTEGER:
        out.type = Reply::Type::integer;
        out.integer = r->integer;
        break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
        out.type = Reply::Type::string;
        out.str.assign(r->str, r->len);
        break;
    case REDIS_REPLY_ARRAY:
        out.type = Reply::Type::array;
        for (std::size_t i = 0; i < r->elements; ++i) out.elements.push_back(own(r->element[i]));
        break;
    default: break;
    }
    return out;
}

struct ReplyFree {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using RawReply = std::unique_ptr<redisReply, ReplyFree>;

// Passes lengths along with pointers, so arguments may hold zero bytes and spaces. The pointers
// refer into args, which outlives the call. A null result means the connection failed, with the
// reason in c->errstr.
RawReply command(redisContext* c, const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    return RawReply(
        static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(args.size()), argv.data(), lens.data())));
}

// "MOVED 3999 127.0.0.1:6381" and "ASK 3999 127.0.0.1:6381": the node named.
Endpoint redirect_node(std::string_view err) {
    const auto space = err.rfind(' ');
    return parse_endpoint(err.substr(space + 1));
}

}  // namespace

Redis::Redis(std::vector<Endpoint> seeds, int timeout_ms) : seeds_(std::move(seeds)), timeout_ms_(timeout_ms) {
    if (seeds_.empty()) throw std::invalid_argument("no Redis address");
    // Gives node_of an entry 0 to return even when no slot map can be loaded.
    masters_ = {seeds_.front()};
    try {
        load_slots();
    } catch (const RedisError&) {
        // Not reachable yet: a single server until a map loads (health says so meanwhile).
    }
}

Redis::~Redis() {
    for (Pool& p : pools_)
        for (redisContext* c : p.idle) redisFree(c);
}

// Returns an idle connection or opens a new one, null if that fails. The caller then owns it and
// must either put it back or free it.
redisContext* Redis::take(const Endpoint& node) {
    {
        std::lock_guard lock(mu_);
        for (Pool& p : pools_) {
            if (p.node == node && !p.idle.empty()) {
                redisContext* c = p.idle.back();
                p.idle.pop_back();
                return c;
            }
        }
    }
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000.
    const timeval tv{timeout_ms_ / 1000, (timeout_ms_ % 1000) * 1000};
    redisContext* c = redisConnectWithTimeout(node.host.c_str(), node.port, tv);
    if (!c || c->err) {
        if (c) redisFree(c);
        return nullptr;
    }
    redisSetTimeout(c, tv);
    return c;
}

void Redis::put(const Endpoint& node, redisContext* c) {
    std::lock_guard lock(mu_);
    for (Pool& p : pools_) {
        if (p.node == node) {
            p.idle.push_back(c);
            return;
        }
    }
    pools_.push_back({node, {c}});
}

Reply Redis::send(const Endpoint& node, const std::vector<std::string>& args, bool asking) {
    redisContext* c = take(node);
    if (!c) throw RedisDown("cannot reach Redis at " + node.text());
    // ASKING covers only the next command on the same connection, so the two must go out back to
    // back.
    if (asking) RawReply ok = command(c, {"ASKING"});
    RawReply r = command(c, args);
    if (!r) {
        // The message lives inside the context, so it is copied before redisFree.
        const std::string why = c->errstr;
        redisFree(c);
        // The others to that node are likely as dead (it restarted): close them too.
        std::lock_guard lock(mu_);
        for (Pool& p : pools_) {
            if (!(p.node == node)) continue;
            for (redisContext* idle : p.idle) redisFree(idle);
            p.idle.clear();
        }
        throw RedisDown("Redis at " + node.text() + ": " + why);
    }
    // An error reply still leaves the connection usable, so it returns to the pool before the
    // throw.
    put(node, c);
    if (r->type == REDIS_REPLY_ERROR) throw RedisError(std::string(r->str, r->len));
    return own(r.get());
}

// Asks the seeds, then the known masters, until one gives a usable map. If none does, it throws
// the last reason and leaves the old map in place.
void Redis::load_slots() {
    std::vector<Endpoint> tried = seeds_;
    {
        std::lock_guard lock(mu_);
        tried.insert(tried.end(), masters_.begin(), masters_.end());
    }
    std::string last = "no node answered";
    for (const Endpoint& node : tried) {
        Reply r;
        try {
            r = send(node, {"CLUSTER", "SLOTS"}, false);
        } catch (const RedisError& e) {
            last = e.what();
            // This error identifies a server outside cluster mode. It becomes the sole master,
            // with each slot pointing at entry 0.
            if (last.find("cluster support disabled") != std::string::npos) {
                std::lock_guard lock(mu_);
                cluster_ = false;
                masters_ = {node};
                slot_node_.fill(0);
                return;
            }
            continue;
        }
        std::vector<Endpoint> masters;
        std::array<std::uint16_t, kSlots> map{};
        for (const Reply& range : r.elements) {
            // A range is first slot, last slot, then its nodes with the master first; the replicas
            // after it are not used.
            if (range.elements.size() < 3 || range.elements[2].elements.size() < 2) continue;
            const Reply& m = range.elements[2];
            Endpoint e{m.elements[0].str, static_cast<int>(m.elements[1].integer)};
            if (e.host.empty()) e.host = node.host;  // a node that does not know its own address
            // A master may own several ranges. Reusing its entry keeps one index per node.
            std::size_t i = 0;
            while (i < masters.size() && !(masters[i] == e)) ++i;
            if (i == masters.size()) masters.push_back(e);
            for (long long s = range.elements[0].integer; s <= range.elements[1].integer && s < kSlots; ++s)
                map[static_cast<std::size_t>(s)] = static_cast<std::uint16_t>(i);
        }
        if (masters.empty()) {
            last = node.text() + " serves no slots yet";
            continue;
        }
        // Masters and map are swapped under one lock, so no reader pairs an index with the wrong
        // list.
        std::lock_guard lock(mu_);
        cluster_ = true;
        masters_ = std::move(masters);
        slot_node_ = map;
        return;
    }
    throw RedisError(last);
}

Endpoint Redis::node_of(int slot) const {
    std::lock_guard lock(mu_);
    return masters_[cluster_ ? slot_node_[static_cast<std::size_t>(slot)] : 0];
}

void Redis::set_slot(int slot, const Endpoint& node) {
    std::lock_guard lock(mu_);
    std::size_t i = 0;
    while (i < masters_.size() && !(masters_[i] == node)) ++i;
    // Appends and never reorders, so the indexes held by other slots stay valid.
    if (i == masters_.size()) masters_.push_back(node);
    slot_node_[static_cast<std::size_t>(slot)] = static_cast<std::uint16_t>(i);
}

// A lost connection is tolerated only on the first attempt. Error replies allow up to six sends in
// all, and errors other than redirects and cluster-state ones are rethrown at once.
Reply Redis::run(std::string_view key, const std::vector<std::string>& args) {
    const int slot = key_slot(key);
    Endpoint node = node_of(slot);
    bool asking = false;
    // A slot being resharded may redirect a few times; more means the cluster is in trouble.
    for (int attempt = 0;; ++attempt) {
        try {
            return send(node, args, asking);
        } catch (const RedisDown&) {
            // A pooled connection that broke (Redis restarted), or a node gone in a failover: once more, afresh.
            if (attempt >= 1) throw;
            asking = false;
            if (cluster_) {
                try {
                    load_slots();
                } catch (const RedisError&) {
                }
            }
            node = node_of(slot);
        } catch (const RedisError& e) {
            const std::string_view why = e.what();
            if (attempt >= 5) throw;
            asking = false;
            if (why.rfind("MOVED ", 0) == 0) {
                ++moved;
                node = redirect_node(why);
                // Patches this one slot first, so the redirect is remembered even if reloading the
                // whole map fails.
                set_slot(slot, node);
                try {
                    load_slots();
                } catch (const RedisError&) {
                }
            } else if (why.rfind("ASK ", 0) == 0) {
                // The slot still belongs to the old node while its keys migrate, so the map is
                // left alone and only the next send goes to the node named.
                ++asked;
                node = redirect_node(why);
                asking = true;
            } else if (why.rfind("TRYAGAIN", 0) == 0 || why.rfind("CLUSTERDOWN", 0) == 0) {
                // Waits 20, 40, 80, 160 and 320 ms on attempts 0 to 4, at most 620 ms in total.
                std::this_thread::sleep_for(std::chrono::milliseconds(20 << attempt));
            } else {
                throw;
            }
        }
    }
}

// Sends to each known master in turn, with replies in the order of masters_. There is no retry
// here: the first failure throws and the replies gathered so far are lost.
std::vector<Reply> Redis::run_everywhere(const std::vector<std::string>& args) {
    std::vector<Endpoint> nodes;
    {
        std::lock_guard lock(mu_);
        nodes = masters_;
    }
    std::vector<Reply> out;
    for (const Endpoint& n : nodes) out.push_back(send(n, args, false));
    return out;
}

}  // namespace board
