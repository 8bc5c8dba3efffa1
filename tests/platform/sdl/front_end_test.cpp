/*
 * Checks the SDL window side of the game: finding a GPU through its render node, keeping the
 * window's size in window.json, and running a World in an offscreen window. The size goes from the
 * file into open(), from the window into the world's screen at attach() and on resize events, and
 * back into the file when run() or run_window() ends. Events are pushed onto SDL's queue and take
 * effect in the next frame() call, so the checks come after a frame.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/audio/headless_device.h"
#include "platform/backend/sdl/sdl_front_end.h"
#include "platform/files/data_folder.h"
#include "sdl_fixture.h"

namespace fireline_test {
namespace {

namespace fs = std::filesystem;

// The process id keeps test programs that run side by side out of each other's folders. Within one
// process the same name gives the same folder, emptied again, so a second call wipes what was left
// from the first.
fs::path fresh_dir(const std::string& name) {
    const fs::path d = fs::path(testing::TempDir()) / ("fireline_sdl_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

TEST(RenderNode, AGpuIsThereOnlyWithARenderNode) {
    struct Case {
        const char* name;
        std::vector<const char*> devices;  // nullptr: no folder at all
        bool gpu;
    } cases[] = {
        {"a GPU: a card and its render node", {"card0", "renderD128"}, true},
        {"a display-only device", {"card0"}, false},
        {"an empty folder", {}, false},
        {"no folder (a container, a VM)", {nullptr}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dri = fresh_dir("dri");
        // fresh_dir has just made the folder, so the case without one must take it away again. The
        // empty check comes first because an empty list has no first entry to look at.
        if (!c.devices.empty() && !c.devices[0]) fs::remove_all(dri);
        for (const char* d : c.devices)
            if (d) std::ofstream(dri / d) << "";
        EXPECT_EQ(has_render_node(dri), c.gpu);
        fs::remove_all(dri);
    }
}

// The error text tells the two empty results apart: no file gives no placement and no error, a bad
// file gives no placement and an error. Sizes out of range are pulled in (5 becomes 320, 1e9
// becomes 16384), but a negative size rejects the whole file.
TEST(WindowPlacement, RemembersTheSizeAndShrugsOffABadFile) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        std::optional<WindowPlacement> want;
        bool error;
    } cases[] = {
        {"no file yet", nullptr, std::nullopt, false},
        {"a good file", R"({"width": 1600, "height": 900, "fullscreen": true})", WindowPlacement{1600, 900, true},
         false},
        {"without fullscreen", R"({"width": 1000, "height": 700})", WindowPlacement{1000, 700, false}, false},
        {"tiny and huge are clamped", R"({"width": 5, "height": 1e9})", WindowPlacement{320, 16384, false}, false},
        {"not JSON", "{width: 1600", std::nullopt, true},
        {"not an object", "[1600, 900]", std::nullopt, true},
        {"a size that is text", R"({"width": "big", "height": 900})", std::nullopt, true},
        {"negative", R"({"width": -1600, "height": 900})", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder data(fresh_dir("placement"));
        if (c.text) {
            ASSERT_TRUE(data.write_text("window.json", c.text));
        }
        std::string error;
        const auto got = load_window_placement(data, &error);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->width, c.want->width);
            EXPECT_EQ(got->height, c.want->height);
            EXPECT_EQ(got->fullscreen, c.want->fullscreen);
        }
        EXPECT_EQ(!error.empty(), c.error) << error;
        if (c.text && c.error) {
            EXPECT_EQ(*data.read_text("window.json"), c.text) << "a bad file is left for the player";
        }
    }
    DataFolder data(fresh_dir("placement_round"));
    ASSERT_TRUE(save_window_placement(data, {1111, 777, false}));
    const auto back = load_window_placement(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 1111);
    EXPECT_EQ(back->height, 777);
}

struct FrontEndTest : ::testing::Test {
    OffscreenVideo video;  // keeps SDL video up while the front end opens and closes its own
    void SetUp() override { ASSERT_TRUE(video.ok) << SDL_GetError(); }

    // Without vsync each frame() call moves the world by one step, which lets a test count frames
    // exactly. The test of long frames turns vsync on for itself.
    static WindowOptions options(const fs::path& data) {
        WindowOptions o;
        o.config_dir = data;
        o.software_renderer = true;
        o.vsync = false;
        o.sound = false;
        return o;
    }
};

TEST_F(FrontEndTest, RunsFramesAtTheDrawableSizeAndRemembersTheWindow) {
    const fs::path dir = fresh_dir("front_end");
    DataFolder data(dir);
    // Saved before open(), which takes the window's size from this folder. The 1920 x 1080 given
    // to the World below gives way to 800 x 500 at attach().
    ASSERT_TRUE(save_window_placement(data, {800, 500, false}));
    SdlFrontEnd fe(options(dir));
    ASSERT_TRUE(fe.open());
    int ww = 0, wh = 0;
    SDL_GetWindowSize(fe.window(), &ww, &wh);
    EXPECT_EQ(ww, 800);
    EXPECT_EQ(wh, 500);

    World w(WorldConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, {}, 1920, 1080});
    w.create_scene("test");
    fe.attach(w);
    EXPECT_EQ(w.screen_width(), 800);
    EXPECT_EQ(w.screen_height(), 500);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(fe.frame(w));
    EXPECT_EQ(w.time().frame, 3u);
    EXPECT_LE(w.time().unscaled_delta, 0.1);

    SDL_SetWindowSize(fe.window(), 640, 400);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // The event names this window but its size fields stay zero, so the 640 x 400 expected below
    // has to come from the window itself.
    resized.window.windowID = SDL_GetWindowID(fe.window());
    SDL_PushEvent(&resized);
    ASSERT_TRUE(fe.frame(w));
    EXPECT_EQ(w.screen_width(), 640) << "the game's screen follows the window";
    EXPECT_EQ(w.screen_height(), 400);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(fe.frame(w));
    // Three frames and the one after the resize make four; the frame() that met the quit must not
    // add a fifth.
    EXPECT_EQ(w.time().frame, 4u) << "no frame runs after the window closed";
    fe.detach(w);

    Session none(SessionConfig{});
    EXPECT_EQ(fe.run(none), 0);  // nothing running: just remembers the window
    const auto saved = load_window_placement(data);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 640);
    EXPECT_EQ(saved->height, 400);
}

// Paced by the screen, the window moves the game in steps of 1/60 s: a long frame is caught up (at most
// StepClock::kMaxSteps at once) and drawn once, so game time keeps to the wall clock on a slow machine.
TEST_F(FrontEndTest, ALongFrameIsCaughtUpInWholeSteps) {
    WindowOptions o = options(fresh_dir("front_end_steps"));
    o.vsync = true;
    SdlFrontEnd fe(o);
    ASSERT_TRUE(fe.open());
    World w(WorldConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, {}, 1920, 1080});
    w.create_scene("test");
    fe.attach(w);
    // Two frames settle the clock first, so the third measures little more than the delay.
    ASSERT_TRUE(fe.frame(w));
    ASSERT_TRUE(fe.frame(w));
    const std::uint64_t before = w.time().frame;
    SDL_Delay(100);
    ASSERT_TRUE(fe.frame(w));
    const std::uint64_t steps = w.time().frame - before;
    // A step lasts 1/60 s, about 16.7 ms, so 100 ms hold six. SDL_Delay may oversleep, which is
    // why more are allowed, up to the cap.
    EXPECT_GE(steps, 6u) << "100 ms owe six steps";
    EXPECT_LE(steps, static_cast<std::uint64_t>(StepClock::kMaxSteps));
    EXPECT_DOUBLE_EQ(w.time().unscaled_delta, StepClock::kStep);
    fe.detach(w);
}

TEST_F(FrontEndTest, LosingFocusPausesSoundAndGettingItBackResumes) {
    SdlFrontEnd fe(options(fresh_dir("focus")));
    ASSERT_TRUE(fe.open());
    World w(WorldConfig{{}, {}, {}, 640, 360});
    auto audio = std::make_unique<HeadlessAudio>();
    // The world takes ownership in set_audio, so this plain pointer is kept for asking about the
    // voice.
    HeadlessAudio* sound = audio.get();
    w.set_audio(std::move(audio));
    fe.attach(w);
    AudioClip clip{"sfx/long", 60.0, nullptr};
    const VoiceId v = sound->play(clip, {});
    ASSERT_TRUE(fe.frame(w));

    auto focus = [&](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(fe.window());
        SDL_PushEvent(&e);
    };
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(fe.frame(w));
    // Read after the frame that handled the lost focus, so the two frames that follow must leave
    // the position exactly as it is.
    const double paused_at = sound->position(v);
    ASSERT_TRUE(fe.frame(w));
    ASSERT_TRUE(fe.frame(w));
    EXPECT_EQ(sound->position(v), paused_at);
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(fe.frame(w));
    EXPECT_GT(sound->position(v), paused_at);
    fe.detach(w);
}

TEST_F(FrontEndTest, RunWindowBootsTheGameAndQuitsCleanly) {
    const fs::path dir = fresh_dir("run_window");
    SessionConfig cfg;
    cfg.content_dir = FIRELINE_CONTENT_DIR;
    cfg.asset_dir = FIRELINE_ASSET_DIR;
    cfg.data_dir = dir;
    cfg.first_scene = "sample";  // the runtime's own sample range, not the game's content
    Session session(cfg);
    WindowOptions o = options(dir);
    o.max_frames = 5;
    EXPECT_EQ(run_window(o, session, {}), 0);
    EXPECT_FALSE(session.running()) << "the session was quit";
    EXPECT_TRUE(load_window_placement(DataFolder(dir))) << "the window was remembered";

    // The same content with a first scene that does not exist: run_window must return 1 and say
    // why on stderr, so the capture has to start before the call.
    Session broken(SessionConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, dir, 1280, 720, "no_such_scene"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_window(o, broken, {}), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("first scene did not load"), std::string::npos);
}

TEST_F(FrontEndTest, WithoutADisplayItSaysSoInOneLine) {
    // Only this test's own start of SDL may be running, so the bogus driver is really tried.
    video.stop();
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    setenv("SDL_VIDEODRIVER", "no_such_video_driver", 1);
    testing::internal::CaptureStderr();
    SdlFrontEnd fe(options(fresh_dir("nodisplay")));
    const bool opened = fe.open();
    const std::string err = testing::internal::GetCapturedStderr();
    // The environment belongs to the whole process, so the offscreen driver is put back for the
    // tests that run later.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_FALSE(opened);
    // rfind from position 0 matches only at the very start, so nothing may be printed before this
    // text. With the single newline counted below, the message is held to one line, the reason in
    // its brackets.
    EXPECT_EQ(err.rfind("fireline: no display available (", 0), 0u) << err;
    EXPECT_NE(err.find("); run with --headless\n"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
}  // namespace fireline_test
