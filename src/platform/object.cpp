/*
 * Runs a scene object's life: its place in the tree, the callbacks of its components, its
 * transform and the messages sent to it. Switching on, moving or adding a component compares or
 * checks activity in the whole hierarchy and then wakes or disables what changed, with component
 * callbacks run through the world's guarded call. Those callbacks may change the object, so loops
 * go by index and flags are set before each call. World matrices are kept per object and remade
 * when the transform, the parent or the parent's stamp differs.
 */
#include "platform/object.h"

#include <algorithm>
#include <cstring>

#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace platform {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    world_->name_added(this);
}

GameObject::~GameObject() { world_->name_removed(this); }

void GameObject::set_name(std::string n) {
    if (n == name_) return;
    // The world gets only the object pointer, so the old name must still be in place here and the
    // new one before name_added.
    world_->name_removed(this);
    name_ = std::move(n);
    world_->name_added(this);
}

std::string GameObject::path() const {
    if (!parent_) return name_;
    return parent_->path() + "/" + name_;
}

void GameObject::set_active(bool on) {
    if (active_ == on) return;
    const bool was = active_in_hierarchy();
    active_ = on;
    const bool now = active_in_hierarchy();
    // Under an inactive parent both values are false: the flag is stored and no callback runs
    // until the parent wakes. Without a scene the flag is likewise only stored.
    if (was == now || !scene_) return;
    if (now) on_hierarchy_activated();
    else on_hierarchy_deactivated();
}

void GameObject::on_hierarchy_activated() {
    // Components in order, then children: parents are ready before their children wake.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // Asked again on each round because a callback may have switched this object or a parent
        // off.
        if (!active_in_hierarchy()) return;
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        if (!c->awoken_) {
            // Set before the call, so a nested activation from inside awake cannot run it a second
            // time.
            c->awoken_ = true;
            world_->component_awoken(c);
            world_->guarded("awake", [&] { c->awake(); });
        }
        // awake may have disabled the component or the object. enable_called_ also skips a
        // component that add() already enabled during this loop.
        if (c->enabled_ && !c->enable_called_ && active_in_hierarchy()) {
            c->enable_called_ = true;
            world_->guarded("on_enable", [&] { c->on_enable(); });
            if (!c->started_) world_->queue_start(c);
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (!active_in_hierarchy()) return;
        GameObject* ch = children_[i].get();
        if (ch->active_ && !ch->destroyed_) ch->on_hierarchy_activated();
    }
}

void GameObject::on_hierarchy_deactivated() {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        // Deactivation ends every sequence and delayed call of the object's components.
        world_->stop_sequences_of(c);
        world_->cancel_invokes_of(c);
        // Pairs on_disable with an earlier on_enable; a component that was never enabled gets
        // neither.
        if (c->enable_called_) {
            c->enable_called_ = false;
            world_->guarded("on_disable", [&] { c->on_disable(); });
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        GameObject* ch = children_[i].get();
        // A child switched off by its own flag was already inactive, and so was everything below
        // it.
        if (ch->active_) ch->on_hierarchy_deactivated();
    }
}

GameObject* GameObject::child(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        std::size_t slash = path.find('/');
        // For "a/b" the first round takes "a" and leaves "b"; in the last round slash is npos and
        // substr takes all that remains. Among children of the same name the first wins.
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name_ == part) {
                next = ch.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path never leaves this object and gives nullptr, not the object itself.
    return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

bool GameObject::is_descendant_of(const GameObject* other) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == other) return true;
    return false;
}

void GameObject::set_parent(GameObject* parent, bool keep_world_position) {
    // A parent from the object's own subtree would make a loop of owners that no scene holds, so
    // it is refused.
    if (parent == parent_ || parent == this || (parent && parent->is_descendant_of(this))) return;
    // The matrix and the activity both depend on parent_, so they are read before the move.
    const Mat4 world = world_matrix();
    const bool was = active_in_hierarchy();

    std::unique_ptr<GameObject> self;
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
        if (it != list.end()) {
            self = std::move(*it);
            list.erase(it);
        }
    };
    if (parent_) take(parent_->children_);
    else if (scene_) take(scene_->roots_);
    // Nothing has changed yet if the object was not found in its owner's list, so leaving here
    // keeps the old parent.
    if (!self) return;

    parent_ = parent;
    if (parent) {
        if (scene_ != parent->scene_) {
            // Every object below carries its own scene pointer, so the whole subtree is walked.
            std::vector<GameObject*> stack{this};
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                o->scene_ = parent->scene_;
                for (auto& ch : o->children_) stack.push_back(ch.get());
            }
        }
        parent->children_.push_back(std::move(self));
    } else {
        scene_->roots_.push_back(std::move(self));
    }

    if (keep_world_position) {
        const Mat4 parent_inv = parent ? glm::inverse(parent->world_matrix()) : Mat4(1);
        // World is parent times local, so local is the parent's inverse times world. With an
        // unrotated, unscaled parent at (10, 0, 0), a world position of (12, 0, 0) becomes (2, 0,
        // 0) locally.
        const Mat4 local = parent_inv * world;
        transform_.local_position = Vec3(local[3]);
        const Vec3 ps = parent ? parent->lossy_scale() : Vec3(1);
        const Vec3 ws(glm::length(Vec3(world[0])), glm::length(Vec3(world[1])), glm::length(Vec3(world[2])));
        // The column lengths are the world scale: 2 under a parent scaled 4 gives 0.5. The floor
        // avoids dividing by zero under a flattened parent.
        transform_.local_scale = ws / glm::max(ps, Vec3(1e-6f));
        const Quat wr = glm::quat_cast(
            glm::mat3(glm::normalize(Vec3(world[0])), glm::normalize(Vec3(world[1])), glm::normalize(Vec3(world[2]))));
        transform_.local_rotation = parent ? glm::inverse(parent->rotation()) * wr : wr;
    }

    // Callbacks wait until the links and the transform are final, so they see the new place.
    const bool now = active_in_hierarchy();
    if (was != now) {
        if (now) on_hierarchy_activated();
        else on_hierarchy_deactivated();
    }
}

// Scale acts on a point first, then rotation, then translation.
Mat4 GameObject::local_matrix() const {
    Mat4 m = glm::translate(Mat4(1), transform_.local_position);
    m *= glm::mat4_cast(transform_.local_rotation);
    m = glm::scale(m, transform_.local_scale);
    return m;
}

Mat4 GameObject::world_matrix() const { return kept_world_matrix(); }

const Mat4& GameObject::kept_world_matrix() const {
    const std::uint64_t still = world_->still_pass_;
    // Within one nonzero still pass an object is checked once. A transform changed after that
    // check is not noticed until the pass number differs.
    if (still != 0 && checked_in_ == still) return kept_world_;
    checked_in_ = still;
    // Stamp 0 means nothing is kept yet. The comparison is by bits, so 0 and -0 count as
    // different.
    const bool same_local = world_stamp_ != 0 && std::memcmp(&made_from_, &transform_, sizeof(Transform)) == 0;
    if (!same_local) {
        std::memcpy(&made_from_, &transform_, sizeof(Transform));
        local_ = local_matrix();
    }
    if (parent_) {
        // This call may remake the parent's matrix and give it a new stamp, so it must come before
        // the stamp is read. If the child was made from stamp 7 and the parent now has 9, the
        // child is remade.
        const Mat4& above = parent_->kept_world_matrix();
        if (same_local && world_parent_ == parent_ && world_parent_stamp_ == parent_->world_stamp_) return kept_world_;
        kept_world_ = above * local_;
        world_parent_stamp_ = parent_->world_stamp_;
    } else {
        // A remembered parent means the kept matrix was made under it, so a new root cannot reuse
        // it.
        if (same_local && !world_parent_) return kept_world_;
        kept_world_ = local_;
        world_parent_stamp_ = 0;
    }
    world_parent_ = parent_;
    // The counter is shared by the whole world and raised first, so a remade matrix gets a number
    // no earlier one had, and not 0.
    world_stamp_ = ++world_->transform_stamps_;
    return kept_world_;
}

Vec3 GameObject::position() const { return Vec3(world_matrix()[3]); }

void GameObject::set_position(const Vec3& p) {
    if (!parent_) {
        transform_.local_position = p;
        return;
    }
    // Under an unrotated parent at the origin with scale 2, world (4, 0, 0) is stored as local (2,
    // 0, 0).
    transform_.local_position = Vec3(glm::inverse(parent_->world_matrix()) * glm::vec4(p, 1));
}

Quat GameObject::rotation() const {
    return parent_ ? parent_->rotation() * transform_.local_rotation : transform_.local_rotation;
}

void GameObject::set_rotation(const Quat& q) {
    // Undoes rotation(), which puts the parent's rotation on the left; swapping the factors would
    // give another result.
    transform_.local_rotation = parent_ ? glm::inverse(parent_->rotation()) * q : q;
}

// Multiplies axis by axis and leaves rotation out, so a turned child under an unevenly scaled
// parent gets an approximation.
Vec3 GameObject::lossy_scale() const {
    return parent_ ? parent_->lossy_scale() * transform_.local_scale : transform_.local_scale;
}

Component* GameObject::add(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Owner, id and class description are set before any callback, so awake can already use them.
    raw->object_ = this;
    raw->id_ = world_->next_id();
    // Classes created with add<T>() find their description by their dynamic type.
    if (!raw->info_) raw->info_ = registry().find(typeid(*raw));
    components_.push_back(std::move(c));
    // Otherwise the callbacks wait for on_hierarchy_activated, which finds awoken_ still false.
    if (scene_ && active_in_hierarchy()) {
        raw->awoken_ = true;
        world_->component_awoken(raw);
        world_->guarded("awake", [&] { raw->awake(); });
        if (raw->enabled_ && active_in_hierarchy()) {
            raw->enable_called_ = true;
            world_->guarded("on_enable", [&] { raw->on_enable(); });
            world_->queue_start(raw);
        }
    }
    return raw;
}

Component* GameObject::add(std::string_view type_name) {
    const ClassInfo* info = registry().find(type_name);
    if (!info) return nullptr;
    auto c = info->make();
    // Set here, so the other overload skips its lookup by dynamic type.
    c->info_ = info;
    return add(std::move(c));
}

Component* GameObject::get(std::string_view type_name) const {
    for (auto& c : components_)
        if (!c->destroyed_ && c->type_name() == type_name) return c.get();
    return nullptr;
}

bool GameObject::send(std::string_view method, const Arg& arg, bool require_receiver) {
    bool received = false;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        // Only destroyed or undescribed components are passed over; disabled ones and those of
        // inactive objects still receive the message.
        if (c->destroyed_ || !c->info_) continue;
        const MethodInfo* m = c->info_->method(method);
        if (!m) continue;
        received = true;
        world_->guarded(m->name.c_str(), [&] { m->call(*c, arg); });
    }
    // Content can switch an object on and off by message, as bound controls do.
    if (!received && method == "SetActive") {
        // An argument that does not read as a bool falls through and counts as having no receiver.
        if (auto on = arg_bool(arg)) {
            set_active(*on);
            return true;
        }
    }
    if (!received && require_receiver) world_->log().error("SendMessage " + std::string(method) + " has no receiver!");
    return received;
}

}  // namespace platform
