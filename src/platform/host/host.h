#pragma once
// The bridge to the app's host (the phone's activity, or its desktop stand-in): calls by method name.
// A failing call throws HostError. Callbacks from the host go through World::post_callback.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/host_methods.h"

namespace platform {

struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A method the host protocol (host_methods.h) does not have.
struct UnknownHostMethod : HostError {
    using HostError::HostError;
};

class Host {
public:
    virtual ~Host() = default;
    // false for the editor: the game skips every host call there.
    virtual bool on_device() const = 0;
    virtual void call(const std::string& method) = 0;
    virtual void call(const std::string& method, const std::string& arg) = 0;
    virtual bool call_bool(const std::string& method) = 0;
    // Called once a frame, after input is sampled and before any game code runs, so a host can answer calls at a
    // later frame, as a phone does, and keep keys meant for its own screens from the game.
    virtual void poll() {}
    // The launch is ending in order (Session::quit, after the game heard OnApplicationQuit): keep what is pending.
    // A killed launch never calls it.
    virtual void on_quit() {}
};

// No host at all: the game runs in its editor, where host calls are skipped.
class EditorHost final : public Host {
public:
    bool on_device() const override { return false; }
    void call(const std::string&) override {}
    void call(const std::string&, const std::string&) override {}
    bool call_bool(const std::string&) override { return false; }
};

struct HostCall {
    std::string method;
    std::optional<std::string> arg;
    std::uint64_t frame = 0;
};

// The host of tests and scenarios: records every call of the host table's methods, answers what it was told, fails
// where told; a name the table lacks is refused as on any host.
class RecordingHost final : public Host {
public:
    explicit RecordingHost(const std::uint64_t* frame_counter) : frame_(frame_counter) {}
    bool on_device() const override { return true; }
    void call(const std::string& method) override { record(method, std::nullopt); }
    void call(const std::string& method, const std::string& arg) override { record(method, arg); }
    bool call_bool(const std::string& method) override {
        record(method, std::nullopt);
        auto it = answers_.find(method);
        return it != answers_.end() && it->second;
    }

    // Only a method that answers yes or no takes an answer; only the table's methods can fail.
    void answer(const std::string& method, bool value) {
        const HostMethod* m = row(method);
        if (m->answer != HostAnswer::yes_no) throw std::invalid_argument("host method " + method + " answers nothing");
        answers_[method] = value;
    }
    void fail(const std::string& method) { failing_.insert(row(method)->name); }
    void unfail(const std::string& method) { failing_.erase(method); }
    const std::vector<HostCall>& calls() const { return calls_; }
    void clear_calls() { calls_.clear(); }

private:
    static const HostMethod* row(const std::string& method) {
        const HostMethod* m = host_method(method);
        if (!m) throw UnknownHostMethod("the host has no method " + method);
        return m;
    }
    void record(const std::string& method, std::optional<std::string> arg) {
        row(method);
        calls_.push_back({method, std::move(arg), frame_ ? *frame_ : 0});
        if (failing_.count(method)) throw HostError("host call " + method + " failed");
    }

    const std::uint64_t* frame_;
    std::map<std::string, bool> answers_;
    std::set<std::string> failing_;
    std::vector<HostCall> calls_;
};

}  // namespace platform
