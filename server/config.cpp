/*
 * Builds the service's settings in layers: Config's own defaults, then a JSON file, then
 * environment variables. The file and the environment are merged into one JSON object first, so a
 * value from either passes the same unknown-key, type and range checks. The three key arrays in
 * load_config decide which variables are read and which keys are accepted. A failed check throws
 * std::runtime_error, which main prints before it exits with 2.
 */
#include "config.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace board {

namespace {

using json = nlohmann::json;

// Empty pieces are dropped: "a,,b" gives a and b. A variable that is set but empty gives an empty
// list, which still replaces the file's.
std::vector<std::string> split_list(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ','))
        if (!item.empty()) out.push_back(item);
    return out;
}

std::string env_name(const std::string& key) {
    std::string n = "FIRELINE_BOARD_";
    // toupper is undefined for a negative char, hence the cast to unsigned char first.
    for (char c : key) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return n;
}

// An absent key leaves the target alone, which is how Config's defaults survive. A JSON null
// counts as present and fails as the wrong type.
template <class T>
void take(const json& doc, const char* key, T& into) {
    if (!doc.contains(key)) return;
    try {
        into = doc.at(key).get<T>();
    } catch (const json::exception&) {
        throw std::runtime_error(std::string("setting ") + key + " has the wrong type");
    }
}

void in_range(const char* key, int v, int lo, int hi) {
    if (v < lo || v > hi)
        throw std::runtime_error(std::string("setting ") + key + " must be from " + std::to_string(lo) + " to " +
                                 std::to_string(hi));
}

}  // namespace

Config load_config(const std::optional<std::string>& file, const std::function<const char*(const char*)>& getenv) {
    json doc = json::object();
    if (file) {
        std::ifstream in(*file);
        if (!in) throw std::runtime_error("cannot read " + *file);
        try {
            doc = json::parse(in);
        } catch (const json::exception& e) {
            throw std::runtime_error(*file + " is not JSON: " + e.what());
        }
        // An array or a bare number is valid JSON too, but the string-keyed doc[k] writes below
        // need an object.
        if (!doc.is_object()) throw std::runtime_error(*file + " is not a JSON object");
    }
    const char* ints[] = {"port",  "admin_port", "token_per_minute",   "address_per_minute",
                          "queue", "threads",    "weekly_keep_seconds"};
    const char* strings[] = {"listen", "address_key", "clock_file", "content_dir"};
    const char* lists[] = {"redis", "trusted_proxies", "allowed_origins"};
    for (const char* k : ints) {
        if (const char* v = getenv(env_name(k).c_str())) {
            try {
                std::size_t used = 0;
                doc[k] = std::stoi(v, &used);
                // stoi stops at the first character it cannot use: "80x" yields 80 with used 2 of
                // 3. The throw lands in the catch just below, so it gives the same message as text
                // with no number.
                if (used != std::string(v).size()) throw std::invalid_argument(k);
            } catch (const std::exception&) {
                throw std::runtime_error(env_name(k) + " must be a whole number");
            }
        }
    }
    for (const char* k : strings)
        if (const char* v = getenv(env_name(k).c_str())) doc[k] = v;
    for (const char* k : lists)
        if (const char* v = getenv(env_name(k).c_str())) doc[k] = split_list(v);
    // A misspelt key in the file is refused by name, so it cannot quietly leave a default in
    // force. The environment adds only listed keys.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        bool known = false;
        for (const char* k : ints) known = known || it.key() == k;
        for (const char* k : strings) known = known || it.key() == k;
        for (const char* k : lists) known = known || it.key() == k;
        if (!known) throw std::runtime_error("unknown setting " + it.key());
    }

    Config c;
    take(doc, "listen", c.listen);
    take(doc, "port", c.port);
    take(doc, "admin_port", c.admin_port);
    take(doc, "token_per_minute", c.token_per_minute);
    take(doc, "address_per_minute", c.address_per_minute);
    take(doc, "queue", c.queue);
    take(doc, "threads", c.threads);
    take(doc, "trusted_proxies", c.trusted_proxies);
    take(doc, "allowed_origins", c.allowed_origins);
    take(doc, "address_key", c.address_key);
    take(doc, "weekly_keep_seconds", c.weekly_keep_seconds);
    take(doc, "clock_file", c.clock_file);
    take(doc, "content_dir", c.content_dir);
    if (doc.contains("redis")) {
        std::vector<std::string> nodes;
        take(doc, "redis", nodes);
        // Drops the built-in local server, so the list given replaces it and is not added to it.
        c.redis.clear();
        try {
            for (const std::string& n : nodes) c.redis.push_back(parse_endpoint(n));
        } catch (const std::invalid_argument& e) {
            throw std::runtime_error(std::string("setting redis: ") + e.what());
        }
        if (c.redis.empty()) throw std::runtime_error("setting redis names no server");
    }
    // Both bounds are inclusive. The special values must stay inside them: 0 for any free port,
    // and -1 for any free admin port.
    in_range("port", c.port, 0, 65535);
    in_range("admin_port", c.admin_port, -1, 65535);
    in_range("token_per_minute", c.token_per_minute, 1, 1000000);
    in_range("address_per_minute", c.address_per_minute, 1, 1000000);
    in_range("queue", c.queue, 1, 100000);
    in_range("threads", c.threads, 2, 1024);
    in_range("weekly_keep_seconds", c.weekly_keep_seconds, 0, 365 * 86400);
    return c;
}

}  // namespace board
