// fireline in the browser: the data folder on IndexedDB, the window on the page's canvas, one frame per screen
// refresh. The browser paces the frames; nothing here blocks.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop_host/desktop_host.h"
#include "platform/audio/sound_log.h"
#include "platform/backend/headless/scenario.h"
#include "platform/backend/headless/snapshot.h"
#include "platform/backend/sdl/sdl_front_end.h"
#include "platform/draw_ratio.h"
#include "platform/files/data_folder.h"
#include "platform/locale.h"
#include "platform/net/web_loader.h"
#include "platform/session.h"
#include "platform/store/settings_store.h"
#include "settings/save_load_GlobalSettings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataDir = "/data";

struct Game {
    std::unique_ptr<platform::Session> session;
    std::unique_ptr<platform::SdlFrontEnd> fe;
    std::unique_ptr<platform::DrawRatio> ratio;
    double last_frame = 0;  // emscripten_get_now() of the last frame, ms
    bool booted = false;
    bool gun_view = false;
    std::uint64_t frames = 0;
    std::uint64_t saves = 0;
    std::uint64_t writes = 0;  // the data folder's files written, at the last copy to IndexedDB
};
Game* game = nullptr;

bool data_ready() {
    return EM_ASM_INT({ return Module.firelineDataReady && Module.firelineNameReady ? 1 : 0; }) != 0;
}

// Writes the data folder back to IndexedDB; the page does the same when it is hidden or closed.
void sync_data() {
    EM_ASM({
        if (Module.firelineSyncing) {
            Module.firelineSyncAgain = true;
            return;
        }
        Module.firelineSyncing = true;
        FS.syncfs(
            false, function(err) {
                Module.firelineSyncing = false;
                if (err) console.warn("fireline: could not keep the settings: " + err);
                if (Module.firelineSyncAgain) {
                    Module.firelineSyncAgain = false;
                    Module._fireline_web_hidden();
                }
            });
    });
}

void fit_window() {
    if (!game->fe || !game->fe->window()) return;
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    if (w < 1 || h < 1) return;
    // SDL sizes the canvas at the drawing ratio each time; the renderer takes its new size from the event.
    SDL_SetWindowSize(game->fe->window(), static_cast<int>(w), static_cast<int>(h));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.windowID = SDL_GetWindowID(game->fe->window());
    e.window.data1 = static_cast<int>(w);
    e.window.data2 = static_cast<int>(h);
    SDL_PushEvent(&e);
}

// Whether a streamed part of the download has arrived (its marker file is written with the rest of it).
bool part_in(const char* marker) {
    static std::vector<std::string> in;
    if (std::find(in.begin(), in.end(), marker) != in.end()) return true;
    std::error_code ec;
    if (!fs::exists(fs::path(FIRELINE_ASSET_DIR).parent_path() / marker, ec)) return false;
    in.emplace_back(marker);
    return true;
}

void set_draw_ratio(double r) {
    EM_ASM({ Module.firelineDrawRatio = $0; }, r);
}

// The canvas's CSS size changes without a window resize too (the safe area's insets, a toolbar): the window
// follows it each frame.
void follow_canvas() {
    static double last_w = 0, last_h = 0;
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    if (w == last_w && h == last_h) return;
    last_w = w, last_h = h;
    fit_window();
}

// Steps the drawing ratio down while frames run long, up while they are short.
void judge_frame() {
    const double now = emscripten_get_now();
    const double interval = game->last_frame > 0 ? (now - game->last_frame) / 1000 : 0;
    game->last_frame = now;
    if (!game->ratio || !game->ratio->frame(interval, now / 1000)) return;
    set_draw_ratio(game->ratio->ratio());
    fit_window();
    if (game->session && game->session->running())
        game->session->world().log().info("web: drawing at " + std::to_string(game->ratio->ratio()).substr(0, 4) +
                                          " pixels per CSS pixel");
}

// On the web the banner feed ("bannerFeed") and the board ("boardServer") come only from content/app.json: the
// page's own server, or one that allows it (CORS).
std::string app_server(const char* key, const char* without) {
    std::ifstream in(fs::path(FIRELINE_CONTENT_DIR) / "app.json");
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    const std::string base = doc.is_object() ? doc.value(key, std::string()) : std::string();
    std::string why;
    if (base.empty() || platform::feed_base_ok(base, &why)) return base;
    std::fprintf(stderr, "fireline: content/app.json %s: %s; %s\n", key, why.c_str(), without);
    return {};
}

// The desktop host, built as the desktop's entry point builds it.
platform::Session::HostFactory host_factory() {
    // The page asks for the name once and keeps it beside the data; empty keeps the stored profile.
    std::string profile;
    if (char* name = reinterpret_cast<char*>(EM_ASM_INT({
            const name = Module.firelineProfileName || "";
            const n = lengthBytesUTF8(name) + 1;
            const p = _malloc(n);
            stringToUTF8(name, p, n);
            return p;
        }))) {
        profile = name;
        std::free(name);
    }
    return fireline::desktop_host_factory(fireline::desktop_host_options(FIRELINE_CONTENT_DIR, std::move(profile)));
}

// The browser's own language for the page (navigator.language, "de-DE"), as a code.
std::string browser_language() {
    const char* tag = emscripten_run_script_string("navigator.language || ''");
    return platform::language_of_locale(tag ? tag : "");
}

bool boot() {
    platform::SessionConfig c;
    c.content_dir = FIRELINE_CONTENT_DIR;
    c.asset_dir = FIRELINE_ASSET_DIR;
    c.data_dir = kDataDir;
    c.log_to_stdout = true;  // the page's console
    c.banner_feed = app_server("bannerFeed", "no banners");
    c.board_server = app_server("boardServer", "no online board");
    c.system_language = browser_language();
    game->session = std::make_unique<platform::Session>(c);
    platform::WindowOptions wo;
    wo.config_dir = kDataDir;
    wo.vsync = true;  // the main loop on requestAnimationFrame: one frame per screen refresh
    game->ratio = std::make_unique<platform::DrawRatio>(EM_ASM_DOUBLE({ return window.devicePixelRatio || 1; }));
    set_draw_ratio(game->ratio->ratio());
    game->fe = std::make_unique<platform::SdlFrontEnd>(wo);
    if (!game->fe->open()) return false;
    fit_window();
    platform::SdlFrontEnd* fe = game->fe.get();
    if (!game->session->boot(host_factory(), [fe](platform::World& w) {
            fe->attach(w);
            // The page streams most of the game behind the loading screen (tools/web/pack): scene loads wait
            // for the menu's part, opening a gun for the guns' part; each ends with a marker file.
            w.set_load_gate([] { return part_in("rest.ready"); });
            // The Vibration switch buzzes the phone itself.
            w.rumbler = [](double seconds) {
                const int ms = static_cast<int>(std::clamp(seconds, 0.0, 2.0) * 1000);
                return EM_ASM_INT({ return Module.firelineVibrate ? (Module.firelineVibrate($0) ? 1 : 0) : 0; }, ms) !=
                       0;
            };
            w.set_files_gate([] { return part_in("guns.ready"); });
            // Links open in a new tab through the one address rule; a shared text goes to the phone's share sheet,
            // or the clipboard where there is none.
            w.url_opener = [&w](const std::string& url) {
                std::string why;
                if (!platform::open_in_browser(url, &why)) w.log().warning("could not open " + url + ": " + why);
            };
            w.clipboard_writer = [](const std::string& text) {
                EM_ASM(
                    {
                        const text = UTF8ToString($0);
                        if (navigator.share) navigator.share({text : text}).catch(function(){});
                        else if (navigator.clipboard) navigator.clipboard.writeText(text).catch(function(){});
                    },
                    text.c_str());
            };
        })) {
        std::fprintf(stderr, "fireline: the first scene did not load; see the log\n");
        return false;
    }
    return true;
}

void frame(void*) {
    // The measurement script's record of when each frame began (off unless it asks).
    EM_ASM({
        if (Module.firelineFrameLog) Module.firelineFrameLog.push(performance.now());
    });
    if (!game->booted) {
        if (!data_ready()) return;  // IndexedDB still filling the data folder
        game->booted = true;
        if (!boot()) {
            emscripten_cancel_main_loop();
            EM_ASM({
                if (Module.firelineFailed) Module.firelineFailed();
            });
        } else {
            EM_ASM({
                if (Module.firelineStarted) Module.firelineStarted();
            });
        }
        return;
    }
    judge_frame();
    follow_canvas();
    platform::Session& s = *game->session;
    if (!s.running() || !game->fe->frame(s.world())) {
        if (s.running()) {
            s.world().guarded("save on quit", [&] { s.world().store().save(); });
            s.quit();
        }
        sync_data();
        emscripten_cancel_main_loop();
        EM_ASM({
            if (Module.firelineEnded) Module.firelineEnded();
        });
        return;
    }
    // A phone may drop a hidden tab without a word: every change is kept at the end of its frame.
    platform::World& w = s.world();
    // A switch flipped in an open settings panel is kept at once (the panel stores them only when it closes).
    if (game->frames % 10 == 0)
        if (platform::GameObject* o = w.find_with("save_load_GlobalSettings"))
            if (auto* panel = o->get<fireline::save_load_GlobalSettings>())
                w.guarded("keep the switches", [&] { panel->store_switches(); });
    // The screen stays on while a gun is in view (the gun view's group is up).
    if (++game->frames % 15 == 0) {
        const bool gun = w.find("InitMenuMain") != nullptr;
        if (gun != game->gun_view) {
            game->gun_view = gun;
            EM_ASM(
                {
                    if (Module.firelineWakeLock) Module.firelineWakeLock(!!$0);
                },
                gun ? 1 : 0);
        }
    }
    if (w.store().dirty()) w.guarded("save", [&] { w.store().save(); });
    // The desktop host's own files (profile, boards, drill results) are written straight to the data folder.
    const std::uint64_t writes = w.data() ? w.data()->writes() : 0;
    if (w.store().saves() != game->saves || writes != game->writes) {
        game->saves = w.store().saves();
        game->writes = writes;
        sync_data();
    }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void fireline_web_hidden() {
    // The page is hidden or closing: keep every setting now, a phone may never show it again; switches flipped
    // in a settings panel still open count too.
    if (game && game->session && game->session->running()) {
        platform::World& w = game->session->world();
        w.guarded("save on hide", [&] {
            if (platform::GameObject* o = w.find_with("save_load_GlobalSettings"))
                if (auto* panel = o->get<fireline::save_load_GlobalSettings>()) panel->store_switches();
            w.store().save();
        });
    }
    sync_data();
}

// The page's window into the game, for its smoke test: "locate PATH" gives where to touch an object, in CSS
// pixels from the top left ("" when it is not there); "snapshot" the state a headless run dumps; "fetch URL"
// starts a download through the game's own loader (3 s in all, 2 s to hear anything), "send METHOD URL BODY" a
// request with a JSON body and a token header as the board client sends them, and "fetched" lists how each ended.
std::vector<std::shared_ptr<platform::WebRequest>> test_fetches;
extern "C" EMSCRIPTEN_KEEPALIVE const char* fireline_web_query(const char* what) {
    static std::string answer;
    answer.clear();
    if (!game || !game->session || !game->session->running() || !what) return answer.c_str();
    platform::World& w = game->session->world();
    const std::string q = what;
    w.guarded("web query", [&] {
        if (q == "snapshot") {
            answer = platform::snapshot_text(platform::snapshot(w, nullptr));
        } else if (q == "clock") {
            // The few numbers a measurement reads often: cheaper than a whole snapshot.
            const platform::Time& t = w.time();
            nlohmann::json counts = nlohmann::json::object();
            for (auto& [clip, n] : w.service<platform::SoundLog>().counts()) counts[clip] = n;
            answer = nlohmann::json{
                {"frame", t.frame},
                {"time", t.time},
                {"realtime", t.realtime},
                {"scene", w.active_scene() ? w.active_scene()->name() : std::string()},
                {"screen", {w.screen_width(), w.screen_height()}},
                {"soundCounts",
                 counts}}.dump();
        } else if (q.rfind("fetch ", 0) == 0) {
            platform::WebOptions o;
            o.timeout_seconds = 3;
            o.connect_timeout_seconds = 2;
            test_fetches.push_back(w.web().get(q.substr(6), o));
        } else if (q.rfind("send ", 0) == 0) {
            const auto url_at = q.find(' ', 5),
                       body_at = q.find(' ', url_at == std::string::npos ? q.size() : url_at + 1);
            if (url_at == std::string::npos) return;
            platform::WebSend s;
            s.method = q.substr(5, url_at - 5);
            s.body = body_at == std::string::npos ? "" : q.substr(body_at + 1);
            s.headers = {"Content-Type: application/json", "X-Board-Token: smoke-test-token"};
            platform::WebOptions o;
            o.timeout_seconds = 3;
            o.connect_timeout_seconds = 2;
            test_fetches.push_back(w.web().send(q.substr(url_at + 1, body_at - url_at - 1), std::move(s), o));
        } else if (q == "fetched") {
            nlohmann::json list = nlohmann::json::array();
            for (const auto& r : test_fetches)
                list.push_back({{"url", r->url()},
                                {"done", r->done()},
                                {"ok", r->ok()},
                                {"status", r->status()},
                                {"error", r->error()},
                                {"bytes", r->body().size()},
                                {"retryAfter", r->header("Retry-After")},
                                {"text", r->text().substr(0, 1024)}});
            answer = platform::snapshot_text(list);
        } else if (q.rfind("locate ", 0) == 0) {
            platform::GameObject* o = w.find_path(q.substr(7));
            if (!o) return;
            const auto p = platform::screen_point_of(*o);
            if (!p) return;
            // Screen pixels (origin bottom left) to the canvas's CSS pixels (origin top left).
            double cw = 0, ch = 0;
            emscripten_get_element_css_size("#canvas", &cw, &ch);
            const double sx = cw / std::max(1, w.screen_width()), sy = ch / std::max(1, w.screen_height());
            answer = std::to_string(p->x * sx) + "," + std::to_string(ch - p->y * sy);
        }
    });
    return answer.c_str();
}

int main() {
    game = new Game();  // lives as long as the page
    EM_ASM({
        FS.mkdir("/data");
        FS.mount(IDBFS, {}, "/data");
        FS.syncfs(
            true, function(err) {
                if (err) console.warn("fireline: stored settings could not be read: " + err);
                Module.firelineDataReady = true;
            });
    });
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false,
                                   [](int, const EmscriptenUiEvent*, void*) -> EM_BOOL {
                                       fit_window();
                                       return false;
                                   });
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
    return 0;
}
