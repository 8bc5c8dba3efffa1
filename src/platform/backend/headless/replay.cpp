/*
 * Keeps the hooks the game lends the replay driver and converts a replay's header and result lines
 * to values and back. The parsers throw std::runtime_error on the first thing out of place, so a
 * caller gets either a complete value or a reason in words. The hooks sit in one shared object
 * that set_replay_hooks replaces as a whole.
 */
#include "platform/backend/headless/replay.h"

#include <sstream>
#include <stdexcept>

namespace platform {

namespace {
ReplayHooks& hooks() {
    static ReplayHooks h;
    return h;
}

int number(const std::string& v, const char* what) {
    std::size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(v, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoi stops at the first character it cannot use: "12x" uses 2 of 3 and is refused. Overflow
    // ends here too, through used = 0.
    if (v.empty() || used != v.size())
        throw std::runtime_error(std::string("the result's ") + what + " is not a number: " + v);
    return n;
}
}  // namespace

void set_replay_hooks(ReplayHooks h) { hooks() = std::move(h); }
const ReplayHooks& replay_hooks() { return hooks(); }

std::map<std::string, std::string> parse_replay_header(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word != kReplayMagic) throw std::runtime_error("not a replay header");
    std::map<std::string, std::string> fields;
    while (in >> word) {
        const auto eq = word.find('=');
        // Only the first '=' splits, so a=b=c gives key a with value b=c. An empty value is
        // allowed, an empty key is not.
        if (eq == std::string::npos || eq == 0)
            throw std::runtime_error("the header's '" + word + "' is not key=value");
        if (!fields.emplace(word.substr(0, eq), word.substr(eq + 1)).second)
            throw std::runtime_error("the header names " + word.substr(0, eq) + " twice");
    }
    return fields;
}

ReplayResult parse_replay_result(const std::vector<std::string>& args) {
    if (args.size() != 4 || args[0] != "result") throw std::runtime_error("usage: result score=S steps=T hits=H");
    ReplayResult r;
    const char* keys[] = {"score=", "steps=", "hits="};
    int* into[] = {&r.score, &r.steps, &r.hits};
    for (int k = 0; k < 3; ++k) {
        const std::string& a = args[static_cast<std::size_t>(k) + 1];
        if (a.rfind(keys[k], 0) != 0) throw std::runtime_error("usage: result score=S steps=T hits=H");
        *into[k] = number(a.substr(std::string(keys[k]).size()), keys[k]);
    }
    return r;
}

std::string replay_result_line(const ReplayResult& r) {
    return "result score=" + std::to_string(r.score) + " steps=" + std::to_string(r.steps) +
           " hits=" + std::to_string(r.hits);
}

}  // namespace platform
