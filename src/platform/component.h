#pragma once
// Base of every behaviour attached to an object: lifecycle hooks, sequences, delayed calls.

#include <functional>
#include <string>
#include <string_view>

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
    virtual void update() {}
    virtual void late_update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    // Called by the camera just before the frame is drawn (projection tweaks such as the mirror).
    virtual void on_pre_render() {}
    // Runtime components that move on their own (animation, particles, audio) advance here, after late updates.
    virtual void advance(double game_dt, double real_dt) {
        (void)game_dt;
        (void)real_dt;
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

private:
    friend class World;
    friend class ObjectBuilder;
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
    bool end_called_ = false;     // on_destroy delivered
};

template <class T>
concept ComponentType = std::derived_from<T, Component>;

}  // namespace platform
