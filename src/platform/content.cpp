// Object trees from content: scenes and templates share one JSON format.
//
//   { "name": "trigger", "active": true, "tag": "", "position": [x, y, z], "rotation": [ex, ey, ez],
//     "scale": [sx, sy, sz], "persistent": false,
//     "components": [ { "type": "SpriteRenderer", "enabled": true, "sprite": "weapons/mg6/trigger" } ],
//     "children": [ ... ] }
//
// A scene file is { "name": "main", "objects": [ ... ] }; a template file is one object (or { "object": {...} }).
// Object references in fields are paths inside the file: from the template's root ("." is the root itself), or
// from a scene's root objects; failing that, any loaded object with that path.

#include <algorithm>

#include <chrono>

#include "platform/registry.h"
#include "platform/res/resources.h"
#include "platform/world.h"

namespace platform {

namespace {

struct PendingFields {
    Component* component;
    const json* doc;
};

}  // namespace

class ObjectBuilder final : public FieldContext {
public:
    ObjectBuilder(World& w, std::string source) : world_(w), source_(std::move(source)) {}

    GameObject* template_root = nullptr;
    std::vector<GameObject*> scene_roots;
    std::vector<PendingFields> pending;
    std::size_t built = 0;

    GameObject* resolve_object(std::string_view path) override {
        if (template_root) {
            if (path.empty() || path == ".") return template_root;
            if (GameObject* o = template_root->child(path)) return o;
        }
        const std::size_t slash = path.find('/');
        const std::string_view first = path.substr(0, slash);
        const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        auto finish = [&](GameObject* o) { return rest.empty() ? o : o->child(rest); };
        for (GameObject* r : scene_roots)
            if (r->name() == first) return finish(r);
        // The first name anywhere in this file, as a loaded scene's lookup would find it.
        std::vector<GameObject*> roots = scene_roots;
        if (template_root) roots.push_back(template_root);
        for (GameObject* r : roots)
            if (GameObject* o = find_in(r, first)) return finish(o);
        return world_.find_path(path);
    }

    static GameObject* find_in(GameObject* o, std::string_view name) {
        if (o->name() == name) return o;
        for (std::size_t i = 0; i < o->child_count(); ++i)
            if (GameObject* f = find_in(o->child_at(i), name)) return f;
        return nullptr;
    }
    SpriteRef sprite(std::string_view p) override { return world_.resources().sprite(p); }
    AudioClipRef audio(std::string_view p) override { return world_.resources().audio(p); }
    TemplateRef prefab(std::string_view p) override { return world_.resources().prefab(p); }

    // Builds an object and its subtree, detached from any scene (nothing wakes yet). An entry that is not a
    // well-typed object is logged with its place in the file (where, such as "objects/2/children/0") and
    // skipped: nullptr.
    std::unique_ptr<GameObject> make(const json& doc, const std::string& where) {
        auto o = make_one(doc, where);
        if (!o) return nullptr;
        if (const json* list = array_member(doc, "children", where)) {
            for (std::size_t i = 0; i < list->size(); ++i) {
                auto ch = make((*list)[i], child_place(where, i));
                if (!ch) continue;
                ch->parent_ = o.get();
                o->children_.push_back(std::move(ch));
            }
        }
        return o;
    }

    // A scene's objects one at a time (a load on a time budget stops between any two): the same order, ids and
    // fields as make() gives each root in turn.
    struct Pending {
        const json* doc;
        GameObject* parent;  // null: a root of the scene
        std::string where;
    };
    std::vector<Pending> to_make;
    std::size_t fields_read = 0;

    void make_next(std::vector<std::unique_ptr<GameObject>>& roots) {
        const Pending next = std::move(to_make.back());
        to_make.pop_back();
        auto o = make_one(*next.doc, next.where);
        if (!o) return;
        GameObject* raw = o.get();
        if (next.parent) {
            o->parent_ = next.parent;
            next.parent->children_.push_back(std::move(o));
        } else {
            scene_roots.push_back(raw);
            roots.push_back(std::move(o));
        }
        if (const json* list = array_member(*next.doc, "children", next.where))
            for (std::size_t i = list->size(); i-- > 0;)
                to_make.push_back({&(*list)[i], raw, child_place(next.where, i)});
    }

    static std::string child_place(const std::string& where, std::size_t i) {
        return (where.empty() ? "" : where + "/") + "children/" + std::to_string(i);
    }

    // One object without its children; nullptr (logged) when the entry is not a well-typed object.
    std::unique_ptr<GameObject> make_one(const json& doc, const std::string& where) {
        if (std::string why = object_fault(doc); !why.empty()) {
            skip(where, why);
            return nullptr;
        }
        std::string name = doc.value("name", std::string("GameObject"));
        auto o = std::make_unique<GameObject>(world_, name);
        o->id_ = world_.next_id();
        ++built;
        o->active_ = doc.value("active", true);
        o->tag_ = doc.value("tag", std::string());
        o->persistent_ = doc.value("persistent", false);
        read_vec(doc, "position", o->transform_.local_position);
        Vec3 euler{0, 0, 0};
        if (read_vec(doc, "rotation", euler)) o->transform_.local_rotation = quat_from_euler(euler);
        read_vec(doc, "scale", o->transform_.local_scale);

        const std::string at = where.empty() ? "" : where + "/";
        if (const json* list = array_member(doc, "components", where)) {
            for (std::size_t i = 0; i < list->size(); ++i) {
                const json& cdoc = (*list)[i];
                if (std::string why = component_fault(cdoc); !why.empty()) {
                    skip(at + "components/" + std::to_string(i), why);
                    continue;
                }
                const std::string type = cdoc.value("type", std::string());
                const ClassInfo* info = registry().find(type);
                if (!info) {
                    world_.log().error(source_ + ": unknown component type '" + type + "' on " + name);
                    continue;
                }
                auto c = info->make();
                c->info_ = info;
                c->enabled_ = cdoc.value("enabled", true);
                c->object_ = o.get();
                c->id_ = world_.next_id();
                pending.push_back({c.get(), &cdoc});
                o->components_.push_back(std::move(c));
            }
        }
        return o;
    }

    void skip(const std::string& where, const std::string& why) {
        world_.log().error(source_ + ": " + (where.empty() ? "the root object" : where) + ": " + why +
                           "; entry skipped");
    }

    // Fields are read once the whole tree exists, so references inside it resolve.
    void read_fields() {
        while (fields_read < pending.size()) read_next_fields();
        pending.clear();
        fields_read = 0;
    }

    // The fields of the next component.
    void read_next_fields() {
        {
            auto& p = pending[fields_read++];
            for (auto& [key, value] : p.doc->items()) {
                if (key == "type" || key == "enabled") continue;
                const FieldInfo* f = p.component->info()->field(key);
                if (!f) {
                    world_.log().error(source_ + ": " + p.component->type_name() + " on " +
                                       p.component->object().path() + " has no field '" + key + "'");
                    continue;
                }
                try {
                    f->read(*p.component, value, *this);
                } catch (const std::exception& e) {
                    world_.log().error(source_ + ": " + p.component->type_name() + "." + key + " on " +
                                       p.component->object().path() + ": " + e.what());
                }
            }
        }
    }

    static void set_scene(GameObject* o, Scene* s) {
        std::vector<GameObject*> stack{o};
        while (!stack.empty()) {
            GameObject* x = stack.back();
            stack.pop_back();
            x->scene_ = s;
            for (std::size_t i = 0; i < x->child_count(); ++i) stack.push_back(x->child_at(i));
        }
    }

private:
    // Why doc cannot be built as an object; empty when it can.
    static std::string object_fault(const json& doc) {
        if (!doc.is_object()) return "an object entry must be a JSON object, not " + std::string(doc.type_name());
        for (const char* key : {"name", "tag"})
            if (auto it = doc.find(key); it != doc.end() && !it->is_string())
                return "'" + std::string(key) + "' must be a string";
        for (const char* key : {"active", "persistent"})
            if (auto it = doc.find(key); it != doc.end() && !it->is_boolean())
                return "'" + std::string(key) + "' must be true or false";
        return {};
    }
    static std::string component_fault(const json& doc) {
        if (!doc.is_object()) return "a component entry must be a JSON object, not " + std::string(doc.type_name());
        if (auto it = doc.find("type"); it == doc.end() || !it->is_string()) return "'type' must be a string";
        if (auto it = doc.find("enabled"); it != doc.end() && !it->is_boolean())
            return "'enabled' must be true or false";
        return {};
    }
    // The member as an array; one of another type is logged and left out.
    const json* array_member(const json& doc, const char* key, const std::string& where) {
        auto it = doc.find(key);
        if (it == doc.end()) return nullptr;
        if (it->is_array()) return &*it;
        world_.log().error(source_ + ": " + (where.empty() ? "the root object" : where) + ": '" + key +
                           "' must be a list; left out");
        return nullptr;
    }

    bool read_vec(const json& doc, const char* key, Vec3& out) {
        auto it = doc.find(key);
        if (it == doc.end()) return false;
        try {
            FieldCodec<Vec3>::read(*it, out, *this);
            return true;
        } catch (const std::exception& e) {
            world_.log().error(source_ + ": " + key + ": " + e.what());
            return false;
        }
    }

    World& world_;
    std::string source_;
};

void set_scene(GameObject* o, Scene* s) { ObjectBuilder::set_scene(o, s); }

GameObject* World::build(const json& doc, GameObject* parent, const std::string& source) {
    if (!doc.is_object()) {
        log_.error(source + ": an object description must be a JSON object");
        return nullptr;
    }
    ObjectBuilder ctx(*this, source);
    auto root = ctx.make(doc, "");
    if (!root) return nullptr;
    GameObject* raw = root.get();
    ctx.template_root = raw;
    ctx.read_fields();

    const bool active = raw->active_;
    Scene* scene = parent ? parent->scene_ : (active_scene_ ? active_scene_ : &create_scene("scene"));
    raw->parent_ = parent;
    set_scene(raw, scene);
    if (parent) parent->children_.push_back(std::move(root));
    else scene->roots_.push_back(std::move(root));
    // Awake and on_enable for the whole tree, parents first, before any start.
    if (active && raw->active_in_hierarchy()) raw->on_hierarchy_activated();
    return raw;
}

GameObject* World::instantiate(const TemplateRef& t, GameObject* parent) {
    if (!t) {
        log_.error("instantiate: no template");
        return nullptr;
    }
    json doc = t->root;
    if (!doc.is_object()) {
        log_.error(t->path + ": a template must be a JSON object");
        return nullptr;
    }
    auto named = doc.find("name");
    std::string base = named != doc.end() && named->is_string() ? named->get<std::string>() : std::string();
    if (base.empty()) {
        base = t->path;
        if (auto slash = base.rfind('/'); slash != std::string::npos) base = base.substr(slash + 1);
    }
    doc["name"] = base + "(Clone)";
    return build(doc, parent, t->path);
}

GameObject* World::instantiate(std::string_view template_path, GameObject* parent) {
    return instantiate(resources_->prefab(template_path), parent);
}

// ---------------------------------------------------------------- scene loading

std::shared_ptr<SceneLoad> World::load_scene_async(const std::string& name) {
    auto op = std::make_shared<SceneLoad>();
    op->name_ = name;
    loads_.push_back(op);
    return op;
}

bool World::load_scene(const std::string& name) {
    auto op = load_scene_async(name);
    while (op->stage_ < 3 && op->error().empty()) build_step(*op);
    if (!op->error().empty()) {
        std::erase(loads_, op);
        return false;
    }
    activate_loaded(*op);
    std::erase(loads_, op);
    return true;
}

void World::advance_scene_loads() {
    if (loads_.empty() || (load_gate_ && !load_gate_())) return;
    for (std::size_t i = 0; i < loads_.size(); ++i) {
        auto op = loads_[i];
        if (op->done_) continue;
        if (op->stage_ < 3) build_step(*op);
        else if (op->allow_activation) activate_loaded(*op);
    }
    std::erase_if(loads_, [](auto& op) { return op->done_; });
}

// One slice of a load: read the file, then build objects in batches, then resolve fields. Activation waits.
// With a frame budget (windowed runs) a slice ends once the budget is spent, checked after every object and every
// component's fields, and after each sound decoded; the scene file and the sounds and templates its components
// name are read on worker threads meanwhile. Without one (headless runs) slices are fixed and repeatable.
bool World::build_step(SceneLoad& op) {
    constexpr std::size_t kObjectsPerFrame = 256;
    using clock = std::chrono::steady_clock;
    const auto began = clock::now();
    const double budget = config_.build_budget_ms;
    auto spent = [&] {
        return budget > 0 && std::chrono::duration<double, std::milli>(clock::now() - began).count() >= budget;
    };
    switch (op.stage_) {
    case 0: {
        // A window's frames go on while the scene file is parsed on a worker thread.
        if (budget > 0 && !resources_->prefetch_doc("scenes/" + op.name_)) return true;
        op.doc_ = resources_->json_doc("scenes/" + op.name_);
        if (!op.doc_ || !op.doc_->is_object()) {
            op.error_ = "scene " + op.name_ + " could not be loaded";
            log_.error(op.error_);
            op.done_ = true;
            return false;
        }
        op.scene_ = std::make_unique<Scene>(op.name_);
        op.stage_ = 1;
        op.progress_ = 0.05f;
        return true;
    }
    case 1: {
        static const json none = json::array();
        auto listed = op.doc_->find("objects");
        const json& objects = listed != op.doc_->end() && listed->is_array() ? *listed : none;
        if (listed != op.doc_->end() && !listed->is_array() && op.next_root_ == 0 && !op.context_)
            log_.error("scenes/" + op.name_ + ": 'objects' must be a list; the scene is empty");
        // One context for the whole load: fields wait in it until every root exists.
        if (!op.context_) op.context_ = std::make_shared<ObjectBuilder>(*this, "scenes/" + op.name_);
        auto& c = *std::static_pointer_cast<ObjectBuilder>(op.context_);
        c.built = 0;
        if (budget > 0) {
            // At least one object a slice, however small the budget.
            while (!c.to_make.empty() || op.next_root_ < objects.size()) {
                if (c.to_make.empty()) {
                    const std::size_t i = op.next_root_++;
                    c.to_make.push_back({&objects[i], nullptr, "objects/" + std::to_string(i)});
                }
                c.make_next(op.scene_->roots_);
                if (spent()) break;
            }
        } else {
            while (op.next_root_ < objects.size() && c.built < kObjectsPerFrame) {
                const std::size_t i = op.next_root_++;
                auto root = c.make(objects[i], "objects/" + std::to_string(i));
                if (!root) continue;
                c.scene_roots.push_back(root.get());
                op.scene_->roots_.push_back(std::move(root));
            }
        }
        op.progress_ = 0.05f + 0.8f * static_cast<float>(op.next_root_) /
                                   static_cast<float>(std::max<std::size_t>(1, objects.size()));
        if (op.next_root_ >= objects.size() && c.to_make.empty()) {
            for (auto& r : op.scene_->roots_) set_scene(r.get(), op.scene_.get());
            op.stage_ = 2;
        }
        return true;
    }
    case 2: {
        auto& c = *std::static_pointer_cast<ObjectBuilder>(op.context_);
        if (budget > 0) {
            const std::size_t sounds = resources_->sounds_decoded();
            while (c.fields_read < c.pending.size()) {
                // The sounds and templates a component names are read off the frame; it waits for them.
                if (!resources_->prefetch(*c.pending[c.fields_read].doc)) break;
                c.read_next_fields();
                if (resources_->sounds_decoded() != sounds || spent()) break;  // one sound a frame at most
            }
            if (c.fields_read < c.pending.size()) return true;
        }
        c.read_fields();
        op.progress_ = 0.9f;
        op.stage_ = 3;
        return true;
    }
    default: return true;
    }
}

void World::activate_loaded(SceneLoad& op) {
    // The scenes loaded before go; objects kept across loads stay.
    for (auto it = scenes_.begin(); it != scenes_.end();) {
        if (it->get() == persistent_scene_) {
            ++it;
            continue;
        }
        for (auto& r : (*it)->roots_)
            if (r->active_in_hierarchy()) r->on_hierarchy_deactivated();
        for (auto& r : (*it)->roots_) destroy(r.get());
        unloading_.push_back(std::move(*it));
        it = scenes_.erase(it);
    }
    Scene* s = op.scene_.get();
    scenes_.push_back(std::move(op.scene_));
    active_scene_ = s;
    std::vector<GameObject*> fresh;
    for (auto& r : s->roots_) fresh.push_back(r.get());
    for (GameObject* r : fresh)
        if (r->persistent_) dont_destroy_on_load(r);
    for (GameObject* r : fresh)
        if (r->active_in_hierarchy()) r->on_hierarchy_activated();
    op.context_.reset();
    op.doc_.reset();
    op.progress_ = 1;
    op.done_ = true;
}

}  // namespace platform
