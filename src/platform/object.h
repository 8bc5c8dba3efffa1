#pragma once
// Scene objects: a name, an active flag, a transform, ordered children and ordered components.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/arg.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace platform {

class ObjectBuilder;

class Scene;

struct Transform {
    Vec3 local_position{0, 0, 0};
    Quat local_rotation{1, 0, 0, 0};
    Vec3 local_scale{1, 1, 1};
};
static_assert(sizeof(Transform) == 10 * sizeof(float), "compared bit for bit: no padding");

class GameObject : public Entity {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return *world_; }
    Scene* scene() const { return scene_; }

    const std::string& name() const { return name_; }
    void set_name(std::string n);
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    // "root/child/grandchild"
    std::string path() const;

    bool active_self() const { return active_; }
    bool active_in_hierarchy() const { return active_ && (!parent_ || parent_->active_in_hierarchy()); }
    void set_active(bool on);
    bool destroyed() const { return destroyed_; }

    // Hierarchy. Children are owned by their parent, roots by their scene.
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    std::size_t child_count() const { return children_.size(); }
    GameObject* child_at(std::size_t i) const { return children_[i].get(); }
    // Finds a child by name or by "a/b" path, active or not.
    GameObject* child(std::string_view path) const;
    // Moves this object under another parent (nullptr: a root of its scene), keeping the world position if asked.
    void set_parent(GameObject* parent, bool keep_world_position = false);
    bool is_descendant_of(const GameObject* other) const;

    // Transform.
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Mat4 local_matrix() const;
    Mat4 world_matrix() const;
    Vec3 position() const;
    void set_position(const Vec3& p);
    Quat rotation() const;
    void set_rotation(const Quat& q);
    Vec3 lossy_scale() const;
    Vec3 local_euler() const { return euler_from_quat(transform_.local_rotation); }
    void set_local_euler(const Vec3& deg) { transform_.local_rotation = quat_from_euler(deg); }

    // Components.
    template <ComponentType T>
    T* add() {
        return static_cast<T*>(add(std::make_unique<T>()));
    }
    Component* add(std::unique_ptr<Component> c);
    Component* add(std::string_view type_name);  // by registered name; nullptr if unknown
    template <ComponentType T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = c->template as<T>(); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <ComponentType T>
    T* get_in_children(bool include_inactive = false) const {
        if (auto* t = get<T>()) return t;
        for (auto& ch : children_)
            if (include_inactive || ch->active_self())
                if (auto* t = ch->get_in_children<T>(include_inactive)) return t;
        return nullptr;
    }
    template <ComponentType T>
    void get_all_in_children(std::vector<T*>& out, bool include_inactive = false) const {
        for (auto& c : components_)
            if (auto* t = c->template as<T>(); t && !c->destroyed_) out.push_back(t);
        for (auto& ch : children_)
            if (include_inactive || ch->active_self()) ch->get_all_in_children<T>(out, include_inactive);
    }
    Component* get(std::string_view type_name) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the method on every component that has it; with no receiver logs
    // "SendMessage <method> has no receiver!" unless the receiver is optional.
    bool send(std::string_view method, const Arg& arg = {}, bool require_receiver = true);

private:
    friend class World;
    friend class ObjectBuilder;
    friend class Scene;
    void on_hierarchy_activated();
    void on_hierarchy_deactivated();

    World* world_;
    Scene* scene_ = nullptr;
    std::string name_;
    std::string tag_;
    bool active_ = true;
    bool destroyed_ = false;
    bool persistent_ = false;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;

    // The world matrix last worked out and what it was made from. Asked again with the same transform (bit for
    // bit), the same parent and the parent's matrix unchanged, the kept one is the answer: the very bits working
    // it out again would give.
    const Mat4& kept_world_matrix() const;
    mutable Transform made_from_;
    mutable Mat4 local_{1};
    mutable Mat4 kept_world_{1};
    mutable const GameObject* world_parent_ = nullptr;
    mutable std::uint64_t world_parent_stamp_ = 0;
    mutable std::uint64_t world_stamp_ = 0;  // new each time kept_world_ is remade; 0: nothing kept yet
    mutable std::uint64_t checked_in_ = 0;   // the world's still pass in which kept_world_ was last checked
    mutable std::size_t root_hint_ = 0;      // World::root_place: where this root was found last
};

}  // namespace platform
