/*
 * Calls each row of the host table in the form its argument and answer kinds ask for, and measures
 * the world's callback queue around the call to see what it posted. It then tries a name outside
 * the table through all three call forms. Exceptions derived from std::exception are turned into
 * findings or accepted, so one bad row doesn't stop the rest.
 */
#include "platform/host/host_check.h"

#include <algorithm>

#include "platform/host/host.h"
#include "platform/world.h"

namespace platform {

namespace {

bool listed(const std::vector<HostCallback>& callbacks, const std::pair<std::string, std::string>& posted) {
    return std::any_of(callbacks.begin(), callbacks.end(),
                       [&](const HostCallback& c) { return c.object == posted.first && c.method == posted.second; });
}

}  // namespace

std::vector<std::string> check_host(World& w, Host& host, const std::map<std::string, std::string>& args) {
    std::vector<std::string> problems;
    const auto unasked = host_unasked_callbacks();
    const std::vector<HostCallback> anytime(unasked.begin(), unasked.end());
    for (const HostMethod& m : host_methods()) {
        auto given = args.find(m.name);
        const std::string arg = given != args.end() ? given->second : m.sample;
        // Callbacks stay queued from row to row, so this count marks where the current row's own
        // begin.
        const std::size_t before = w.pending_callbacks().size();
        try {
            // A row whose argument kind is empty still goes through the one-string form; only none
            // uses the bare call.
            if (m.answer == HostAnswer::yes_no) host.call_bool(m.name);
            else if (m.arg == HostArg::none) host.call(m.name);
            else host.call(m.name, arg);
        } catch (const UnknownHostMethod& e) {
            // UnknownHostMethod derives from HostError, so it has to be caught first or an
            // unanswered row would pass as an ordinary failure.
            problems.push_back(m.name + ": not answered (" + e.what() + ")");
        } catch (const HostError&) {
            // The row's own failure, told as the game expects it.
        } catch (const std::exception& e) {
            problems.push_back(m.name + ": failed with an error that is not a HostError: " + e.what());
        }
        const auto posted = w.pending_callbacks();
        for (std::size_t i = before; i < posted.size(); ++i)
            if (!listed(m.callbacks, posted[i]) && !listed(anytime, posted[i]))
                problems.push_back(m.name + ": posted " + posted[i].first + "." + posted[i].second +
                                   ", which its row does not list");
    }
    // A host that takes any name would hide a call the game misspells.
    const std::string odd = "NoSuchHostMethod";
    auto refused = [&](auto&& call, const char* how) {
        try {
            call();
        } catch (const UnknownHostMethod&) {
            // The only way to pass: returning normally or throwing anything else reaches the line
            // that records a problem.
            return;
        } catch (const std::exception&) {
        }
        problems.push_back(std::string(how) + " " + odd + ": not refused with UnknownHostMethod");
    };
    refused([&] { host.call(odd); }, "call");
    refused([&] { host.call(odd, ""); }, "call with an argument");
    refused([&] { host.call_bool(odd); }, "call_bool");
    return problems;
}

}  // namespace platform
