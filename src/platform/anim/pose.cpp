/*
 * Gathers weighted curve samples into one channel per object and property, then writes the blended
 * result to the objects. Each frame is a run of add calls followed by one apply, which empties the
 * channels. Rest values, the last rotations written, found targets and given warnings are kept
 * across frames, and the blend relies on the first two.
 */
#include "platform/anim/pose.h"

#include <cmath>

#include "platform/render/sprite_renderer.h"
#include "platform/world.h"

namespace platform {

namespace {

// Weights from here up count as complete, so a rounding error in a sum such as 0.3 + 0.7 does not
// mix in the rest value.
constexpr double kFull = 0.999;

// A quaternion and its negation are the same turn but differ here; apply_rotation then merely
// reads the angles back from the quaternion.
bool same_rotation(const Quat& a, const Quat& b) {
    return std::abs(a.w - b.w) < 1e-6f && std::abs(a.x - b.x) < 1e-6f && std::abs(a.y - b.y) < 1e-6f &&
           std::abs(a.z - b.z) < 1e-6f;
}

}  // namespace

void PoseBlender::warn_once(GameObject& o, const std::string& key, const std::string& text) {
    if (!warned_.insert(key).second) return;
    GameObject* root = root_.get();
    o.world().log().warning(std::string(owner_) + " on " + (root ? root->path() : o.path()) + ": " + text);
}

GameObject* PoseBlender::target(GameObject& root, const std::string& path) {
    if (path.empty()) return &root;
    // A cached reference that no longer yields an object falls through to a new lookup by path.
    if (auto it = targets_.find(path); it != targets_.end())
        if (GameObject* o = it->second.get()) return o;
    GameObject* o = root.child(path);
    if (o) targets_[path] = o;
    else warn_once(root, "path:" + path, "animated path '" + path + "' is not there");
    return o;
}

// The returned reference is good only until the next call, since push_back may move the channels.
PoseBlender::Channel& PoseBlender::channel(GameObject& t, const AnimatedProperty* p) {
    for (Channel& c : channels_)
        if (c.target_id == t.id() && c.property == p) return c;
    Channel c;
    c.target = &t;
    c.target_id = t.id();
    c.property = p;
    channels_.push_back(std::move(c));
    return channels_.back();
}

void PoseBlender::add(GameObject& root, const AnimationClip& clip, double time, float weight) {
    // Written as a negation so that NaN is turned away along with zero and negative weights.
    if (!(weight > 0)) return;
    if (root_.get() != &root) root_ = &root;
    for (const ClipCurve& curve : clip.curves) {
        GameObject* t = target(root, curve.path);
        if (!t) continue;
        Channel& ch = channel(*t, curve.property);
        switch (curve.property->kind) {
        case PropertyKind::number:
        case PropertyKind::rotation:
            ch.sum += static_cast<double>(curve.value_at(time)) * weight;
            ch.weight += weight;
            break;
        case PropertyKind::sprite:
            // Strictly greater, so on a tie the clip added first keeps its value; best starts at
            // -1, so the first sample is always taken.
            if (weight > ch.best) {
                ch.best = weight;
                ch.sprite = curve.key_at(time).sprite;
            }
            break;
        case PropertyKind::active:
            if (weight > ch.best) {
                ch.best = weight;
                ch.flag = curve.key_at(time).value;
            }
            break;
        }
    }
}

// Takes all animated axes of one object together, because the rotation is read and written as a
// whole. Axes without a curve keep their present angle.
void PoseBlender::apply_rotation(GameObject& o, const std::vector<Channel*>& angles) {
    Transform& tr = o.transform();
    // Reading the angles back from the quaternion can flip them (x past 90 comes back as 180 - x with y and z
    // turned round), so while nobody else has turned the object we go on from the angles we wrote.
    Vec3 euler;
    auto w = written_.find(o.id());
    if (w != written_.end() && same_rotation(w->second.rotation, tr.local_rotation)) euler = w->second.euler;
    else euler = euler_from_quat(tr.local_rotation);
    for (Channel* c : angles) {
        const int axis = c->property->axis;
        const Key key{o.id(), c->property};
        // try_emplace stores the angle only the first time, before this axis is overwritten, so
        // later frames still blend against the unanimated one.
        auto rest = rest_.try_emplace(key, euler[axis]).first->second;
        // An angle of 90 at weight 0.25 gives a sum of 22.5; with a rest of 10 the result is 22.5
        // + 0.75 * 10 = 30.
        euler[axis] = static_cast<float>(c->weight >= kFull ? c->sum / c->weight : c->sum + (1 - c->weight) * rest);
    }
    tr.local_rotation = quat_from_euler(euler);
    // Kept for the next frame's comparison, which shows whether something else has turned the
    // object since.
    written_[o.id()] = {tr.local_rotation, euler};
}

void PoseBlender::apply() {
    // Rest values are taken before anything is written, so a property shared by two clips sees the unanimated one.
    for (Channel& c : channels_) {
        GameObject* o = c.target.get();
        if (!o || c.property->kind != PropertyKind::number) continue;
        const Key key{c.target_id, c.property};
        if (rest_.count(key)) continue;
        // Without a value no entry is made, and the loop below warns and skips the property. The
        // read is tried again each frame, so the property is animated once it has a value.
        if (auto v = c.property->get(*o)) rest_.emplace(key, *v);
    }

    std::map<std::uint64_t, std::vector<Channel*>> angles;
    // These pointers into channels_ hold because nothing is added to it before the clear at the
    // end.
    std::vector<Channel*> flags;
    for (Channel& c : channels_) {
        GameObject* o = c.target.get();
        if (!o) continue;
        switch (c.property->kind) {
        case PropertyKind::number: {
            if (c.weight <= 0) break;
            auto rest = rest_.find({c.target_id, c.property});
            if (rest == rest_.end()) {
                warn_once(*o, "prop:" + o->path() + " " + c.property->name,
                          o->path() + " has nothing for " + c.property->name);
                break;
            }
            const double v = c.weight >= kFull ? c.sum / c.weight : c.sum + (1 - c.weight) * rest->second;
            c.property->set(*o, static_cast<float>(v));
            break;
        }
        case PropertyKind::rotation:
            if (c.weight > 0) angles[c.target_id].push_back(&c);
            break;
        case PropertyKind::sprite:
            if (auto* r = o->get<SpriteRenderer>()) {
                // A key whose sprite failed to load keeps what is shown (the loader has logged it).
                if (c.sprite) r->sprite = c.sprite;
            } else {
                warn_once(*o, "prop:" + o->path() + " sprite",
                          o->path() + " has no SpriteRenderer for the sprite curve");
            }
            break;
        case PropertyKind::active: flags.push_back(&c); break;
        }
    }
    for (auto& [id, list] : angles)
        if (GameObject* o = list.front()->target.get()) apply_rotation(*o, list);
    // Last: switching an object off may switch off the component doing the writing.
    for (Channel* c : flags)
        if (GameObject* o = c->target.get(); o && o->active_self() != (c->flag != 0)) o->set_active(c->flag != 0);
    channels_.clear();
}

}  // namespace platform
