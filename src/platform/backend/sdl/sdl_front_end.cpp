#include "platform/backend/sdl/sdl_front_end.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/backend/sdl/openal_device.h"
#include "platform/files/data_folder.h"
#include "platform/focus.h"
#include "platform/image/picture.h"
#include "platform/store/settings_store.h"
#include "platform/world.h"

namespace platform {

namespace {

// Milliseconds since the process began, from the kernel's record of its start (clock ticks since boot).
double since_launch_ms() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return 0;
    char buf[1024] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');  // the command name may hold blanks
    if (!p) return 0;
    unsigned long long start = 0;
    int field = 2;
    for (const char* q = p + 1; *q && field < 22; ++q)
        if (*q == ' ' && ++field == 22) start = std::strtoull(q + 1, nullptr, 10);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
            static_cast<double>(start) / ticks) *
           1000;
}

constexpr const char* kPlacementFile = "window.json";
constexpr int kMinWidth = 320, kMinHeight = 180, kMaxSide = 16384;

// The world borrows the window's sound device: the device outlives any one world, and a world that ends stops
// the voices it started.
class SharedAudio final : public AudioDevice {
public:
    // Shares ownership, so the device stays open while either the front end or a world's wrapper
    // still holds it.
    explicit SharedAudio(std::shared_ptr<OpenAlDevice> d) : d_(std::move(d)) {}
    ~SharedAudio() override {
        for (VoiceId v : mine_) d_->stop(v);
    }
    VoiceId play(const AudioClip& clip, const VoiceParams& p) override {
        const VoiceId v = d_->play(clip, p);
        if (v) {
            // Finished voices are dropped at each successful play, so the list does not grow with
            // every sound of a long session. A result of 0 means no voice started and is not
            // recorded.
            mine_.erase(std::remove_if(mine_.begin(), mine_.end(), [&](VoiceId m) { return !d_->playing(m); }),
                        mine_.end());
            mine_.push_back(v);
        }
        return v;
    }
    void set(VoiceId v, float volume, float pitch) override { d_->set(v, volume, pitch); }
    void stop(VoiceId v) override { d_->stop(v); }
    bool playing(VoiceId v) const override { return d_->playing(v); }
    double position(VoiceId v) const override { return d_->position(v); }
    void advance(double real_dt) override { d_->advance(real_dt); }
    void pause_all(bool paused) override { d_->pause_all(paused); }

private:
    std::shared_ptr<OpenAlDevice> d_;
    // Voices started through this wrapper. Some may have ended already, since the list is pruned
    // only in play().
    std::vector<VoiceId> mine_;
};

}  // namespace

// Two kinds of nothing: with no text to read, *error stays untouched, while a file with bad
// content fills it. open() relies on this to warn only about the second.
std::optional<WindowPlacement> load_window_placement(const DataFolder& data, std::string* error) {
    auto text = data.read_text(kPlacementFile);
    if (!text) return std::nullopt;
    auto fail = [&](const std::string& why) -> std::optional<WindowPlacement> {
        if (error) *error = std::string(kPlacementFile) + ": " + why;
        return std::nullopt;
    };
    // The false turns exceptions off: bad text gives a discarded value, checked next.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    const auto w = j.find("width"), h = j.find("height");
    if (w == j.end() || h == j.end() || !w->is_number() || !h->is_number()) return fail("no numeric width and height");
    WindowPlacement p;
    const double wd = w->get<double>(), hd = h->get<double>();
    if (!(wd > 0) || !(hd > 0)) return fail("width and height must be positive");
    // Clamped as doubles before the cast, because converting a double that does not fit an int is
    // undefined. A width of 1e12 becomes 16384 and one of 100 becomes 320.
    p.width = static_cast<int>(std::clamp(wd, double(kMinWidth), double(kMaxSide)));
    p.height = static_cast<int>(std::clamp(hd, double(kMinHeight), double(kMaxSide)));
    // Optional: when missing or not a boolean, the default of WindowPlacement stands.
    if (auto f = j.find("fullscreen"); f != j.end() && f->is_boolean()) p.fullscreen = f->get<bool>();
    return p;
}

// Looks for an entry whose name starts with "renderD". A folder that is missing or unreadable sets
// ec and counts as no node; on other platforms the answer is true, so the accelerated renderer is
// tried.
bool has_render_node(const std::filesystem::path& dri) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dri, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    (void)dri;
    return true;
#endif
}

bool save_window_placement(DataFolder& data, const WindowPlacement& p) {
    const nlohmann::json j = {{"width", p.width}, {"height", p.height}, {"fullscreen", p.fullscreen}};
    return data.write_text(kPlacementFile, j.dump(2) + "\n");
}

SdlRendererOptions window_renderer_options() {
    SdlRendererOptions ro;
    ro.background_decode_bytes = 64 * 1024;  // the full-screen backdrops
    return ro;
}

SdlFrontEnd::SdlFrontEnd(WindowOptions options) : options_(std::move(options)) {}

// Takes down in reverse order of use, and each step checks its own handle or flag, so it also
// cleans up after an open() that stopped halfway. Controllers must be closed before their
// subsystem quits.
SdlFrontEnd::~SdlFrontEnd() {
    renderer_.reset();  // its textures belong to the SDL renderer
    if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
    if (window_) SDL_DestroyWindow(window_);
    sound_.reset();
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
    if (controllers_started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (sdl_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlFrontEnd::open() {
    if (!options_.config_dir.empty()) {
        data_ = std::make_unique<DataFolder>(options_.config_dir);
        placement_ = {options_.width, options_.height, options_.fullscreen};
        std::string why;
        if (auto p = load_window_placement(*data_, &why)) placement_ = *p;
        else if (!why.empty())
            std::fprintf(stderr, "fireline: %s; using %dx%d\n", why.c_str(), options_.width, options_.height);
    } else {
        placement_ = {options_.width, options_.height, options_.fullscreen};
    }
    if (options_.fullscreen) placement_.fullscreen = true;

    const char* asked = std::getenv("SDL_VIDEODRIVER");
#if defined(__linux__)
    // A desktop session names its display; without one, say so before SDL's probing prints anything.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !(asked && *asked)) {
        std::fprintf(
            stderr,
            "fireline: no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); run with --headless\n");
        return false;
    }
#endif
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (!options_.app_id.empty()) {
        // SDL 2 reads the class from these when it makes the window.
        setenv("SDL_VIDEO_X11_WMCLASS", options_.app_id.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", options_.app_id.c_str(), 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "fireline: no display available (%s); run with --headless\n", SDL_GetError());
        return false;
    }
    sdl_started_ = true;
    // Controllers only rumble; a machine without the subsystem plays on without it.
    controllers_started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // SDL falls back to its offscreen driver when nothing else works: that is no display for a player, unless
    // it was asked for by name (tests and screenshots do).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) && !(asked && *asked)) {
        std::fprintf(stderr, "fireline: no display available (only the %s video driver); run with --headless\n",
                     driver);
        return false;
    }

    SDL_Rect usable{0, 0, kMaxSide, kMaxSide};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int w = std::clamp(placement_.width, kMinWidth, std::max(kMinWidth, usable.w));
    const int h = std::clamp(placement_.height, kMinHeight, std::max(kMinHeight, usable.h));
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (placement_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        std::fprintf(stderr, "fireline: no display available (%s); run with --headless\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
    if (!options_.icon.empty())
        if (auto pic = load_picture_file(options_.icon, 512); pic.picture) {
            Picture& p = *pic.picture;
            if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(p.rgba.data(), p.width, p.height, 32,
                                                                       p.width * 4, SDL_PIXELFORMAT_RGBA32)) {
                SDL_SetWindowIcon(window_, icon);
                SDL_FreeSurface(icon);
            }
        }
    placement_.width = w, placement_.height = h;

    const Uint32 vsync = options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    const bool gpu = has_render_node();
    if (!options_.software_renderer && gpu)
        sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!sdl_renderer_) {
        // Straight into the window's own pixels: by default SDL would put them in an OpenGL texture first.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl_renderer_) {
        std::fprintf(stderr, "fireline: no display available (no renderer: %s); run with --headless\n", SDL_GetError());
        return false;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdl_renderer_, window_renderer_options());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl_renderer_, &info);
    renderer_name_ = std::string(info.name ? info.name : "?") + " renderer";
    if (!gpu && !options_.software_renderer) renderer_name_ += " (no GPU render node)";
    // Without vsync (the software renderer has none) we pace frames ourselves instead of spinning a core.
    // (SDL lists vsync among the software renderer's flags whether or not it was asked for.)
    pace_frames_ =
        options_.vsync && (!(info.flags & SDL_RENDERER_PRESENTVSYNC) || (info.flags & SDL_RENDERER_SOFTWARE));
    last_counter_ = SDL_GetPerformanceCounter();
    return true;
}

void SdlFrontEnd::attach(World& w) {
    if (!renderer_) return;
    renderer_->attach(w);
    w.log().info("window: " + renderer_name_);
    if (sound_) w.set_audio(std::make_unique<SharedAudio>(sound_));
    w.url_opener = [&w](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0) w.log().warning("could not open " + url + ": " + SDL_GetError());
    };
    w.clipboard_writer = [&w](const std::string& text) {
        if (SDL_SetClipboardText(text.c_str()) != 0) w.log().warning(std::string("clipboard: ") + SDL_GetError());
    };
    w.rumbler = [this](double seconds) {
        const Uint32 ms = static_cast<Uint32>(std::clamp(seconds, 0.0, 2.0) * 1000);
        bool any = false;
        for (SDL_GameController* c : controllers_) any |= SDL_GameControllerRumble(c, 0xC000, 0xFFFF, ms) == 0;
        return any;
    };
    w.key_labeler = [this](const std::string& name) { return SdlInput::key_label(name, layout); };
    update_sizes(w);
}

// The sound device opens once the first frame is up (opening it takes a while; its settings file is written
// first). Sounds asked for before that were silent.
void SdlFrontEnd::open_sound(World& w) {
    if (!options_.sound || sound_ || !sound_error_.empty()) return;
    OpenAlOptions ao;
    ao.config_dir = options_.config_dir;
    std::string why;
    sound_ = OpenAlDevice::open_default(ao, &why);
    if (!sound_) {
        sound_error_ = why.empty() ? "no sound device" : why;
        w.log().warning("sound: " + sound_error_ + "; playing without sound");
        return;
    }
    w.log().info("window: OpenAL Soft sound");
    w.set_audio(std::make_unique<SharedAudio>(sound_));
}

void SdlFrontEnd::detach(World& w) {
    if (renderer_) renderer_->detach(w);
    w.url_opener = nullptr;
    w.clipboard_writer = nullptr;
    w.rumbler = nullptr;
    w.key_labeler = nullptr;
}

// Window units and output pixels differ on high-density displays: a 1280x720 window may have a
// 2560x1440 output. Input gets both sizes, the world only the pixels. When the output size is
// unavailable, the window size serves for both.
void SdlFrontEnd::update_sizes(World& w) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (!renderer_->output_size(dw, dh)) dw = ww, dh = wh;
    input_.set_sizes(ww, wh, dw, dh);
    w.set_screen(dw, dh);
}

void SdlFrontEnd::remember_size() {
    if (!window_ ||
        (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
        return;
    SDL_GetWindowSize(window_, &placement_.width, &placement_.height);
}

void SdlFrontEnd::write_placement() {
    if (!data_) return;
    remember_size();
    if (!save_window_placement(*data_, placement_))
        std::fprintf(stderr, "fireline: could not remember the window size: %s\n", data_->last_error().c_str());
}

void SdlFrontEnd::toggle_fullscreen() {
    if (!window_) return;
    // Must come before the switch: once the window is full screen, remember_size() no longer
    // records anything. The full-screen desktop flag contains the plain full-screen bit, so the
    // test below catches both.
    remember_size();
    placement_.fullscreen = !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN);
    SDL_SetWindowFullscreen(window_, placement_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

double SdlFrontEnd::frame_seconds() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double dt = static_cast<double>(now - last_counter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    last_counter_ = now;
    return std::max(0.0, dt);
}

bool SdlFrontEnd::frame(World& w) {
    if (!renderer_) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            quit_ = true;
        } else if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
            case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: remember_size(); break;
            default: break;
            }
        } else if (e.type == SDL_CONTROLLERDEVICEADDED) {
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) controllers_.push_back(c);
        } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
            auto gone = std::find_if(controllers_.begin(), controllers_.end(), [&](SDL_GameController* c) {
                return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == e.cdevice.which;
            });
            if (gone != controllers_.end()) {
                SDL_GameControllerClose(*gone);
                controllers_.erase(gone);
            }
            input_.pad_removed(e.cdevice.which, w.input());
        } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) {
            if (!e.key.repeat) toggle_fullscreen();
        } else {
            input_.handle(e, w.input());
        }
    }
    if (quit_) return false;

    // Looked away: the whole loop stands still (no step, so no game time, waits or polls) until the player is
    // back; the first frame after is an ordinary one.
    const bool away = !focused_ || minimised_;
    if (away != away_) {
        away_ = away;
        if (away) {
            input_.release_all(w.input());
            set_player_away(w, true);
            write_placement();
        } else {
            set_player_away(w, false);
            last_counter_ = SDL_GetPerformanceCounter() - SDL_GetPerformanceFrequency() / 60;
            clock_.reset();
        }
    }
    if (away_) {
#ifndef __EMSCRIPTEN__
        SDL_Delay(50);  // a look at the events now and then; no frame, no spinning core (a browser paces us itself)
#endif
        ++frames_;
        return !(options_.max_frames > 0 && frames_ >= options_.max_frames);
    }

    // The game moves in whole steps of 1/60 s, however long a frame took: a slow screen draws less often
    // but fires, counts and waits as a fast one does (a shot comes on a step, so its interval holds per step).
    const double real = frame_seconds();
    int steps = 1;
    // A fixed frame length (tests) is one step of it each frame, whatever the clock says.
    const double step = options_.frame_length > 0 ? options_.frame_length : StepClock::kStep;
    if (frames_ > 0 && options_.vsync && options_.frame_length <= 0) {
        steps = clock_.advance(real);
        if (steps == 0) {
#ifdef __EMSCRIPTEN__
            return true;  // a screen faster than the steps: nothing new to draw until its next refresh
#else
            SDL_Delay(static_cast<Uint32>(std::ceil(clock_.until_next() * 1000)));
            steps = clock_.advance(frame_seconds(), 1);
#endif
        }
    }
    update_sizes(w);
    for (int i = 0; i < steps; ++i) {
        input_.begin_frame(w.input());
        w.step(step, i == steps - 1);
        if (w.quit_requested()) break;
    }
    renderer_->present();
    if (frames_ == 0) {
        w.log().info("window: first frame shown " + std::to_string(std::lround(since_launch_ms())) +
                     " ms after launch");
        open_sound(w);
    }
    if (w.quit_requested()) return false;
    ++frames_;
    // Minimised, present does not wait for vsync: do not spin a core for frames nobody sees.
    const bool unseen = SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN);
    if (pace_frames_ || unseen) {
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - last_counter_) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
        const double wait = StepClock::kStep - spent;
        if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
    }
    return !(options_.max_frames > 0 && frames_ >= options_.max_frames);
}

// Loops until the session stops running or frame() returns false. In the second case the world
// still exists and is saved before quit() takes it away.
int SdlFrontEnd::run(Session& session) {
    while (session.running() && frame(session.world())) {
    }
    write_placement();
    if (session.running()) {
        World& w = session.world();
        w.guarded("save on quit", [&] { w.store().save(); });
        session.quit();  // the world goes; nothing of ours is referenced after this
    }
    return 0;
}

int run_window(const WindowOptions& options, Session& session, const Session::HostFactory& host) {
    SdlFrontEnd fe(options);
    if (!fe.open()) return 1;
    if (!session.boot(host, [&](World& w) { fe.attach(w); })) {
        std::fprintf(stderr, "fireline: the first scene did not load; see the log\n");
        // The session belongs to the caller and outlives fe, so a world that did come up must drop
        // the callbacks that point into fe before this returns.
        if (session.running()) fe.detach(session.world());
        return 1;
    }
    return fe.run(session);
}

}  // namespace platform
