#pragma once
// The host protocol as one table: every method the game may call on its host, the argument it passes, the answer
// it reads back and the callbacks a host posts for it. The game's facade refuses a name the table lacks, every host
// dispatches from it, and host_check.h holds a host to it. docs/new-host.md walks a new host through the rows.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How the game calls a method: call(method), call(method, text), or call_bool(method) for a yes or no.
enum class HostArg { none, empty, text };  // empty: always one empty string
enum class HostAnswer { none, yes_no };

// A callback the host posts with World::post_callback: one string to a method of a named scene object.
struct HostCallback {
    std::string object;
    std::string method;
    std::string arg;  // what the string says
};

struct HostMethod {
    std::string name;
    HostArg arg = HostArg::none;
    std::string arg_meaning;  // what the game passes
    HostAnswer answer = HostAnswer::none;
    std::string does;  // what the game relies on, on any host
    std::vector<HostCallback> callbacks;
    std::string sample;  // an argument of the game's own shape, for checks
};

std::span<const HostMethod> host_methods();
// The row of one method, or null when the host has no such method.
const HostMethod* host_method(std::string_view name);
// Callbacks a host may post unasked (not answering any call).
std::span<const HostCallback> host_unasked_callbacks();

// Refuses a call the table does not have in that shape (unknown name, or the wrong argument or answer), with
// HostError. call_bool is `asks`; with_arg says whether an argument was passed.
const HostMethod& host_method_for_call(std::string_view name, bool with_arg, bool asks);

}  // namespace platform
