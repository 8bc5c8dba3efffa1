#include "platform/world.h"

#include <algorithm>

#include "platform/audio/headless_device.h"
#include "platform/files/data_folder.h"
#include "platform/input/collider.h"
#include "platform/net/web_loader.h"
#include "platform/registry.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/res/resources.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui_events.h"

namespace platform {

namespace {
constexpr double kTimeEpsilon = 1e-9;
}

// ---------------------------------------------------------------- construction

World::World(WorldConfig config)
    : config_(std::move(config)), screen_w_(config_.screen_width), screen_h_(config_.screen_height) {
    registry().reset_static_fields();
    resources_ = std::make_unique<Resources>(log_, config_.content_dir, config_.asset_dir);
    store_ = std::make_unique<SettingsStore>(log_);
    if (!config_.data_dir.empty()) {
        data_ = std::make_unique<DataFolder>(config_.data_dir);
        store_->open(config_.data_dir / "settings.db");
    }
    web_ = std::make_unique<WebLoader>(log_);
    host_ = std::make_unique<EditorHost>();
    audio_ = std::make_unique<HeadlessAudio>();
    persistent_scene_ = &create_scene("DontDestroyOnLoad");
}

World::~World() {
    // Tear down in an orderly way so on_destroy sees a whole world; an abandoned world runs no game code.
    if (!abandoned_) {
        for (auto& s : scenes_)
            for (auto& r : s->roots_) destroy(r.get());
        flush_destroyed();
    }
    for (auto& slot : sequences_)
        if (slot.handle) slot.handle.destroy();
    sequences_.clear();
}

void World::set_host(std::unique_ptr<Host> h) { host_ = h ? std::move(h) : std::make_unique<EditorHost>(); }
void World::set_audio(std::unique_ptr<AudioDevice> a) { audio_ = a ? std::move(a) : std::make_unique<HeadlessAudio>(); }

bool World::open_url(const std::string& url) {
    std::string why;
    if (!web_address_ok(url, &why)) {
        log_.warning("refused to open '" + url + "': " + why);
        return false;
    }
    opened_.push_back(url);
    if (url_opener) url_opener(url);
    return true;
}

void World::set_clipboard(const std::string& text) {
    clipboard_ = text;
    if (clipboard_writer) clipboard_writer(text);
}

bool World::rumble(double seconds) {
    ++rumbles_;
    return rumbler && rumbler(seconds);
}

void World::set_time_scale(double s) { time_.time_scale = std::max(0.0, s); }

void World::set_screen(int w, int h) {
    screen_w_ = std::max(1, w);
    screen_h_ = std::max(1, h);
}

// ---------------------------------------------------------------- the frame

void World::step(double real_dt) {
    real_dt = std::max(0.0, real_dt);
    in_frame_ = true;
    time_.unscaled_delta = real_dt;
    time_.delta = real_dt * time_.time_scale;

    deliver_callbacks();          // 1
    dispatch_pointer();           // 2
    run_starts();                 // 3
    run_updates();                // 4
    web_->poll();                 // 5: finished downloads and scene loads resume their sequences
    advance_scene_loads();
    run_sequences(false);
    run_invokes();
    run_starts();                 // objects made by sequences start before they are drawn
    run_late_updates();           // 6
    advance_animation();          // 7
    render();                     // 8
    run_sequences(true);          // 9
    flush_destroyed();            // 10
    compact();

    time_.time += time_.delta;    // 11
    time_.unscaled_time += real_dt;
    time_.realtime += real_dt;
    ++time_.frame;
    in_frame_ = false;
}

void World::post_callback(std::string object, std::string method, Arg arg) {
    std::lock_guard lock(callbacks_mutex_);
    callbacks_.push_back({std::move(object), std::move(method), std::move(arg)});
}

void World::post_callback(GameObject* target, std::string method, Arg arg) {
    std::lock_guard lock(callbacks_mutex_);
    callbacks_.push_back({target ? target->name() : std::string(), std::move(method), std::move(arg), target, true});
}

void World::deliver_callbacks() {
    std::deque<Callback> batch;
    {
        std::lock_guard lock(callbacks_mutex_);
        if (callbacks_.empty()) return;
        batch.swap(callbacks_);
    }
    for (auto& cb : batch) {
        GameObject* o = cb.by_ref ? cb.target.get() : find(cb.object);
        if (!o) {
            log_.warning("host callback " + cb.method + ": no active object named " + cb.object);
            continue;
        }
        o->send(cb.method, cb.arg);
    }
}

void World::dispatch_pointer() {
    input_.begin_frame();
    // The host sees this frame's input first: a screen of its own above the game takes the back key.
    guarded("host poll", [&] { host_->poll(); });
    const bool over_ui = ui_dispatch_pointer(*this);

    GameObject* under = nullptr;
    if (Camera* cam = main_camera(); cam && !over_ui) {
        // The nearest collider to the camera wins; on equal depth the one drawn on top.
        float best_z = 0;
        int best_order = 0;
        for (Component* c : live_) {
            auto* col = dynamic_cast<BoxCollider*>(c);
            if (!col || !col->enable_called_ || col->destroyed_) continue;
            if (!col->hit(*cam, input_.pointer_position())) continue;
            const float z = col->object().position().z;
            auto* sr = col->object().get<SpriteRenderer>();
            const int order = sr ? sr->sortingOrder : 0;
            if (!under || z < best_z - 1e-6f || (std::abs(z - best_z) <= 1e-6f && order >= best_order)) {
                under = &col->object();
                best_z = z;
                best_order = order;
            }
        }
    }

    const bool pressed = input_.pointer_pressed();
    const bool released = input_.pointer_released();
    const bool held = input_.pointer_held();

    if (over_object_.get() != under) {
        if (GameObject* old = over_object_.get()) old->send("OnMouseExit", {}, false);
        over_object_ = under;
        if (under) under->send("OnMouseEnter", {}, false);
    }
    if (pressed && under) {
        pressed_object_ = under;
        under->send("OnMouseDown", {}, false);
    }
    if (GameObject* o = over_object_.get(); o && (held || !input_.touch_count())) o->send("OnMouseOver", {}, false);
    if (GameObject* p = pressed_object_.get(); p && held && !pressed) p->send("OnMouseDrag", {}, false);
    if (released) {
        if (GameObject* p = pressed_object_.get()) {
            p->send("OnMouseUp", {}, false);
            if (p == under) p->send("OnMouseUpAsButton", {}, false);
        }
        pressed_object_ = nullptr;
    }
}

void World::queue_start(Component* c) {
    if (c->start_pending_ || c->started_) return;
    c->start_pending_ = true;
    pending_starts_.push_back(c);
}

void World::component_awoken(Component* c) { live_.push_back(c); }

void World::run_starts() {
    // Starts may create objects whose starts also run now.
    while (!pending_starts_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pending_starts_);
        for (Component* c : batch) {
            if (!c) continue;
            c->start_pending_ = false;
            if (c->destroyed_ || c->started_ || !c->enable_called_) continue;
            c->started_ = true;
            guarded("start", [&] { c->start(); });
        }
    }
}

void World::run_updates() {
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (c && c->enable_called_ && c->started_ && !c->destroyed_) guarded("update", [&] { c->update(); });
    }
}

void World::run_late_updates() {
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (c && c->enable_called_ && c->started_ && !c->destroyed_) guarded("late_update", [&] { c->late_update(); });
    }
}

void World::advance_animation() {
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (c && c->enable_called_ && !c->destroyed_)
            guarded("advance", [&] { c->advance(time_.delta, time_.unscaled_delta); });
    }
    if (audio_) audio_->advance(time_.unscaled_delta);
}

void World::render() {
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (c && c->enable_called_ && !c->destroyed_) guarded("on_pre_render", [&] { c->on_pre_render(); });
    }
    if (renderer_) guarded("render", [&] { renderer_->render(*this); });
}

Camera* World::main_camera() const {
    Camera* best = nullptr;
    for (Component* c : live_) {
        auto* cam = dynamic_cast<Camera*>(c);
        if (!cam || !cam->enable_called_ || cam->destroyed_) continue;
        if (!best || cam->object().tag() == "MainCamera") {
            if (!best || best->object().tag() != "MainCamera") best = cam;
        }
    }
    return best;
}

// ---------------------------------------------------------------- sequences

void WaitAwaiter::await_suspend(Sequence::Handle h) {
    auto& p = h.promise();
    WaitState w;
    w.kind = kind;
    w.frame = p.world->first_resumable_frame();
    if (kind == WaitState::Kind::game_time) w.until = p.world->time().time + amount;
    if (kind == WaitState::Kind::real_time) w.until = p.world->time().realtime + amount;
    w.pred = std::move(pred);
    p.wait = std::move(w);
}

bool Sequence::ChildAwaiter::await_suspend(Handle parent) {
    World* w = parent.promise().world;
    SequenceHandle h = w->start_sequence(parent.promise().owner, Sequence(child));
    child = {};
    if (!h || !w->sequence_running(h.id)) return false;  // finished at once: carry on without waiting
    WaitState ws;
    ws.kind = WaitState::Kind::sequence;
    ws.sequence = h.id;
    ws.frame = w->first_resumable_frame();
    parent.promise().wait = std::move(ws);
    return true;
}

SequenceHandle World::start_sequence(Component* owner, Sequence s) {
    auto h = s.release();
    if (!h) return {};
    if (!owner || owner->destroyed_ || !owner->object().active_in_hierarchy()) {
        log_.error("Coroutine couldn't be started because the the game object '" +
                   (owner ? owner->object().name() : std::string("?")) + "' is inactive!");
        h.destroy();
        return {};
    }
    const std::uint64_t id = next_id();
    h.promise().owner = owner;
    h.promise().world = this;
    h.promise().id = id;
    sequences_.push_back({h, owner, id});
    resume(sequences_.back());
    return {id};
}

void World::resume(SequenceSlot& start_slot) {
    const std::uint64_t id = start_slot.id;
    auto h = start_slot.handle;
    start_slot.running = true;
    h.resume();  // may start, stop or reallocate other sequences
    auto it = std::find_if(sequences_.begin(), sequences_.end(), [&](auto& s) { return s.id == id; });
    if (it == sequences_.end()) return;
    it->running = false;
    if (auto err = h.promise().error) {
        h.promise().error = nullptr;
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& e) {
            log_.error(std::string("sequence: ") + e.what());
        } catch (...) {
            log_.error("sequence: unknown exception");
        }
    }
    if (h.done() || it->dead) {
        h.destroy();
        it->handle = {};
        it->dead = true;
    }
}

bool World::wait_ready(const WaitState& w) const {
    using K = WaitState::Kind;
    if (w.kind != K::end_of_frame && time_.frame < w.frame) return false;
    switch (w.kind) {
    case K::none: return true;
    case K::game_time: return time_.time + kTimeEpsilon >= w.until;
    case K::real_time: return time_.realtime + kTimeEpsilon >= w.until;
    case K::next_frame: return true;
    case K::end_of_frame: return true;
    case K::until: return !w.pred || w.pred();
    case K::sequence: return !sequence_running(w.sequence);
    }
    return true;
}

void World::run_sequences(bool end_of_frame) {
    const std::size_t n = sequences_.size();
    for (std::size_t i = 0; i < n && i < sequences_.size(); ++i) {
        SequenceSlot& s = sequences_[i];
        if (s.dead || s.running || !s.handle) continue;
        const WaitState& w = s.handle.promise().wait;
        if ((w.kind == WaitState::Kind::end_of_frame) != end_of_frame) continue;
        bool ready = false;
        guarded("wait condition", [&] { ready = wait_ready(w); });
        if (!ready) continue;
        sequences_[i].handle.promise().wait = {};
        resume(sequences_[i]);
    }
}

void World::stop_sequence(SequenceHandle h) {
    for (auto& s : sequences_)
        if (s.id == h.id && !s.dead) {
            s.dead = true;
            if (!s.running && s.handle) {
                s.handle.destroy();
                s.handle = {};
            }
        }
}

void World::stop_sequences_of(Component* owner) {
    for (std::size_t i = 0; i < sequences_.size(); ++i) {
        auto& s = sequences_[i];
        if (s.owner != owner || s.dead) continue;
        s.dead = true;
        if (!s.running && s.handle) {
            auto h = s.handle;
            s.handle = {};
            h.destroy();
        }
    }
}

bool World::sequence_running(std::uint64_t id) const {
    for (auto& s : sequences_)
        if (s.id == id) return !s.dead;
    return false;
}

std::size_t World::sequence_count() const {
    return static_cast<std::size_t>(std::count_if(sequences_.begin(), sequences_.end(), [](auto& s) { return !s.dead; }));
}

void World::add_invoke(Component* owner, std::function<void()> fn, double delay, double rate) {
    invokes_.push_back({owner, std::move(fn), time_.time + std::max(0.0, delay), rate});
}

void World::cancel_invokes_of(Component* owner) {
    for (auto& i : invokes_)
        if (i.owner == owner) i.dead = true;
}

bool World::has_invokes(const Component* owner) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](auto& i) { return i.owner == owner && !i.dead; });
}

void World::run_invokes() {
    const std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (invokes_[i].dead || time_.time + kTimeEpsilon < invokes_[i].due) continue;
        auto fn = invokes_[i].fn;  // the call may add invokes and move the list
        if (invokes_[i].rate > 0) invokes_[i].due += invokes_[i].rate;
        else invokes_[i].dead = true;
        guarded("invoke", fn);
    }
    for (auto& t : timed_destroy_)
        if (t.object && time_.time + kTimeEpsilon >= t.due) {
            destroy(t.object.get());
            t.object = nullptr;
        }
    std::erase_if(timed_destroy_, [](auto& t) { return !t.object; });
}

void World::compact() {
    std::erase_if(sequences_, [](auto& s) { return s.dead && !s.running; });
    std::erase_if(invokes_, [](auto& i) { return i.dead; });
    if (live_dirty_) {
        std::erase(live_, nullptr);
        live_dirty_ = false;
    }
}

// ---------------------------------------------------------------- objects

Scene& World::create_scene(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(name));
    if (!active_scene_ && name != "DontDestroyOnLoad") active_scene_ = scenes_.back().get();
    return *scenes_.back();
}

GameObject* Scene::root(std::string_view name) const {
    for (auto& r : roots_)
        if (r->name() == name) return r.get();
    return nullptr;
}

namespace {
GameObject* find_active(GameObject* o, std::string_view name) {
    if (!o->active_self()) return nullptr;
    if (o->name() == name && !o->destroyed()) return o;
    for (std::size_t i = 0; i < o->child_count(); ++i)
        if (GameObject* f = find_active(o->child_at(i), name)) return f;
    return nullptr;
}
GameObject* find_any(GameObject* o, std::string_view name) {
    if (o->name() == name && !o->destroyed()) return o;
    for (std::size_t i = 0; i < o->child_count(); ++i)
        if (GameObject* f = find_any(o->child_at(i), name)) return f;
    return nullptr;
}
}  // namespace

GameObject* World::find(std::string_view name) const {
    for (auto& s : scenes_)
        for (auto& r : s->roots_)
            if (GameObject* f = find_active(r.get(), name)) return f;
    return nullptr;
}

GameObject* World::find_path(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    GameObject* o = find(first);
    if (!o)
        for (auto& s : scenes_)
            for (auto& r : s->roots_)
                if (!o) o = find_any(r.get(), first);
    if (!o || slash == std::string_view::npos) return o;
    return o->child(path.substr(slash + 1));
}

void World::each_object(const std::function<void(GameObject&)>& fn, bool include_inactive) const {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (!include_inactive && !o.active_self()) return;
        fn(o);
        for (std::size_t i = 0; i < o.child_count(); ++i) walk(*o.child_at(i));
    };
    for (auto& s : scenes_)
        for (std::size_t i = 0; i < s->roots_.size(); ++i) walk(*s->roots_[i]);
}

GameObject* World::create_object(const std::string& name, GameObject* parent) {
    auto o = std::make_unique<GameObject>(*this, name);
    o->id_ = next_id();
    GameObject* raw = o.get();
    if (parent) {
        raw->parent_ = parent;
        raw->scene_ = parent->scene_;
        parent->children_.push_back(std::move(o));
    } else {
        Scene* s = active_scene_ ? active_scene_ : &create_scene("scene");
        raw->scene_ = s;
        s->roots_.push_back(std::move(o));
    }
    return raw;
}

void World::dont_destroy_on_load(GameObject* o) {
    if (!o) return;
    while (o->parent_) o = o->parent_;
    if (o->scene_ == persistent_scene_) return;
    auto& list = o->scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == o; });
    if (it == list.end()) return;
    auto owned = std::move(*it);
    list.erase(it);
    std::vector<GameObject*> stack{o};
    while (!stack.empty()) {
        GameObject* x = stack.back();
        stack.pop_back();
        x->scene_ = persistent_scene_;
        for (auto& c : x->children_) stack.push_back(c.get());
    }
    persistent_scene_->roots_.push_back(std::move(owned));
}

void World::destroy(GameObject* o, double delay) {
    if (!o || o->destroyed_) return;
    if (delay > 0) {
        timed_destroy_.push_back({o, time_.time + delay});
        return;
    }
    o->destroyed_ = true;
    to_destroy_.push_back(o);
}

void World::destroy(Component* c) {
    if (!c || c->destroyed_) return;
    c->destroyed_ = true;
    if (c->enable_called_) {
        c->enable_called_ = false;
        guarded("on_disable", [&] { c->on_disable(); });
    }
    stop_sequences_of(c);
    cancel_invokes_of(c);
    components_to_destroy_.push_back(c);
}

void World::flush_destroyed() {
    // Destruction may destroy more; keep going until nothing is left.
    while (!to_destroy_.empty() || !components_to_destroy_.empty()) {
        std::vector<Component*> comps;
        comps.swap(components_to_destroy_);
        for (Component* c : comps) {
            GameObject& o = c->object();
            if (c->awoken_) guarded("on_destroy", [&] { c->on_destroy(); });
            forget(c);
            auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == c; });
            if (it != o.components_.end()) o.components_.erase(it);
        }
        std::vector<GameObject*> objs;
        objs.swap(to_destroy_);
        // A destroyed parent takes its children with it. Pick the roots before freeing anything:
        // a queued child may sit behind its queued parent in the list.
        std::vector<GameObject*> roots;
        for (GameObject* o : objs) {
            bool under_destroyed = false;
            for (GameObject* p = o->parent_; p && !under_destroyed; p = p->parent_) under_destroyed = p->destroyed_;
            if (!under_destroyed) roots.push_back(o);
        }
        for (GameObject* o : roots) destroy_now(o);
    }
    std::erase_if(unloading_, [](auto& s) { return s->roots_.empty(); });
}

void World::forget(Component* c) {
    c->destroyed_ = true;
    stop_sequences_of(c);
    cancel_invokes_of(c);
    auto it = std::find(live_.begin(), live_.end(), c);
    if (it != live_.end()) {
        *it = nullptr;
        live_dirty_ = true;
    }
    std::replace(pending_starts_.begin(), pending_starts_.end(), c, static_cast<Component*>(nullptr));
    c->end_life();
}

void World::destroy_now(GameObject* o) {
    if (o->active_in_hierarchy()) o->on_hierarchy_deactivated();
    std::vector<GameObject*> all;
    std::vector<GameObject*> stack{o};
    while (!stack.empty()) {
        GameObject* x = stack.back();
        stack.pop_back();
        all.push_back(x);
        x->destroyed_ = true;
        for (auto& ch : x->children_) stack.push_back(ch.get());
    }
    for (GameObject* x : all)
        for (auto& c : x->components_)
            if (c->awoken_ && !c->end_called_) {
                c->end_called_ = true;
                guarded("on_destroy", [&] { c->on_destroy(); });
            }
    for (GameObject* x : all) {
        for (auto& c : x->components_) forget(c.get());
        x->end_life();
    }
    // An on_destroy above may have queued one of these; they are freed here, so drop them from the queue.
    std::erase_if(to_destroy_, [&](GameObject* q) { return std::find(all.begin(), all.end(), q) != all.end(); });
    if (over_object_.get() == nullptr) over_object_ = nullptr;
    std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    if (o->parent_) list = &o->parent_->children_;
    else if (o->scene_) list = &o->scene_->roots_;
    if (list) {
        auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == o; });
        if (it != list->end()) {
            auto doomed = std::move(*it);
            list->erase(it);
        }
    }
}


}  // namespace platform
