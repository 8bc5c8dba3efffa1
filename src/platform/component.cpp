/*
 * Connects a component to its object and world. Sequences and delayed calls are handed to the
 * world with this component as their owner, while calls by name are looked up in the component's
 * type info. Enabling and disabling runs the matching hooks only for an awoken component on an
 * active object.
 */
#include "platform/component.h"

#include <algorithm>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace platform {

// Numbers types in order of first request: 0, 1, 2 and so on. Once kKindCount types are known,
// every further one shares the number kKindCount. The lock covers lookup and insertion, so threads
// agree on a type's number.
std::uint16_t detail::kind_number(const std::type_info& type) {
    static std::mutex mutex;
    static std::unordered_map<std::type_index, std::uint16_t> numbers;
    std::lock_guard lock(mutex);
    auto [it, added] =
        numbers.try_emplace(type, static_cast<std::uint16_t>(std::min<std::size_t>(numbers.size(), kKindCount)));
    (void)added;
    return it->second;
}

World& Component::world() const { return object_->world(); }
Transform& Component::transform() const { return object_->transform(); }

const std::string& Component::type_name() const {
    static const std::string unknown = "?";
    return info_ ? info_->name : unknown;
}

bool Component::is_active_and_enabled() const { return enabled_ && object_->active_in_hierarchy(); }

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already stored, but no hook runs yet.
    if (!awoken_ || destroyed_ || !object_->active_in_hierarchy()) return;
    World& w = world();
    if (on && !enable_called_) {
        // Set before the hook runs, so a nested set_enabled() sees the current state and the two
        // hooks stay paired.
        enable_called_ = true;
        w.guarded("on_enable", [&] { on_enable(); });
        if (!started_) w.queue_start(this);
    } else if (!on && enable_called_) {
        enable_called_ = false;
        w.guarded("on_disable", [&] { on_disable(); });
    }
}

void Component::snapshot(nlohmann::json&) const {}

SequenceHandle Component::start_sequence(Sequence s) { return world().start_sequence(this, std::move(s)); }
void Component::stop_sequence(SequenceHandle h) { world().stop_sequence(h); }
void Component::stop_all_sequences() { world().stop_sequences_of(this); }

void Component::invoke(std::function<void()> fn, double delay) { world().add_invoke(this, std::move(fn), delay, 0); }
void Component::invoke(std::string_view method, double delay) {
    // The name is copied into a string because the view may be gone when the delay ends.
    invoke([this, m = std::string(method)] { call(m); }, delay);
}
void Component::invoke_repeating(std::function<void()> fn, double delay, double rate) {
    world().add_invoke(this, std::move(fn), delay, rate);
}
void Component::invoke_repeating(std::string_view method, double delay, double rate) {
    invoke_repeating([this, m = std::string(method)] { call(m); }, delay, rate);
}
bool Component::is_invoking() const { return object_->world().has_invokes(this); }

// Returns false when there is no type info or no such method; delayed calls by name ignore that
// result.
bool Component::call(std::string_view method, const Arg& arg) {
    const MethodInfo* m = info_ ? info_->method(method) : nullptr;
    if (!m) return false;
    m->call(*this, arg);
    return true;
}

}  // namespace platform
