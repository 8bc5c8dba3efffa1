#include "platform/world.h"

#include "platform/input/key_names.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/audio/headless_device.h"
#include "platform/camera/camera_service.h"
#include "platform/files/data_folder.h"
#include "platform/input/collider.h"
#include "platform/net/web_loader.h"
#include "platform/registry.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/res/resources.h"
#include "platform/store/settings_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_events.h"

namespace platform {

namespace {
// Game time is a sum of frame deltas and can fall a hair short of a due time: ten steps of 0.1 add
// up to just under 1.0 and should still reach it.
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
        const auto own = [&](const std::filesystem::path& dir) {
            return dir.empty() || dir == config_.data_dir ? nullptr : std::make_unique<DataFolder>(dir);
        };
        config_folder_ = own(config_.config_dir);
        cache_folder_ = own(config_.cache_dir);
        state_folder_ = own(config_.state_dir);
    }
    web_ = std::make_unique<WebLoader>(log_);
    host_ = std::make_unique<EditorHost>();
    audio_ = std::make_unique<HeadlessAudio>();
    persistent_scene_ = &create_scene("DontDestroyOnLoad");
}

World::~World() {
    // Tear down in an orderly way so on_destroy sees a whole world; an abandoned world runs no game code.
    if (!abandoned_) {
        // destroy() only marks and queues here, so the root lists do not change under these loops;
        // the flush below runs on_destroy and frees.
        for (auto& s : scenes_)
            for (auto& r : s->roots_) destroy(r.get());
        flush_destroyed();
    }
    scheduler_.clear();
}

std::size_t World::next_service_slot() {
    static std::atomic<std::size_t> slots{0};
    return slots++;
}

// Null brings back the default, so host_ is never left empty; set_audio() does the same for
// audio_.
void World::set_host(std::unique_ptr<Host> h) { host_ = h ? std::move(h) : std::make_unique<EditorHost>(); }
void World::set_audio(std::unique_ptr<AudioDevice> a) { audio_ = a ? std::move(a) : std::make_unique<HeadlessAudio>(); }

bool World::open_url(const std::string& url) {
    std::string why;
    if (!web_address_ok(url, &why)) {
        log_.warning("refused to open '" + url + "': " + why);
        return false;
    }
    // Recorded with or without an opener, so true means the address was accepted, not that
    // something showed it.
    opened_.push_back(url);
    if (url_opener) url_opener(url);
    return true;
}

void World::set_clipboard(const std::string& text) {
    clipboard_ = text;
    if (clipboard_writer) clipboard_writer(text);
}

std::string World::key_label(const std::string& name) const {
    if (key_labeler)
        if (std::string l = key_labeler(name); !l.empty()) return l;
    return default_key_label(name);
}

// The count goes up even with no rumbler set; the result tells whether the rumbler reported
// success.
bool World::rumble(double seconds) {
    ++rumbles_;
    return rumbler && rumbler(seconds);
}

// Negative scales become 0, so game time can stand still but never run backwards.
void World::set_time_scale(double s) { time_.time_scale = std::max(0.0, s); }

void World::set_screen(int w, int h) {
    screen_w_ = std::max(1, w);
    screen_h_ = std::max(1, h);
}

// ---------------------------------------------------------------- the frame

void World::step(double real_dt, bool draw) {
    real_dt = std::max(0.0, real_dt);
    in_frame_ = true;
    time_.unscaled_delta = real_dt;
    time_.delta = real_dt * time_.time_scale;

    // Camera frames arrive between frames only: nothing in a frame sees a feed change under it.
    if (auto* cameras = service_if_made<CameraService>()) cameras->between_frames();
    deliver_callbacks();  // 1
    dispatch_pointer();   // 2
    run_starts();         // 3
    run_updates();        // 4
    web_->poll();         // 5: finished downloads and scene loads resume their sequences
    advance_scene_loads();
    scheduler_.run_sequences(false);
    scheduler_.run_invokes();
    run_timed_destroys();
    run_starts();                    // objects made by sequences start before they are drawn
    run_late_updates();              // 6
    advance_animation();             // 7
    render(draw);                    // 8
    scheduler_.run_sequences(true);  // 9
    flush_destroyed();               // 10
    compact();

    time_.time += time_.delta;  // 11
    time_.unscaled_time += real_dt;
    time_.realtime += real_dt;
    ++time_.frame;
    in_frame_ = false;
}

// Only queues, under the lock, so another thread may post; the call itself is made by
// deliver_callbacks() in a later step().
void World::post_callback(std::string object, std::string method, Arg arg) {
    std::lock_guard lock(callbacks_mutex_);
    callbacks_.push_back({std::move(object), std::move(method), std::move(arg)});
}

void World::post_callback(GameObject* target, std::string method, Arg arg) {
    std::lock_guard lock(callbacks_mutex_);
    // The name is kept only for the warning text. by_ref makes delivery use the reference alone,
    // so if the target is gone, another object of the same name does not get the call.
    callbacks_.push_back({target ? target->name() : std::string(), std::move(method), std::move(arg), target, true});
}

std::vector<std::pair<std::string, std::string>> World::pending_callbacks() const {
    std::lock_guard lock(callbacks_mutex_);
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& cb : callbacks_) out.emplace_back(cb.object, cb.method);
    return out;
}

void World::deliver_callbacks() {
    std::unique_lock lock(callbacks_mutex_);
    if (callbacks_.empty()) return;  // before the batch is made: an empty deque still allocates
    std::deque<Callback> batch;
    batch.swap(callbacks_);
    lock.unlock();
    for (auto& cb : batch) {
        GameObject* o = cb.by_ref ? cb.target.get() : find(cb.object);
        if (!o) {
            log_.warning("host callback " + cb.method + ": no active object named " + cb.object);
            continue;
        }
        o->send(cb.method, cb.arg);
    }
}

GameObject* World::collider_under(Vec2 screen) {
    Camera* cam = main_camera();
    if (!cam) return nullptr;
    GameObject* under = nullptr;
    // The nearest collider to the camera wins; on equal depth the one drawn on top.
    float best_z = 0;
    int best_order = 0;
    const Mat4 to_screen = cam->world_to_screen_matrix();
    // Nothing below writes a transform: the gun's parts share their parents' matrices, checked once.
    still_pass_ = ++still_passes_;
    struct EndStill {
        std::uint64_t& pass;
        ~EndStill() { pass = 0; }
    } end_still{still_pass_};
    for (BoxCollider* col : colliders_) {
        if (!col->enable_called_ || col->destroyed_) continue;
        if (!col->hit(to_screen, screen)) continue;
        const float z = col->object().position().z;
        auto* sr = col->object().get<SpriteRenderer>();
        const int order = sr ? sr->sortingOrder : 0;
        if (!under || z < best_z - 1e-6f || (std::abs(z - best_z) <= 1e-6f && order >= best_order)) {
            under = &col->object();
            best_z = z;
            best_order = order;
        }
    }
    return under;
}

// A finger beyond the first reaches the part it lands on as the first does: press, drag, release, a tap as a
// button, each delivered with the pointer reading as that finger. One that lands on the interface (a tool
// button) is the interface's, which reads the extra touches itself.
void World::dispatch_extra_fingers() {
    for (const Touch& t : input_.touches()) {
        if (t.id == 0) continue;
        const bool ended = t.phase == TouchPhase::ended || t.phase == TouchPhase::cancelled;
        if (t.phase == TouchPhase::began) {
            GameObject* o = ui_raycast(*this, t.position) ? nullptr : collider_under(t.position);
            finger_objects_[t.id] = o;
            if (o) {
                Input::AsPrimary as(input_, t);
                o->send("OnMouseEnter", {}, false);
                o->send("OnMouseDown", {}, false);
                o->send("OnMouseOver", {}, false);
            }
            continue;
        }
        auto it = finger_objects_.find(t.id);
        if (it == finger_objects_.end()) continue;
        if (GameObject* o = it->second.get()) {
            Input::AsPrimary as(input_, t);
            const bool over = collider_under(t.position) == o;
            if (!ended) {
                if (over) o->send("OnMouseOver", {}, false);
                o->send("OnMouseDrag", {}, false);
            } else {
                o->send("OnMouseUp", {}, false);
                if (over) o->send("OnMouseUpAsButton", {}, false);
                o->send("OnMouseExit", {}, false);
            }
        }
        if (ended) finger_objects_.erase(it);
    }
    // Fingers gone without an end (the player looked away) are forgotten.
    std::erase_if(finger_objects_, [&](const auto& f) {
        return std::none_of(input_.touches().begin(), input_.touches().end(),
                            [&](const Touch& t) { return t.id == f.first; });
    });
}

void World::dispatch_pointer() {
    input_.begin_frame();
    // The host sees this frame's input first: a screen of its own above the game takes the back key.
    guarded("host poll", [&] { host_->poll(); });
    if (auto grab = key_grab) guarded("key grab", [&] { grab(input_); });  // a copy: it may let go of itself
    // A pointer not down, not just lifted and at rest since a frame that found nothing under it: nobody is told
    // anything, so nothing is looked for (what moves under a resting pointer is found once it moves again).
    const Vec2 moved = input_.pointer_delta();
    const bool quiet = !input_.pointer_held() && !input_.pointer_released() && moved.x == 0 && moved.y == 0;
    const bool was_quiet = std::exchange(pointer_quiet_, quiet);
    if (!finger_objects_.empty() || input_.touch_count() > (input_.pointer_held() || input_.pointer_released() ? 1 : 0))
        guarded("fingers", [&] { dispatch_extra_fingers(); });
    if (quiet && was_quiet && !over_object_.get() && !pressed_object_.get() && ui_pointer_idle(*this)) return;
    const bool over_ui = ui_dispatch_pointer(*this);

    GameObject* under = over_ui ? nullptr : collider_under(input_.pointer_position());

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

// The pending flag keeps a component from being queued twice. run_starts() clears it, so one that
// was disabled at that moment can be queued again.
void World::queue_start(Component* c) {
    if (c->start_pending_ || c->started_) return;
    c->start_pending_ = true;
    pending_starts_.push_back(c);
}

void World::component_awoken(Component* c) {
    for (auto& list : hooked_) list.push_back(c);
    c->listed_hooks_ = static_cast<std::uint8_t>((1u << kPassCount) - 1);
    // The kinds the frame looks for every time get lists of their own, sorted out once here.
    if (auto* cam = c->as<Camera>()) {
        cameras_.push_back(cam);
        main_camera_frame_ = 0;
    } else if (auto* col = c->as<BoxCollider>()) {
        colliders_.push_back(col);
    } else if (auto* canvas = c->as<Canvas>()) {
        canvases_.push_back(canvas);
    }
}

void World::run_starts() {
    // Starts may create objects whose starts also run now.
    while (!pending_starts_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pending_starts_);
        for (Component* c : batch) {
            if (!c) continue;
            c->start_pending_ = false;
            if (c->destroyed_ || c->started_ || !c->enable_called_) continue;
            // Set before the call, so a queue_start() from inside start() does nothing.
            c->started_ = true;
            guarded("start", [&] { c->start(); });
        }
    }
}

template <class Call>
void World::run_pass(Pass pass, std::uint8_t hook, bool needs_start, const char* what, Call call) {
    std::vector<Component*>& list = hooked_[pass];
    const std::size_t n = list.size();  // components woken during the pass wait for the next frame
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->enable_called_ || (needs_start && !c->started_) || c->destroyed_) continue;
        guarded(what, [&] { call(c); });
        if (c->idle_hooks_ & hook) {
            // The hook ran its empty body: a component with nothing to do here is not visited again. The call
            // may have woken components (the list only grows in a pass) or ended this one (its entry is null).
            if (list[i] == c) {
                list[i] = nullptr;
                c->listed_hooks_ &= static_cast<std::uint8_t>(~hook);
                hooked_dirty_ = true;
            }
        }
    }
}

void World::run_updates() {
    run_pass(kUpdatePass, Component::kUpdateHook, true, "update", [](Component* c) { c->update(); });
}

void World::run_late_updates() {
    run_pass(kLateUpdatePass, Component::kLateUpdateHook, true, "late_update", [](Component* c) { c->late_update(); });
}

void World::advance_animation() {
    const double dt = time_.delta, real_dt = time_.unscaled_delta;
    run_pass(kAdvancePass, Component::kAdvanceHook, false, "advance", [&](Component* c) { c->advance(dt, real_dt); });
    if (audio_) audio_->advance(time_.unscaled_delta);
}

void World::render(bool draw) {
    run_pass(kPreRenderPass, Component::kPreRenderHook, false, "on_pre_render",
             [](Component* c) { c->on_pre_render(); });
    if (renderer_ && draw) guarded("render", [&] { renderer_->render(*this); });
}

Camera* World::main_camera() const {
    auto usable = [](const Camera* c) { return c->enable_called_ && !c->destroyed_; };
    // Within a frame the answer is kept; a camera that went out since is not handed on.
    if (in_frame_ && main_camera_frame_ == time_.frame + 1 && (!main_camera_ || usable(main_camera_)))
        return main_camera_;
    Camera* best = nullptr;
    for (Camera* cam : cameras_) {
        if (!usable(cam)) continue;
        // The first usable camera is the fallback, and the first one tagged "MainCamera" replaces
        // it. With A untagged and B and C tagged, in that order, B is chosen.
        if (!best || (cam->object().tag() == "MainCamera" && best->object().tag() != "MainCamera")) best = cam;
    }
    main_camera_ = best;
    // Stored as frame + 1 so that 0 can mean no kept answer, even in frame 0. Outside a frame
    // nothing is kept and each call searches anew.
    main_camera_frame_ = in_frame_ ? time_.frame + 1 : 0;
    return best;
}

// ---------------------------------------------------------------- delayed calls

void World::rebase_game_time(double t) {
    const double delta = t - time_.time;
    time_.time = t;
    scheduler_.shift_game_time(delta);
    for (auto& d : timed_destroy_) d.due += delta;
}

void World::add_invoke(Component* owner, std::function<void()> fn, double delay, double rate) {
    // Due in scaled game time, so the wait stops while the time scale is 0; a negative delay
    // counts as none.
    scheduler_.add_invoke(owner, std::move(fn), time_.time + std::max(0.0, delay), rate);
}

void World::run_timed_destroys() {
    for (auto& t : timed_destroy_)
        if (t.object && time_.time + kTimeEpsilon >= t.due) {
            destroy(t.object.get());
            t.object = nullptr;
        }
    // Removes the entries just handled as well as those whose object went away earlier by another
    // path.
    std::erase_if(timed_destroy_, [](auto& t) { return !t.object; });
}

void World::compact() {
    scheduler_.compact();
    if (hooked_dirty_) {
        for (auto& list : hooked_) std::erase(list, nullptr);
        hooked_dirty_ = false;
    }
}

// ---------------------------------------------------------------- objects

Scene& World::create_scene(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(name));
    // The first ordinary scene becomes the active one; later ones do not replace it here.
    if (!active_scene_ && name != "DontDestroyOnLoad") active_scene_ = scenes_.back().get();
    return *scenes_.back();
}

GameObject* Scene::root(std::string_view name) const {
    for (auto& r : roots_)
        if (r->name() == name) return r.get();
    return nullptr;
}

namespace {
GameObject* find_any(GameObject* o, std::string_view name) {
    if (o->name() == name && !o->destroyed()) return o;
    for (std::size_t i = 0; i < o->child_count(); ++i)
        if (GameObject* f = find_any(o->child_at(i), name)) return f;
    return nullptr;
}
}  // namespace

GameObject* World::find(std::string_view name) const {
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return nullptr;
    // Usually one of the name can be found: it is the answer. Of several, the one the walk (scenes, then each
    // tree parents first) would reach first: the least place in that order.
    GameObject* best = nullptr;
    // Kept between calls (nothing here calls out), so a find allocates nothing once they are long enough.
    thread_local std::vector<std::size_t> best_place, place;
    bool placed = false;
    for (GameObject* o : it->second) {
        if (!findable(o)) continue;
        if (!best) {
            best = o;
            continue;
        }
        if (!placed) walk_place(best, best_place), placed = true;
        walk_place(o, place);
        if (place < best_place) best = o, best_place.swap(place);
    }
    return best;
}

void World::walk_place(const GameObject* o, std::vector<std::size_t>& place) const {
    // Scene, root and each child index from the root down: a parent's place is a prefix of its children's.
    place.clear();
    const GameObject* x = o;
    for (; x->parent_; x = x->parent_) {
        const auto& siblings = x->parent_->children_;
        std::size_t i = 0;
        while (i < siblings.size() && siblings[i].get() != x) ++i;
        place.push_back(i);
    }
    std::size_t si = 0, ri = 0;
    if (!root_place(x, si, ri)) return;  // not reached for a findable object
    place.push_back(ri);
    place.push_back(si);
    std::reverse(place.begin(), place.end());
}

bool World::root_place(const GameObject* root, std::size_t& scene, std::size_t& index) const {
    // An object is a root of one scene at most, so the place it was last found at, if it still holds it, is the
    // answer; only otherwise are the roots searched.
    const std::size_t hint = root->root_hint_;
    for (std::size_t si = 0; si < scenes_.size(); ++si) {
        const auto& roots = scenes_[si]->roots_;
        if (hint < roots.size() && roots[hint].get() == root) {
            scene = si, index = hint;
            return true;
        }
    }
    for (std::size_t si = 0; si < scenes_.size(); ++si) {
        const auto& roots = scenes_[si]->roots_;
        for (std::size_t ri = 0; ri < roots.size(); ++ri)
            if (roots[ri].get() == root) {
                root->root_hint_ = ri;
                scene = si, index = ri;
                return true;
            }
    }
    return false;
}

bool World::findable(const GameObject* o) const {
    // What the walk reaches: active all the way down from a root of a loaded scene, itself not destroyed.
    if (o->destroyed_) return false;
    const GameObject* root = o;
    for (;; root = root->parent_) {
        if (!root->active_) return false;
        if (!root->parent_) break;
    }
    std::size_t scene = 0, index = 0;
    return root_place(root, scene, index);
}

void World::name_added(GameObject* o) { by_name_[o->name()].push_back(o); }

// Looks the object up by its present name, so a rename must call this before the name changes and
// name_added() after.
void World::name_removed(GameObject* o) {
    auto it = by_name_.find(o->name());
    if (it == by_name_.end()) return;
    std::erase(it->second, o);
    if (it->second.empty()) by_name_.erase(it);
}

GameObject* World::find_path(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    GameObject* o = find(first);
    // Inactive objects are tried only when no active one has the first name.
    if (!o)
        for (auto& s : scenes_)
            for (auto& r : s->roots_)
                if (!o) o = find_any(r.get(), first);
    if (!o || slash == std::string_view::npos) return o;
    // For "A/B/C" the object A is asked for "B/C". If that A has no such child, another object
    // named A is not tried.
    return o->child(path.substr(slash + 1));
}

namespace {
// Every object of the scenes, parents before children, the inactive ones and what is under them left out unless
// asked for; stops at the first for which `visit` says true.
template <class Visit>
GameObject* walk_objects(const std::vector<std::unique_ptr<Scene>>& scenes, bool include_inactive, Visit visit) {
    std::vector<GameObject*> stack;
    for (auto& s : scenes) {
        for (std::size_t i = s->root_count(); i-- > 0;) stack.push_back(s->root_at(i));
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!include_inactive && !o->active_self()) continue;
            if (visit(*o)) return o;
            for (std::size_t i = o->child_count(); i-- > 0;) stack.push_back(o->child_at(i));
        }
    }
    return nullptr;
}
}  // namespace

void World::each_object(const std::function<void(GameObject&)>& fn, bool include_inactive) const {
    walk_objects(scenes_, include_inactive, [&](GameObject& o) {
        fn(o);
        return false;
    });
}

GameObject* World::find_with(std::string_view class_name, bool include_inactive) const {
    // Components of a registered class carry its description: one pointer compared instead of a name.
    const ClassInfo* info = registry().find(class_name);
    return walk_objects(scenes_, include_inactive, [&](GameObject& o) {
        Component* c = nullptr;
        if (info) {
            for (auto& comp : o.components_)
                if (!comp->destroyed_ && comp->info_ == info) {
                    c = comp.get();
                    break;
                }
        } else {
            c = o.get(class_name);
        }
        return c && (include_inactive || c->is_active_and_enabled());
    });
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
        // With no active scene one is made on the spot, and create_scene() makes it the active
        // one, so the next root object joins it.
        Scene* s = active_scene_ ? active_scene_ : &create_scene("scene");
        raw->scene_ = s;
        s->roots_.push_back(std::move(o));
    }
    return raw;
}

void World::dont_destroy_on_load(GameObject* o) {
    // The call works on the root above the given object, because only roots sit in a scene's list;
    // the whole tree moves with it.
    if (!o) return;
    while (o->parent_) o = o->parent_;
    if (o->scene_ == persistent_scene_) return;
    auto& list = o->scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == o; });
    if (it == list.end()) return;
    // Ownership is taken out before the erase, which would otherwise free the tree.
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
        // Not marked as destroyed while it waits, so it stays findable and keeps updating. The due
        // time is game time and does not come nearer while the time scale is 0.
        timed_destroy_.push_back({o, time_.time + delay});
        return;
    }
    o->destroyed_ = true;
    to_destroy_.push_back(o);
}

void World::destroy(Component* c) {
    if (!c || c->destroyed_) return;
    c->destroyed_ = true;
    // on_disable runs at once, while on_destroy waits for flush_destroyed(). The flag is cleared
    // before the call, so on_disable sees the component as already disabled.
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
        // Swapped out so that an on_destroy can queue more while this batch runs; the outer loop
        // picks those up. Components go before objects, since freeing an object frees its
        // components too.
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
            // If parent P and its child C are both queued, C finds P marked above it and is left
            // out; destroy_now(P) frees both. Freeing C again from this list would touch dead
            // memory.
            for (GameObject* p = o->parent_; p && !under_destroyed; p = p->parent_) under_destroyed = p->destroyed_;
            if (!under_destroyed) roots.push_back(o);
        }
        for (GameObject* o : roots) destroy_now(o);
    }
    // A scene being unloaded is kept until its last root has been freed.
    std::erase_if(unloading_, [](auto& s) { return s->roots_.empty(); });
}

void World::forget(Component* c) {
    c->destroyed_ = true;
    stop_sequences_of(c);
    cancel_invokes_of(c);
    for (auto& list : hooked_) {
        // Most components leave the lists after their first frame: look only where one still stays.
        if (!(c->listed_hooks_ & (1u << (&list - hooked_)))) continue;
        auto it = std::find(list.begin(), list.end(), c);
        if (it != list.end()) {
            *it = nullptr;
            hooked_dirty_ = true;
        }
    }
    c->listed_hooks_ = 0;
    std::replace(pending_starts_.begin(), pending_starts_.end(), c, static_cast<Component*>(nullptr));
    std::erase(cameras_, c);
    std::erase(colliders_, c);
    std::erase(canvases_, c);
    if (main_camera_ == c) main_camera_frame_ = 0, main_camera_ = nullptr;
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
    // The on_destroy calls for the whole tree come before the first forget(), so a hook can still
    // reach the other objects and components of the tree.
    for (GameObject* x : all)
        for (auto& c : x->components_)
            if (c->awoken_ && !c->end_called_) {
                // Set before the call, so a component does not get on_destroy from here twice.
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
            // Moved out first, so the parent's or scene's list no longer holds the object when it
            // is freed with its children at the end of this block.
            auto doomed = std::move(*it);
            list->erase(it);
        }
    }
}

}  // namespace platform
