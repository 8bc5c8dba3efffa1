#pragma once
// Base of every behaviour attached to an object: lifecycle hooks, sequences, delayed calls.

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>

#include <nlohmann/json_fwd.hpp>

#include "platform/arg.h"
#include "platform/ref.h"
#include "platform/sequence.h"

namespace platform {

class ObjectBuilder;

class GameObject;
class World;
struct ClassInfo;
struct Transform;

namespace detail {
// Component classes are numbered as they are first seen, so asking whether a component is of a class reads a
// table kept per asked class (filled by one dynamic_cast per pair) instead of walking the type's bases each time.
inline constexpr std::uint16_t kKindCount = 1024;  // past this many classes, dynamic_cast each time
std::uint16_t kind_number(const std::type_info& type);
template <class T>
inline std::atomic<std::int8_t> kind_is[kKindCount];  // 0: not asked yet, 1: is a T, -1: is not
}  // namespace detail

class Component : public Entity {
public:
    ~Component() override = default;

    GameObject& object() const { return *object_; }
    World& world() const;
    Transform& transform() const;
    const ClassInfo* info() const { return info_; }
    const std::string& type_name() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool is_active_and_enabled() const;

    // Lifecycle, in the order the world calls them.
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() { idle_hooks_ |= kUpdateHook; }
    virtual void late_update() { idle_hooks_ |= kLateUpdateHook; }
    virtual void on_disable() {}
    virtual void on_destroy() {}
    // Called by the camera just before the frame is drawn (projection tweaks such as the mirror).
    virtual void on_pre_render() { idle_hooks_ |= kPreRenderHook; }
    // Runtime components that move on their own (animation, particles, audio) advance here, after late updates.
    virtual void advance(double game_dt, double real_dt) {
        (void)game_dt;
        (void)real_dt;
        idle_hooks_ |= kAdvanceHook;
    }

    // Extra snapshot members of runtime components (sprite, audio, ...). Registered fields are dumped separately.
    virtual void snapshot(nlohmann::json& out) const;

    // Sequences and delayed calls belong to this component and end with its object's activity.
    SequenceHandle start_sequence(Sequence s);
    void stop_sequence(SequenceHandle h);
    void stop_all_sequences();
    void invoke(std::function<void()> fn, double delay);
    void invoke(std::string_view method, double delay);
    void invoke_repeating(std::function<void()> fn, double delay, double rate);
    void invoke_repeating(std::string_view method, double delay, double rate);
    bool is_invoking() const;

    // Calls a registered method of this component by name; false when it has none of that name.
    bool call(std::string_view method, const Arg& arg = {});

    // This component as a T (or a class derived from T); null when it is not one.
    template <class T>
    T* as() {
        if (kind_ == kNoKind) kind_ = detail::kind_number(typeid(*this));
        if (kind_ >= detail::kKindCount) return dynamic_cast<T*>(this);
        std::atomic<std::int8_t>& known = detail::kind_is<T>[kind_];
        std::int8_t is = known.load(std::memory_order_relaxed);
        if (is == 0) {
            is = dynamic_cast<T*>(this) ? 1 : -1;
            known.store(is, std::memory_order_relaxed);
        }
        return is > 0 ? static_cast<T*>(this) : nullptr;
    }
    template <class T>
    const T* as() const {
        return const_cast<Component*>(this)->template as<T>();
    }

private:
    friend class World;
    friend class ObjectBuilder;
    // The per-frame hooks. The empty bodies above mark themselves idle when called, and the world then drops the
    // component from that hook's list: a frame visits only components that do something in each pass.
    enum : std::uint8_t { kUpdateHook = 1, kLateUpdateHook = 2, kAdvanceHook = 4, kPreRenderHook = 8 };
    std::uint8_t idle_hooks_ = 0;
    std::uint8_t listed_hooks_ = 0;  // the hook lists of the world it is still in
    static constexpr std::uint16_t kNoKind = 0xffff;
    mutable std::uint16_t kind_ = kNoKind;
    friend class GameObject;
    friend class Scheduler;
    GameObject* object_ = nullptr;
    const ClassInfo* info_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool start_pending_ = false;
    bool enable_called_ = false;  // on_enable delivered and on_disable not yet
    bool destroyed_ = false;
    bool end_called_ = false;  // on_destroy delivered
};

template <class T>
concept ComponentType = std::derived_from<T, Component>;

}  // namespace platform
