// fireline: play in a window, or run headless (scenarios, tests).

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "desktop_host/desktop_host.h"
#include "desktop_host/player_files.h"
#include "platform/backend/headless/scenario.h"
#include "platform/camera/camera_service.h"
#include "platform/files/data_folder.h"
#include "platform/files/game_data.h"
#include "platform/files/player_folders.h"
#include "platform/image/picture.h"
#include "platform/locale.h"
#include "platform/net/web_loader.h"
#include "platform/session.h"

#ifdef FIRELINE_HAS_SDL
#ifdef FIRELINE_HAS_V4L2
#include "platform/backend/v4l2/v4l2_cameras.h"
#endif
#include "platform/backend/sdl/fonts.h"
#include "platform/backend/sdl/offscreen.h"
#include "platform/backend/sdl/sdl_front_end.h"
#include "platform/backend/sdl/sdl_renderer.h"
#endif

#ifndef FIRELINE_VERSION
// Stands in when the build passes no version of its own; `--version` prints whichever is defined.
#define FIRELINE_VERSION "0.0.0"
#endif
#ifndef FIRELINE_APP_ID
// Also a fallback for the build's own value. It goes into the window's options, so headless runs
// never use it.
#define FIRELINE_APP_ID "io.github.fireline.Fireline"
#endif

namespace fs = std::filesystem;

namespace {

// Printed on stdout by `--help`; usage_error() only points to it. The defaults and limits named
// here are typed by hand: 1920x1080 and 120 frames repeat the initial values in Options, so change
// both together. A new option that takes a value needs a line here, a branch in parse() and an
// entry in kValueOptions.
const char* kUsage =
    "usage: fireline [--headless] [--scenario FILE] [--data-dir DIR] [--screen WxH] [--profile NAME] [--help]\n"
    "                [--content-dir DIR] [--camera-test] [--frames N] [--version]\n"
    "                [--banner-feed BASE] [--board BASE] [--language CODE]\n"
    "       fireline --screenshot FILE [--frames N] [--scenario FILE] [--screen WxH]\n"
    "  (no options)        play in a window\n"
    "  --headless          run without a window (with --scenario: play the script and print the game log)\n"
    "  --scenario FILE     the scenario script to play\n"
    "  --data-dir DIR      keep every file of the player in DIR (default: the XDG data, config, cache and state\n"
    "                      folders; headless: a fresh temporary folder)\n"
    "  --screen WxH        screen size in pixels (default 1920x1080 headless)\n"
    "  --profile NAME      the name you sign in and score under (default: your account's user name; remembered)\n"
    "  --content-dir DIR   the game's data: DIR holds content/ and assets/ (default: share/fireline beside the\n"
    "                      installed binary, else the build tree's copy)\n"
    "  --screenshot FILE   draw with the real renderer (no display needed) and write a PNG after the scenario,\n"
    "                      or after --frames N frames (default 120) of the game\n"
    "  --banner-feed BASE  the server of the menu's banners, an http or https address without a trailing /\n"
    "                      (make banner-feed serves the sample one). Without it no banner is requested from\n"
    "                      anywhere and none is shown; only a window may take \"bannerFeed\" from content/app.json\n"
    "  --board BASE        the online board's server, an http or https address without a trailing / (make board\n"
    "                      starts one). Runs are posted only once \"Post my name and drill replays\" is on in the\n"
    "                      settings; only a window may take \"boardServer\" from content/app.json\n"
    "  --language CODE     the system's language as the game hears it, a code such as de (default: a window's\n"
    "                      locale, LC_ALL, LC_MESSAGES or LANG; headless runs: none, so English); a language\n"
    "                      chosen in the settings comes first\n"
    "  --frames N          in a window: close it after N frames\n"
    "  --camera-test       the window's only camera is a synthetic front one, \"test-pattern\", 1280 x 720\n"
    "  --help              this text; --version: the game's version\n"
    "  (an option with a value may also be written --name=value, such as --screen=1280x720)\n";

// What the command line asked for. An unset optional means the option wasn't given, which leaves
// room for a later fallback: run_windowed() then turns to content/app.json or the environment,
// while a headless run keeps the defaults of SessionConfig. parse() fills everything but
// game_data, which main() adds before either run starts.
struct Options {
    bool headless = false;
    std::optional<fs::path> scenario;
    std::optional<fs::path> data_dir;
    int width = 1920, height = 1080;
    // Tells a typed size from the default one. The session gets width and height either way, but
    // the window takes them only when this is set and otherwise keeps the size WindowOptions
    // starts with.
    bool screen_given = false;
    std::optional<fs::path> screenshot;
    // Read without frames_given only by a screenshot run that has no scenario.
    int frames = 120;
    std::string profile;
    bool camera_test = false;
    std::optional<fs::path> content_dir;
    platform::GameData game_data;  // where content/ and assets/ were found
    std::optional<std::string> banner_feed;
    std::optional<std::string> board;
    std::optional<std::string> language;
    // Needed because frames is 120 even when nobody asked: a window that went by frames alone
    // would close itself after 120 frames.
    bool frames_given = false;
};

// Exits with 2, so a caller can tell a mistyped command from a run that failed with 1. Being
// noreturn, it lets parse() use a checked value right after the check, as `--screen` does with *w
// and *h.
[[noreturn]] void usage_error(const std::string& message) {
    std::cerr << "fireline: " << message << " (try --help)\n";
    std::exit(2);
}

// The options that take a value. Each is also accepted as --name=value, which is split into "--name" "value"
// before parse() reads the line, so both spellings meet the same checks.
constexpr std::string_view kValueOptions[] = {"--scenario",    "--data-dir",   "--content-dir", "--profile",
                                              "--banner-feed", "--screenshot", "--frames",      "--screen",
                                              "--language",    "--board"};

// Returns its own strings rather than views, because main() hands out writable pointers into them.
// The program's name at index 0 is copied whole even if its path holds a '='.
std::vector<std::string> spelled_apart(int argc, char** argv) {
    std::vector<std::string> out;
    for (int i = 0; i < argc; ++i) {
        const std::string_view a = argv[i];
        const auto eq = a.find('=');
        // Only the listed options are split. `--headless=1` stays one word, which parse() then
        // refuses as an unknown argument.
        const bool takes_value =
            i > 0 && a.rfind("--", 0) == 0 && eq != std::string_view::npos &&
            std::find(std::begin(kValueOptions), std::end(kValueOptions), a.substr(0, eq)) != std::end(kValueOptions);
        // The cut is at the first '=', so a value may hold more of them: `--data-dir=a=b` becomes
        // `--data-dir` and `a=b`. With nothing after the '=', an empty word is still added, so the
        // option meets its own check for empty values and doesn't swallow the next argument.
        if (takes_value) {
            out.emplace_back(a.substr(0, eq));
            out.emplace_back(a.substr(eq + 1));
        } else {
            out.emplace_back(a);
        }
    }
    return out;
}

// One side of WxH: digits only, 1 to 16384 (a value that wraps an int is refused, not taken modulo).
std::optional<int> pixels(const std::string& s) {
    int n = 0;
    // from_chars skips no spaces and takes no '+'. It does read a minus, so "-5" gives -5 and
    // falls to the n < 1 test; "12a" stops at the 'a', so end isn't the end of the text;
    // "99999999999" comes back with an error in ec.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || n < 1 || n > 16384) return std::nullopt;
    return n;
}

// Reads the line from left to right, so a repeated option keeps its last value and the first bad
// one ends the program. Tests that involve two options wait until the loop is over, which is why
// the order of the options doesn't matter there.
Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures i by reference and steps it forward, so the loop doesn't read the value again
        // as an option. Call it once for each value.
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) usage_error(std::string(name) + " needs a value");
            return argv[++i];
        };
        // An empty path would quietly mean the working folder, or nothing at all.
        auto path_value = [&](const char* name) -> fs::path {
            const std::string v = value(name);
            if (v.empty()) usage_error(std::string(name) + " wants a path, got an empty one");
            return v;
        };
        // Leaves at once: arguments after this one aren't looked at, and neither the game's data
        // nor a font has to be present.
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (a == "--version") {
            std::cout << "fireline " << FIRELINE_VERSION << "\n";
            std::exit(0);
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--scenario") {
            o.scenario = path_value("--scenario");
        } else if (a == "--data-dir") {
            o.data_dir = path_value("--data-dir");
        } else if (a == "--content-dir") {
            o.content_dir = path_value("--content-dir");
        } else if (a == "--profile") {
            o.profile = value("--profile");
            std::string why;
            if (!fireline::clean_profile_name(o.profile, &why))
                usage_error("--profile wants a name of 1 to 24 printable characters (" + why + "), got " +
                            fireline::quoted_name(o.profile));
        } else if (a == "--camera-test") {
            o.camera_test = true;
        } else if (a == "--banner-feed") {
            std::string why;
            o.banner_feed = value("--banner-feed");
            // The same rule app_server() applies to content/app.json, but a bad address typed here
            // ends the program, while one in the file is only reported and dropped.
            if (!platform::feed_base_ok(*o.banner_feed, &why)) usage_error("--banner-feed: " + why);
        } else if (a == "--board") {
            std::string why;
            o.board = value("--board");
            if (!platform::feed_base_ok(*o.board, &why)) usage_error("--board: " + why);
        } else if (a == "--language") {
            const std::string v = value("--language");
            // Keeps the code language_of_locale() makes of the text, not the text itself. If
            // nothing comes out, the option is refused, so it can't pass for a run without a
            // language.
            o.language = platform::language_of_locale(v);
            if (o.language->empty()) usage_error("--language wants a language code such as de, got '" + v + "'");
        } else if (a == "--screenshot") {
            o.screenshot = path_value("--screenshot");
        } else if (a == "--frames") {
            const std::string v = value("--frames");
            char* end = nullptr;
            // end shows where the number stopped: for "12x" it points at the 'x' and the value is
            // refused. A number too big for a long comes back as the largest or smallest long,
            // which the range test catches, so the cast to int below can't lose anything.
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || n < 1 || n > 100000)
                usage_error("--frames wants a count from 1 to 100000, got '" + v + "'");
            o.frames = static_cast<int>(n);
            o.frames_given = true;
        } else if (a == "--screen") {
            const std::string v = value("--screen");
            // "1280x720" has its x at 4, giving "1280" and "720". A second x lands in the height,
            // so "1x2x3" fails in pixels() on "2x3". Without any x both sides must be skipped:
            // npos + 1 wraps to 0 and would read the whole text as the height.
            const auto x = v.find_first_of("xX");
            const auto w = x == std::string::npos ? std::nullopt : pixels(v.substr(0, x));
            const auto h = x == std::string::npos ? std::nullopt : pixels(v.substr(x + 1));
            if (!w || !h) usage_error("--screen wants WxH from 1x1 to 16384x16384, such as 1280x720, got '" + v + "'");
            o.width = *w, o.height = *h, o.screen_given = true;
        } else {
            usage_error("unknown argument '" + a + "'");
        }
    }
    // `--screenshot` is enough on its own because main() sends it to run_headless() too.
    if (o.scenario && !o.headless && !o.screenshot) usage_error("--scenario needs --headless or --screenshot");
    // Asked before anything is played, so an unusable target doesn't cost a whole scenario first.
    if (std::string why; o.screenshot && !platform::picture_target_ok(*o.screenshot, &why))
        usage_error("--screenshot: " + why);
    // The synthetic camera is added only by the host wrapper in run_windowed(), so the option
    // would do nothing in the other runs.
    if (o.camera_test && (o.headless || o.screenshot))
        usage_error("--camera-test is for the window; scripts add their cameras with the camera command");
    return o;
}

// A headless run without --data-dir never touches the player's own data.
struct TempFolder {
    // Empty when no folder could be made; the destructor goes by that.
    fs::path path;
    TempFolder() {
        // mkdtemp writes the final name over the six X's, so it needs a buffer it may change, not
        // a literal.
        std::string tmpl = (fs::temp_directory_path() / "fireline-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code form reports a failure instead of throwing, and an exception leaving a
        // destructor would end the program.
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// The part of the setup both kinds of run share. It reads game_data, so main() must have filled
// that in. Unset options leave the defaults of SessionConfig alone; run_windowed() puts its own
// fallbacks in afterwards.
platform::SessionConfig session_config(const Options& o, const fs::path& data_dir) {
    platform::SessionConfig c;
    c.content_dir = o.game_data.content;
    c.asset_dir = o.game_data.assets;
    c.data_dir = data_dir;
    c.screen_width = o.width;
    c.screen_height = o.height;
    if (o.banner_feed) c.banner_feed = *o.banner_feed;
    if (o.board) c.board_server = *o.board;
    if (o.language) c.system_language = *o.language;
    return c;
}

// A window may take its banner feed ("bannerFeed") and board ("boardServer") from content/app.json; a bad one there
// is said once and not used.
std::string app_server(const fs::path& content_dir, const char* key, const char* without) {
    // A missing file needs no test of its own: parsing the failed stream throws, and the catch
    // below turns that into "no server". A broken file, or a key whose value isn't a string, ends
    // the same quiet way.
    std::ifstream in(content_dir / "app.json");
    try {
        const auto doc = nlohmann::json::parse(in);
        const std::string base = doc.value(key, std::string());
        std::string why;
        // An empty base means the key is absent or blank, which is no mistake, so it returns
        // without a message.
        if (base.empty() || platform::feed_base_ok(base, &why)) return base;
        std::cerr << "fireline: content/app.json " << key << ": " << why << "; " << without << "\n";
    } catch (const std::exception&) {
    }
    return {};
}

// The desktop's host, for the window and for scenarios that ask for it with `host desktop`.
platform::Session::HostFactory desktop_host(const Options& o) {
    return fireline::desktop_host_factory(fireline::desktop_host_options(o.game_data.content, o.profile));
}

// The picture is the frame after the script; a script that quits leaves the frame just before its quit.
int screenshot_run(const Options& o, platform::ScenarioRunner& runner) {
    const std::string file = o.screenshot->string();
    bool taken_at_quit = false;
#ifdef FIRELINE_HAS_SDL
    // Runs while the world still exists; once the script has quit there is nothing left to draw.
    // The result is kept for the test after the script.
    runner.before_quit = [&](platform::World& w) { taken_at_quit = platform::save_screenshot(w, *o.screenshot); };
#endif
    // Ends without `quit` on purpose: with `--frames 30` it is "boot", then "frames 30", and the
    // game is still running when the picture is taken below.
    const std::string script = o.scenario ? "" : "boot\nframes " + std::to_string(o.frames) + "\n";
    const int code = o.scenario ? runner.run_file(*o.scenario) : runner.run_text(script);
    if (code != 0) return code;
    if (runner.session().running()) {
        // The picture now comes from the script line below. With the hook still set, a later quit
        // would write the file a second time.
        runner.before_quit = nullptr;
        if (runner.run_text("screenshot \"" + file + "\"\n")) return 1;
        std::cerr << "fireline: wrote " << file << "\n";
        return 0;
    }
    if (taken_at_quit) {
        std::cerr << "fireline: wrote " << file << " (the last frame before the scenario quit)\n";
        return 0;
    }
    std::cerr << "fireline: no picture written: the scenario left no game running to draw (it never booted, or "
                 "ended with kill); end it with the game running, or put `screenshot FILE` where you want one\n";
    return 1;
}

int run_headless(const Options& o) {
    // Declared before the runner, so it is destroyed after it and the folder outlasts the session
    // that writes there. With `--data-dir` it is still made, but stays unused.
    TempFolder temp;
    const fs::path data = o.data_dir ? *o.data_dir : temp.path;
    auto cfg = session_config(o, data);
    // The game's log goes to stdout and this program's own notes to stderr, so the two can be
    // redirected apart.
    cfg.log_to_stdout = true;
    platform::ScenarioRunner runner(cfg, std::cerr);
    runner.desktop_host = desktop_host(o);
#ifdef FIRELINE_HAS_SDL
    // A script's `draw` (the render benches); a screenshot run draws already.
    runner.draw_hook =
        o.screenshot ? platform::Session::WorldHook([](platform::World&) {}) : platform::offscreen_drawing();
    // Screenshots draw every frame through the real renderer, onto a surface of the screen's size.
    std::unique_ptr<platform::OffscreenTarget> target;
    if (o.screenshot) {
        target = std::make_unique<platform::OffscreenTarget>(o.width, o.height);
        if (!target->ok()) {
            std::cerr << "fireline: cannot make a " << o.width << "x" << o.height << " picture to draw on\n";
            return 1;
        }
        runner.world_hook = [&](platform::World& w) { target->attach(w); };
        runner.screenshot = [](platform::World& w, const fs::path& f) { return platform::save_screenshot(w, f); };
    }
#else
    if (o.screenshot) {
        std::cerr << "fireline: this build has no renderer for screenshots\n";
        return 1;
    }
#endif
    // Must come before the scenario test: screenshot_run() plays the scenario itself, and the
    // branch below would play it without taking the final picture.
    if (o.screenshot) return screenshot_run(o, runner);
    if (o.scenario) {
        const int code = runner.run_file(*o.scenario);
        std::cout.flush();
        return code;
    }
    // No script: boot, play five seconds, quit, and say what a useful run adds.
    const int code = runner.run_text("boot\nseconds 5\nquit\n");
    std::cerr << "fireline: played five seconds without a window and quit; add --scenario FILE to play a script "
                 "(see \"Running a scenario\" in README.md), or use --screenshot FILE for a picture\n";
    return code;
}

int run_windowed(const Options& o) {
#ifdef FIRELINE_HAS_SDL
    // XDG's four folders, or everything in the one --data-dir names. An older version's single folder is moved
    // over once, before anything opens its files.
    const auto folders =
        o.data_dir ? platform::PlayerFolders::one(*o.data_dir) : platform::PlayerFolders::from_environment();
    // The move happens before there is a log, so its summary waits here. It is shared because the
    // factory below may be copied: clearing the text through one copy clears it for all, and it is
    // logged once. With `--data-dir` nothing is moved and the text is empty.
    const auto moved = std::make_shared<std::string>(
        o.data_dir ? "" : platform::move_older_layout(folders, fireline::kPlayerFilesOutsideData).summary());
    auto cfg = session_config(o, folders.data);
    cfg.config_dir = folders.config;
    cfg.cache_dir = folders.cache;
    cfg.state_dir = folders.state;
    // The command line wins over content/app.json, and for the language over the environment.
    // Headless runs skip these three fallbacks, so the machine's locale or the shipped file can't
    // change what a script sees.
    if (!o.banner_feed) cfg.banner_feed = app_server(o.game_data.content, "bannerFeed", "no banners");
    if (!o.board) cfg.board_server = app_server(o.game_data.content, "boardServer", "no online board");
    if (!o.language) cfg.system_language = platform::system_language_from_environment();
    cfg.log_to_stderr = true;
    // A scene loading behind the bar takes at most this much of a frame, so the bar keeps moving.
    cfg.build_budget_ms = 4;
    // Banner pictures are decoded and encoded while the frames go on.
    cfg.wait_for_off_frame = false;
    platform::Session session(cfg);
    platform::WindowOptions wo;
    wo.config_dir = folders.config;
    wo.icon = o.game_data.assets / "app" / "icon.png";
    wo.app_id = FIRELINE_APP_ID;
    if (o.screen_given) wo.width = o.width, wo.height = o.height;
    // The window's cameras: the machine's own, or with --camera-test one synthetic front camera instead.
    auto host = desktop_host(o);
    // Copied out so that the lambda holds a plain bool and not a reference to the options.
    const bool camera_test = o.camera_test;
    auto with_cameras = [host, camera_test, moved](platform::World& w) {
        if (!moved->empty()) w.log().info(*moved);  // once, into the log just opened in the state folder
        moved->clear();
        auto& cams = w.service<platform::CameraService>();
        if (camera_test) {
            platform::synthetic_cameras(cams).add({"test-pattern", true, 1280, 720, 0, 0});
        } else {
#ifdef FIRELINE_HAS_V4L2
            cams.set_backend(std::make_unique<platform::V4l2Cameras>());
#endif
        }
        // Comes last, so the cameras are already set up when the desktop host is built.
        return host(w);
    };
    // A window for N frames only (start-up benches); the window otherwise runs until closed.
    if (o.frames_given) wo.max_frames = o.frames;
    return platform::run_window(wo, session, with_cameras);
#else
    (void)o;
    std::cerr << "fireline: this build has no window; run with --headless\n";
    return 1;
#endif
}

}  // namespace

// Returns 1 when the game's data or a usable font is missing, otherwise the code of the run; a bad
// command line has already left with 2.
int main(int argc, char** argv) {
    std::vector<std::string> args = spelled_apart(argc, argv);
    // These point into the strings of args, so args must not grow, shrink or change while they are
    // in use. Unlike the real argv, the list has no null at its end; parse() goes by the count.
    std::vector<char*> arg_ptrs;
    for (auto& a : args) arg_ptrs.push_back(a.data());
    Options o = parse(static_cast<int>(arg_ptrs.size()), arg_ptrs.data());
    // The search needs `--content-dir`, so it follows parse(). A program may be started with an
    // empty argument list, hence the test before argv[0] is read.
    const auto data = platform::find_game_data(o.content_dir, platform::executable_path(argc > 0 ? argv[0] : nullptr));
    if (!data.found) {
        std::cerr << "fireline: " << data.error() << "; name the folder with --content-dir DIR\n";
        return 1;
    }
    o.game_data = *data.found;
#ifdef FIRELINE_HAS_SDL
    // Never a screen without text: with neither the game's own font nor a system one, say so instead of drawing.
    if ((!o.headless || o.screenshot) && platform::ui_font_candidates(o.game_data.assets).empty()) {
        std::cerr << "fireline: no font to draw text with: " << (o.game_data.assets / platform::kBundledUiFont).string()
                  << " is missing and fontconfig finds none; reinstall the game or install fonts-dejavu-core\n";
        return 1;
    }
#endif
    if (o.headless || o.screenshot) return run_headless(o);
    return run_windowed(o);
}
