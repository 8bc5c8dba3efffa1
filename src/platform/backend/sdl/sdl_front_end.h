#pragma once
// The desktop window: SDL2 for the window, its pictures and input, OpenAL Soft for sound.
//
//     platform::SdlFrontEnd fe(options);
//     if (!fe.open()) return 1;                          // no display: one line on stderr already
//     platform::Session session(config);
//     session.boot(host_factory, [&](platform::World& w) { fe.attach(w); });
//     return fe.run(session);                            // until the window closes; quits the session
//
// or all of it in one call: run_window(options, session, host_factory).
//
// Each frame: events, then as many World::step of 1/60 s as the frame's real length owes (StepClock: none on a
// screen faster than that, at most 8 after a long frame, so a stall never fast-forwards the game), then present. The
// world's screen is the drawable in pixels, so a high-DPI window draws at full resolution. F11 toggles fullscreen.
// Losing focus or minimising stops the loop (no frames, no game time, no sound: platform/focus.h) and saves the
// settings store; so does quitting. Game controllers come and go at any time; their buttons arrive as keys (SdlInput)
// and they rumble. The windowed size is remembered in "window.json" of the data folder.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/sdl/sdl_input.h"
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/session.h"
#include "platform/step_clock.h"

#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct _SDL_GameController;

namespace platform {

class OpenAlDevice;
class DataFolder;
class World;

struct WindowOptions {
    std::string title = "Fireline";
    // The window's class (X11 WM_CLASS, Wayland app id): the name of the launcher entry, so a desktop shows the
    // window under its icon. Empty: SDL's default; a class already set in the environment stays.
    std::string app_id;
    int width = 1280, height = 720;    // when no size is remembered
    std::filesystem::path config_dir;  // window.json and the sound settings live here; empty: nothing is remembered
    std::filesystem::path icon;        // a PNG for the window's icon; empty or unreadable: the system's default
    bool fullscreen = false;
    bool vsync = true;               // false: unpaced, every frame one step as fast as it goes (tests, benches)
    bool software_renderer = false;  // SDL's software renderer even where a GPU is present
    bool sound = true;               // false: the world keeps its silent voices
    int max_frames = 0;              // stop after this many frames (smoke runs); 0: until the window closes
    double frame_length = 0;         // above 0: every frame is this long in game time, whatever the clock says (tests)
};

// The remembered window: points, not pixels.
struct WindowPlacement {
    int width = 1280, height = 720;
    bool fullscreen = false;
};
// A missing or unreadable file gives nullopt (and the caller's defaults); sizes are clamped to something usable.
std::optional<WindowPlacement> load_window_placement(const DataFolder& data, std::string* error = nullptr);
bool save_window_placement(DataFolder& data, const WindowPlacement& p);

// Whether the folder of DRM devices (/dev/dri) holds a GPU's render node. Without one, OpenGL is Mesa's software
// rasteriser (a virtual display, a VM, a remote X server): slower to start and many times the CPU a frame of SDL's
// own software renderer, which the window then uses.
bool has_render_node(const std::filesystem::path& dri = "/dev/dri");

class SdlFrontEnd {
public:
    explicit SdlFrontEnd(WindowOptions options = {});
    ~SdlFrontEnd();
    SdlFrontEnd(const SdlFrontEnd&) = delete;
    SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

    // SDL video, the window, its renderer and the sound device. With no display it prints
    // "fireline: no display available (...); run with --headless" and returns false.
    bool open();
    // Gives the world this window's renderer, sound, screen size, URL opener, clipboard and rumble (a
    // Session::WorldHook).
    void attach(World& w);
    // Takes them back (the session's world goes first when it quits).
    void detach(World& w);
    // Frames until the window closes, the game asks to quit, the frame limit is reached or the session ends;
    // then saves and quits the session. Returns the process exit code.
    int run(Session& session);
    // One frame; false once the player has closed the window.
    bool frame(World& w);

    void toggle_fullscreen();
    SDL_Window* window() const { return window_; }
    SdlRenderer* renderer() const { return renderer_.get(); }
    SdlInput& input() { return input_; }
    // The keyboard layout the key names are shown in: SDL's (the system's) unless a test sets its own.
    SdlInput::Layout layout = nullptr;
    OpenAlDevice* sound() const { return sound_.get(); }
    // Opens the sound device and gives it to the world (after the first frame; a no-op once tried).
    void open_sound(World& w);

private:
    void update_sizes(World& w);
    void remember_size();
    void write_placement();
    double frame_seconds();

    WindowOptions options_;
    std::unique_ptr<DataFolder> data_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::shared_ptr<OpenAlDevice> sound_;
    SdlInput input_;
    WindowPlacement placement_;
    std::string renderer_name_;
    std::string sound_error_;
    bool pace_frames_ = false;
    std::vector<_SDL_GameController*> controllers_;
    bool sdl_started_ = false;
    bool controllers_started_ = false;
    bool quit_ = false;
    bool focused_ = true;
    bool minimised_ = false;
    bool away_ = false;  // looked away: no frames are stepped
    std::uint64_t last_counter_ = 0;
    StepClock clock_;
    long frames_ = 0;
};

// open(), boot the session with attach() as its world hook, run(). 1 when there is no display or the first scene
// does not load.
int run_window(const WindowOptions& options, Session& session, const Session::HostFactory& host);

// How a window's renderer is set up (the loading bench draws with the same).
SdlRendererOptions window_renderer_options();

}  // namespace platform
