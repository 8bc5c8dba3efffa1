#pragma once
// The world: every loaded scene, the frame loop and the services the game reaches through the runtime.
// Tests create and throw away worlds freely; a new world resets every class-wide field.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/arg.h"
#include "platform/audio/audio_device.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/object.h"
#include "platform/providers.h"
#include "platform/scene.h"
#include "platform/scheduler.h"
#include "platform/sequence.h"

namespace platform {

class Resources;
class SettingsStore;
class WebLoader;
class DataFolder;
class BoxCollider;
class Camera;
class Canvas;
class Renderer;

struct WorldConfig {
    std::filesystem::path content_dir;
    std::filesystem::path asset_dir;
    std::filesystem::path data_dir;  // empty: settings, files and downloads work in memory / are unavailable
    int screen_width = 1920;
    int screen_height = 1080;
    // The server of the cross-promotion banners for this launch (--banner-feed, a scenario's banner-feed, or
    // the window's content/app.json). Empty: the game asks no server for banners.
    std::string banner_feed;
    // Milliseconds a frame may spend building a scene that loads behind the game; 0: fixed, repeatable slices.
    double build_budget_ms = 0;
    // Work handed off the frame (off_frame.h) is waited for in the frame that asks after it, so runs repeat;
    // windows clear it and take the work when it is ready.
    bool wait_for_off_frame = true;
    // The player's other folders (platform/files/player_folders.h): settings of this computer, what can be made
    // again, and logs. Empty: the data folder holds them too, as with --data-dir.
    std::filesystem::path config_dir;
    std::filesystem::path cache_dir;
    std::filesystem::path state_dir;
    // The player's language as the system names it, a lower-case code ("de"); empty when not known. Windows take
    // it from the locale (platform/locale.h), the browser from the page; headless runs only when told.
    std::string system_language;
    // The online board's server for this launch (--board, a scenario's board, or content/app.json "boardServer" for
    // a window and the browser). Empty: no run is posted and no board is asked for.
    std::string board_server;
};

struct Time {
    double time = 0;  // game time: scaled
    double delta = 0;
    double unscaled_time = 0;
    double unscaled_delta = 0;
    double realtime = 0;  // since the world began
    double time_scale = 1;
    std::uint64_t frame = 0;
};

class World {
public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Services.
    Log& log() { return log_; }
    Resources& resources() { return *resources_; }
    SettingsStore& store() { return *store_; }
    WebLoader& web() { return *web_; }
    DataFolder* data() { return data_.get(); }
    // The config, cache and state folders; each is the data folder itself when the config names none.
    DataFolder* config_folder() { return config_folder_ ? config_folder_.get() : data_.get(); }
    DataFolder* cache_folder() { return cache_folder_ ? cache_folder_.get() : data_.get(); }
    DataFolder* state_folder() { return state_folder_ ? state_folder_.get() : data_.get(); }
    Host& host() { return *host_; }
    void set_host(std::unique_ptr<Host> h);
    Clock& clock() { return clock_; }
    LocalDateTime now() const { return clock_.now(time_.realtime); }
    Random& random() { return random_; }
    AudioDevice& audio() { return *audio_; }
    void set_audio(std::unique_ptr<AudioDevice> a);
    Input& input() { return input_; }
    // The world object the pointer went down on, while it stays down (touch 0: the primary pointer).
    GameObject* pointer_pressed_object() const { return pressed_object_.get(); }
    void set_renderer(Renderer* r) { renderer_ = r; }
    const WorldConfig& config() const { return config_; }
    // Addresses the game asked the system browser to open (the front end opens them for real). Every open goes
    // through here: only http/https addresses pass; anything else is logged, neither recorded nor opened (false).
    bool open_url(const std::string& url);
    const std::vector<std::string>& opened_urls() const { return opened_; }
    std::function<void(const std::string&)> url_opener;
    // The player's clipboard and a game controller's rumble: the front end does them for real, every build keeps
    // what was asked so tests and the headless driver can see it.
    void set_clipboard(const std::string& text);
    const std::string& clipboard() const { return clipboard_; }
    std::function<void(const std::string&)> clipboard_writer;
    // False when nothing could rumble (no controller).
    bool rumble(double seconds);
    int rumbles() const { return rumbles_; }
    std::function<bool(double)> rumbler;
    // What the player's keyboard layout prints on a key named by its place (platform/input/key_names.h); the
    // front end knows the layout, headless worlds show the US names.
    std::string key_label(const std::string& name) const;
    std::function<std::string(const std::string&)> key_labeler;
    // A screen waiting for the player to press a key or button (a binding being changed) sees the frame's input
    // right after the host, and may take the presses it uses before anything else reads them.
    std::function<void(Input&)> key_grab;
    // The game asks to end (its exit button); front ends quit the session once the frame is over.
    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // Time.
    const Time& time() const { return time_; }
    void set_time_scale(double s);
    // Sets the game time to t, moving every game-time wait, delayed call and timed destroy with it, so that a run
    // begun here (a drill and its replay) meets the same clock values whatever came before.
    void rebase_game_time(double t);
    int screen_width() const { return screen_w_; }
    int screen_height() const { return screen_h_; }
    void set_screen(int w, int h);

    // The process is dying: the world ends without running any more game code.
    void abandon() { abandoned_ = true; }

    // One whole frame of the given real duration, in the fixed frame order. `draw` false leaves the drawing out
    // (a front end catching up runs several steps and draws only the last).
    void step(double real_dt, bool draw = true);

    // Scenes and objects.
    Scene& create_scene(const std::string& name);
    Scene* active_scene() const { return active_scene_; }
    void set_active_scene(Scene* s) { active_scene_ = s; }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    // Where a root object sits: its scene's number in scenes() and its index among that scene's roots; false when
    // it is a root of no loaded scene. The index it was found at last time is tried first.
    bool root_place(const GameObject* root, std::size_t& scene, std::size_t& index) const;
    // Loads "scenes/<name>" over frames; on activation the scenes loaded before it go, persistent objects stay.
    std::shared_ptr<SceneLoad> load_scene_async(const std::string& name);
    // The same, finished at once (tests and start-up).
    bool load_scene(const std::string& name);
    void dont_destroy_on_load(GameObject* o);
    // Holds every load begun with load_scene_async while it answers false: a front end whose files arrive after
    // the start (the browser streams the game behind its loading screen) keeps the loads waiting for them.
    void set_load_gate(std::function<bool()> ready) { load_gate_ = std::move(ready); }
    // Whether every file has arrived (true unless a front end says otherwise): what opens a gun waits for it, its
    // template's pictures and sounds being the last to come.
    void set_files_gate(std::function<bool()> ready) { files_gate_ = std::move(ready); }
    bool files_in() const { return !files_gate_ || files_gate_(); }

    // Active objects only, by name, across all loaded scenes.
    GameObject* find(std::string_view name) const;
    // "a/b/c": the first name anywhere (active first), each further name a child of the one before.
    GameObject* find_path(std::string_view path) const;
    // Every object of every loaded scene, parents before children.
    void each_object(const std::function<void(GameObject&)>& fn, bool include_inactive = true) const;
    // The first object, parents before children, with a live component of that registered class, enabled and on
    // an active object unless `include_inactive`: how a lower floor of the game reaches a class above it by name.
    GameObject* find_with(std::string_view class_name, bool include_inactive = false) const;

    GameObject* create_object(const std::string& name, GameObject* parent = nullptr);
    // Made from a template: named "<template>(Clone)"; awake/on_enable run for the whole tree before any start.
    GameObject* instantiate(const TemplateRef& t, GameObject* parent = nullptr);
    GameObject* instantiate(std::string_view template_path, GameObject* parent = nullptr);
    // Builds a tree from an object description (scene and template format) under a parent, activated at once.
    GameObject* build(const nlohmann::json& object_doc, GameObject* parent, const std::string& source);
    void destroy(GameObject* o, double delay = 0);
    void destroy(Component* c);

    // Host callbacks: safe from any thread; delivered by name at the start of the next frame.
    void post_callback(std::string object, std::string method, Arg arg = {});
    // The same, to one object known already (the scenario driver resolves paths itself).
    void post_callback(GameObject* target, std::string method, Arg arg = {});
    // The callbacks posted and not yet delivered, as object name and method, oldest first: what a host check reads.
    std::vector<std::pair<std::string, std::string>> pending_callbacks() const;

    // The camera that draws the world: the one tagged "MainCamera", else the first awake; worked out once a frame.
    Camera* main_camera() const;
    // Awake components of these kinds, in the order they woke (destroyed ones leave at once).
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<BoxCollider*>& colliders() const { return colliders_; }
    const std::vector<Canvas*>& canvases() const { return canvases_; }

    // Per-world state of runtime subsystems (UI event state, sound log, ...), made on first use.
    template <class T>
    T& service() {
        const std::size_t i = service_slot<T>();
        if (i >= services_.size()) services_.resize(i + 1);
        auto& slot = services_[i];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    // The same when made already; null otherwise.
    template <class T>
    T* service_if_made() const {
        const std::size_t i = service_slot<T>();
        return i < services_.size() ? static_cast<T*>(services_[i].get()) : nullptr;
    }

    // Runs a callback, logging anything it throws as an error instead of ending the frame.
    template <class F>
    void guarded(const char* what, F&& f);

    // Sequences and delayed calls of components (Component starts them).
    void stop_sequence(SequenceHandle h) { scheduler_.stop(h); }
    void stop_sequences_of(Component* owner) { scheduler_.stop_all_of(owner); }
    std::size_t sequence_count() const { return scheduler_.count(); }
    void add_invoke(Component* owner, std::function<void()> fn, double delay, double rate);
    void cancel_invokes_of(Component* owner) { scheduler_.cancel_invokes_of(owner); }
    bool has_invokes(const Component* owner) const { return scheduler_.has_invokes(owner); }

    // No wait resumes in the frame it began: a wait begun during a frame first resumes in the next one, a wait
    // begun between frames (by a test or a scenario command) in the coming one.
    std::uint64_t first_resumable_frame() const { return time_.frame + (in_frame_ ? 1 : 0); }

private:
    friend class Component;
    friend class GameObject;
    friend class ObjectBuilder;
    friend class Scheduler;
    friend struct Sequence::ChildAwaiter;
    struct Callback {
        std::string object, method;
        Arg arg;
        Ref<GameObject> target;
        bool by_ref = false;
    };

    // Lifecycle bookkeeping of objects and components.
    SequenceHandle start_sequence(Component* owner, Sequence s) { return scheduler_.start(owner, std::move(s)); }
    void component_awoken(Component* c);
    void queue_start(Component* c);
    std::uint64_t next_id() { return ++ids_; }

    void deliver_callbacks();
    void dispatch_pointer();
    void run_starts();
    void run_updates();
    void run_timed_destroys();
    void run_late_updates();
    void advance_animation();
    void render(bool draw);
    std::function<bool()> load_gate_, files_gate_;
    void flush_destroyed();
    void advance_scene_loads();
    bool build_step(SceneLoad& op);
    void activate_loaded(SceneLoad& op);
    void destroy_now(GameObject* o);
    void forget(Component* c);
    void compact();

    WorldConfig config_;
    Log log_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<WebLoader> web_;
    std::unique_ptr<DataFolder> data_;
    std::unique_ptr<DataFolder> config_folder_, cache_folder_, state_folder_;  // null: the data folder
    std::unique_ptr<Host> host_;
    std::unique_ptr<AudioDevice> audio_;
    Renderer* renderer_ = nullptr;
    Clock clock_;
    Random random_;
    Input input_;
    Time time_;
    int screen_w_, screen_h_;
    std::uint64_t ids_ = 0;
    std::uint64_t transform_stamps_ = 0;  // GameObject's kept world matrices: a new number for each one made
    // Nonzero while runtime code that writes no transform runs (the pass over the colliders): a world matrix
    // checked once in that stretch is the answer for the rest of it, so shared parents are checked once.
    std::uint64_t still_pass_ = 0, still_passes_ = 0;
    std::vector<std::string> opened_;
    std::string clipboard_;
    int rumbles_ = 0;
    bool quit_requested_ = false;

    // Every object by its name, so find looks at the few of that name instead of walking every scene. Declared
    // before anything that owns objects: they leave it as they die.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<GameObject*>, NameHash, std::equal_to<>> by_name_;
    void name_added(GameObject* o);
    void name_removed(GameObject* o);
    bool findable(const GameObject* o) const;
    void walk_place(const GameObject* o, std::vector<std::size_t>& place) const;

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<std::unique_ptr<Scene>> unloading_;
    Scene* active_scene_ = nullptr;
    Scene* persistent_scene_ = nullptr;
    std::vector<std::shared_ptr<SceneLoad>> loads_;

    // Awoken components, in the order they woke, one list per frame hook; a component leaves a list once its
    // hook turns out to be the empty one (see Component::idle_hooks_).
    enum Pass { kUpdatePass, kLateUpdatePass, kAdvancePass, kPreRenderPass, kPassCount };
    std::vector<Component*> hooked_[kPassCount];
    template <class Call>
    void run_pass(Pass pass, std::uint8_t hook, bool needs_start, const char* what, Call call);
    std::vector<Component*> pending_starts_;
    Scheduler scheduler_{*this};
    std::vector<Camera*> cameras_;
    std::vector<BoxCollider*> colliders_;
    std::vector<Canvas*> canvases_;
    mutable Camera* main_camera_ = nullptr;
    mutable std::uint64_t main_camera_frame_ = 0;  // the frame + 1 it was worked out for; 0: not yet
    std::vector<GameObject*> to_destroy_;
    std::vector<Component*> components_to_destroy_;
    struct TimedDestroy {
        Ref<GameObject> object;
        double due;
    };
    std::vector<TimedDestroy> timed_destroy_;
    bool hooked_dirty_ = false;
    bool in_frame_ = false;
    bool abandoned_ = false;

    // A slot per service type, numbered the first time any world asks for that type.
    static std::size_t next_service_slot();
    template <class T>
    static std::size_t service_slot() {
        static const std::size_t slot = next_service_slot();
        return slot;
    }
    std::vector<std::shared_ptr<void>> services_;
    mutable std::mutex callbacks_mutex_;
    std::deque<Callback> callbacks_;

    // Pointer dispatch state.
    Ref<GameObject> pressed_object_;
    Ref<GameObject> over_object_;
    std::unordered_map<int, Ref<GameObject>> finger_objects_;  // extra fingers: the part each pressed
    GameObject* collider_under(Vec2 screen);
    void dispatch_extra_fingers();
    bool pointer_quiet_ = false;  // last frame's pointer was not down, not lifted and did not move
};

template <class F>
void World::guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        log_.error(std::string(what) + ": " + e.what());
    } catch (...) {
        log_.error(std::string(what) + ": unknown exception");
    }
}

}  // namespace platform
