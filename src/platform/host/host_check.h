#pragma once
// Holds one host to the host table (host_methods.h), for the tests of every host and of a new one: each row is
// answered (called the way the game calls it, it raises no UnknownHostMethod and nothing but a HostError), a name
// outside the table is refused with UnknownHostMethod, and every callback a call posts at once is one its row (or
// the table's unasked list) names. Callbacks a host posts frames later, after a screen of its own, are not seen.

#include <map>
#include <string>
#include <vector>

namespace platform {

class Host;
class World;

// What is wrong, one line each; empty when the host keeps the table. w is the world the host posts its callbacks
// to; no frame is stepped, so they stay queued. args gives a row an argument of its own instead of its sample
// (SetIconPath wants a real folder).
std::vector<std::string> check_host(World& w, Host& host, const std::map<std::string, std::string>& args = {});

}  // namespace platform
