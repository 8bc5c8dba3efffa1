/*
 * Runs a text script against a headless game session, one command to a line. run_text splits each
 * line, and run_line finds the command's row in a table, checks its arguments and whether a game
 * is booted, then calls its function in Commands. Settings such as date, seed and cameras stay in
 * the runner and are given to each world that boot makes. Pointer and finger commands change
 * stored state, which frames hands to the world before each step. Text that begins with the replay
 * mark goes to run_replay, which accepts far fewer commands.
 */
#include "platform/backend/headless/scenario.h"

#include "platform/backend/headless/replay.h"

#include "platform/input/input.h"
#include "platform/locale.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>

#include "platform/audio/sound_log.h"
#include "platform/backend/headless/snapshot.h"
#include "platform/camera/camera_service.h"
#include "platform/files/data_folder.h"
#include "platform/focus.h"
#include "platform/host/host_methods.h"
#include "platform/input/collider.h"
#include "platform/input/key_names.h"
#include "platform/net/web_loader.h"
#include "platform/registry.h"
#include "platform/render/camera.h"
#include "platform/store/settings_store.h"
#include "platform/ui/rect_transform.h"

namespace platform {

namespace {

using json = nlohmann::json;

// How many of the latest sound starts a snapshot lists (about 200 bytes each).
constexpr std::size_t kSnapshotSounds = 1024;

// Ends the line and the script with it. code is what run_text returns: 1 for an expectation that
// was not met, 2 for a line that could not be carried out.
struct LineError {
    int code;
    std::string message;
    ReplayRefusal refusal = ReplayRefusal::forbidden;  // what it means inside a replay
};

[[noreturn]] void fail(const std::string& m) { throw LineError{2, m}; }

// from_chars skips no blanks and takes no plus sign, and it must use up the whole text: "-5"
// passes, while "+5", "5.0" and "99999999999" fail.
int to_int(const std::string& s, const char* what) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size())
        fail(std::string(what) + " must be a whole number, got '" + s + "'");
    return v;
}

double to_double(const std::string& s, const char* what) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod also reads "inf" and "nan", which the finite test turns away. Comparing end with the
    // end of the text refuses trailing characters, as in "1.5s".
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v))
        fail(std::string(what) + " must be a number, got '" + s + "'");
    return v;
}

// Lets message and call pass on their optional ARG without counting arguments: one that was left
// out becomes a default Arg.
Arg text_arg(const std::vector<std::string>& a, std::size_t i) {
    if (i < a.size()) return a[i];
    return {};
}

// "1,,2" gives three items with an empty one in the middle, but a trailing comma adds none: "1,2,"
// gives two.
std::vector<std::string> csv(const std::string& s) {
    std::vector<std::string> out;
    if (s.empty()) return out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(item);
    return out;
}

// Text that is not JSON stands for itself, so a script can write a plain word without quotes.
// Valid JSON wins, though: 12 becomes a number. To expect the string "12" the quotes must survive
// split, written "\"12\"".
json parse_value(const std::string& s) {
    try {
        return json::parse(s);
    } catch (const std::exception&) {
        return s;
    }
}

bool same(const json& got, const json& want) {
    if (got.is_number() && want.is_number())
        return std::abs(got.get<double>() - want.get<double>()) <= 1e-4 * std::max(1.0, std::abs(want.get<double>()));
    if (got.is_array() && want.is_array()) {
        if (got.size() != want.size()) return false;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (!same(got[i], want[i])) return false;
        return true;
    }
    return got == want;
}

}  // namespace

ScenarioRunner::ScenarioRunner(SessionConfig config, std::ostream& err) : session_(std::move(config)), err_(err) {}

// A session still running is killed rather than quit, so before_quit is not called for it.
ScenarioRunner::~ScenarioRunner() {
    if (session_.running()) session_.kill();
}

// Splits on white space, with double quotes holding an argument together; "" gives an empty
// argument. Inside quotes a backslash escapes only a quote or another backslash and otherwise
// stays as written. A quote in the middle of a bare word is an ordinary character.
std::vector<std::string> ScenarioRunner::split(const std::string& line, std::string* error) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        std::string arg;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    arg += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    arg += line[i++];
                }
            }
            // The unfinished argument is still added to the result, so a caller that wants to
            // refuse the line must look at error.
            if (!closed && error) *error = "unterminated quote";
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) arg += line[i++];
        }
        out.push_back(std::move(arg));
    }
    return out;
}

int ScenarioRunner::run_file(const std::filesystem::path& file) {
    std::error_code ec;
    // On some systems a folder opens like a file and fails only when read, so it is caught here. A
    // path that does not exist gives false and is reported by the open below.
    if (std::filesystem::is_directory(file, ec)) {
        err_ << "scenario: " << file.string() << " is a folder, not a script\n";
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err_ << "scenario: cannot read " << file.string() << "\n";
        return 2;
    }
    base_dir_ = file.parent_path();
    // Read in pieces up to the cap: a pipe or a device may never end.
    std::string text;
    std::vector<char> piece(64 * 1024);
    // The last read usually comes up short and sets the stream's fail state while gcount still
    // holds the bytes it got; without the second test the end of the script would be lost.
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
        text.append(piece.data(), static_cast<std::size_t>(in.gcount()));
        // Tested after each piece, so the text outgrows the cap by at most one piece of 64 KiB.
        if (text.size() > kMaxScriptBytes) {
            err_ << "scenario: " << file.string() << " is longer than " << (kMaxScriptBytes >> 20)
                 << " MiB (an endless file?); a script is lines of text\n";
            return 2;
        }
    }
    // Running out of input is the normal end of the loop. bad means the read itself failed, and
    // without this test the part read so far would run as if it were the whole script.
    if (in.bad()) {
        err_ << "scenario: cannot read " << file.string() << "\n";
        return 2;
    }
    return run_text(text);
}

// Runs the lines in order and stops at the first that fails, returning its code. The session is
// neither started nor ended here, so a game left running by one text is still there for the next.
int ScenarioRunner::run_text(const std::string& text) {
    // Only the very start of the text counts; the mark further down begins with '#' and is an
    // ordinary comment.
    if (text.rfind(kReplayMagic, 0) == 0) {
        const int code = run_replay(text);
        // Code 0 comes back only after run_replay has stored the result reached, so the optional
        // holds a value here.
        if (code == 0) std::cout << "replay: " << replay_result_line(*replay_outcome_.reached) << " as claimed\n";
        return code;
    }
    std::istringstream in(text);
    std::string raw;
    line_ = 0;
    while (std::getline(in, raw)) {
        ++line_;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // Blank is any white space, as split() sees it (a file with \r\r\n endings, a stray form feed).
        const auto first = std::find_if_not(raw.begin(), raw.end(), [](unsigned char c) { return std::isspace(c); });
        // '#' opens a comment only as the first character that is not blank. Later in a line it
        // belongs to the argument, as in a #Class target.
        if (first == raw.end() || *first == '#') continue;
        std::string error;
        auto args = split(raw, &error);
        try {
            if (!error.empty()) fail(error);
            run_line(args);
        } catch (const LineError& e) {
            err_ << "scenario:" << line_ << ": " << e.message << "\n";
            return e.code;
        } catch (const std::exception& e) {
            err_ << "scenario:" << line_ << ": " << e.what() << "\n";
            return 2;
        }
    }
    return 0;
}

// Null when no game runs and also when the running host is of another kind, so callers have to
// test it. The const_cast is needed because const methods such as snap ask for the host too.
RecordingHost* ScenarioRunner::recording_host() const {
    if (!session_.running()) return nullptr;
    return dynamic_cast<RecordingHost*>(&const_cast<Session&>(session_).world().host());
}

void ScenarioRunner::require_booted(const std::string& cmd) const {
    if (!session_.running()) fail(cmd + " needs a booted game (use boot first)");
}

// Steps the world n times. Pointer and fingers are handed over again before each step, because a
// finger's phase changes from one frame to the next: began, then stationary or moved, then ended.
void ScenarioRunner::frames(int n) {
    World& w = session_.world();
    if (away_) return;  // a window out of focus steps no frame
    for (int i = 0; i < n; ++i) {
        w.input().set_pointer(pointer_pos_, pointer_held_);
        w.input().set_extra_touches(finger_touches());
        w.step(frame_length_);
        // The game's own exit: the launch ends as a player's would, and later lines see it ended.
        if (w.quit_requested()) {
            // The world belongs to the session that ends here, so the remaining frames are dropped
            // and w is not used again.
            quit_session();
            return;
        }
    }
}

// The hook runs first because it needs the world while the session is still up. kill goes to the
// session directly and skips the hook.
void ScenarioRunner::quit_session() {
    if (before_quit) before_quit(session_.world());
    session_.quit();
}

// The extra fingers for the next frame, each reported began, then moved or stationary, then ended once.
std::vector<Touch> ScenarioRunner::finger_touches() {
    std::vector<Touch> out;
    for (Finger& f : fingers_) {
        // The movement is measured from the position last reported, not from the last command, so
        // changes made between two frames arrive as one delta.
        Touch t{f.id, TouchPhase::stationary, f.position, f.position - f.reported};
        if (!f.began) t.phase = TouchPhase::began, t.delta = {0, 0}, f.began = true;
        else if (f.lifted) t.phase = TouchPhase::ended;
        else if (t.delta != Vec2{0, 0}) t.phase = TouchPhase::moved;
        f.reported = f.position;
        out.push_back(t);
    }
    // Done after the list is filled, so the ended touch still goes out once; then the finger's
    // number is free for a new down.
    std::erase_if(fingers_, [](const Finger& f) { return f.lifted && f.began; });
    return out;
}

// The common step of the pointer commands: each change of place or button is followed by one frame
// so that the game sees it.
void ScenarioRunner::pointer(Vec2 at, bool held) {
    pointer_pos_ = at;
    pointer_held_ = held;
    frames(1);
}

// Finds the object a script names and fails the line rather than return null. #Class takes the
// first object that is active in the hierarchy and has that component; anything else is a path,
// with no test here for whether the object is active.
GameObject* ScenarioRunner::object(const std::string& target) const {
    World& w = const_cast<Session&>(session_).world();
    if (target.empty()) fail("empty target");
    if (target[0] == '#') {
        const std::string cls = target.substr(1);
        GameObject* found = nullptr;
        w.each_object([&](GameObject& o) {
            // The walk has no early exit, so testing found keeps the first match from being
            // replaced by later ones.
            if (!found && o.active_in_hierarchy() && o.get(cls)) found = &o;
        });
        if (!found) fail("no active object with a " + cls + " component");
        return found;
    }
    GameObject* o = w.find_path(target);
    if (!o) fail("no object '" + target + "'");
    return o;
}

Vec2 ScenarioRunner::point(const std::string& target) const {
    if (!target.empty() && target[0] == '@') {
        const auto comma = target.find(',');
        if (comma == std::string::npos) fail("a screen point is @X,Y, got '" + target + "'");
        // For @100,20 the comma is at 4, so X is the 3 characters after the '@' and Y is
        // everything after the comma.
        return {static_cast<float>(to_double(target.substr(1, comma - 1), "X")),
                static_cast<float>(to_double(target.substr(comma + 1), "Y"))};
    }
    const auto p = screen_point_of(*object(target));
    if (!p) fail("no camera to find '" + target + "' on screen");
    return *p;
}

// A RectTransform answers without a camera. For other objects the middle of a BoxCollider is
// preferred to the object's own position, which need not lie inside the part that can be hit. The
// result is empty only when a camera is needed and there is none.
std::optional<Vec2> screen_point_of(GameObject& o) {
    if (auto* rt = o.get<RectTransform>()) return rt->screen_center();
    Camera* cam = o.world().main_camera();
    if (!cam) return std::nullopt;
    if (auto* col = o.get<BoxCollider>()) return col->screen_center(*cam);
    return cam->world_to_screen(o.position());
}

json ScenarioRunner::snap() const {
    World& w = const_cast<Session&>(session_).world();
    return snapshot(w, recording_host());
}

void ScenarioRunner::expect_value(const json& got, const std::string& want, const std::string& what) const {
    const json w = parse_value(want);
    // Thrown directly instead of through fail, because a differing value is code 1, an unmet
    // expectation, and not a faulty line.
    if (!same(got, w))
        throw LineError{1, "expected " + what + " to be " + snapshot_text(w) + ", got " + snapshot_text(got)};
}

// Starts a new game with what the script has set so far, killing a running one first. Date, seed,
// answers and cameras are not used up, so a second boot gets them again.
void ScenarioRunner::boot() {
    if (session_.running()) session_.kill();
    // A held button or lost focus from the game before must not carry over; with away_ still set,
    // frames would step nothing.
    pointer_held_ = false;
    away_ = false;
    // The callbacks below capture these locals by reference, so they may run only until this
    // function returns.
    auto answers = answers_;
    auto failing = failing_;
    auto cameras = cameras_;
    const bool editor = host_kind_ == "editor";
    const bool desktop = host_kind_ == "desktop";
    const bool draw = draw_;
    session_.boot(
        [&](World& w) -> std::unique_ptr<Host> {
            if (editor) return std::make_unique<EditorHost>();
            if (desktop) return desktop_host(w);
            // Only this host gets the scripted answers and failures; the editor and desktop hosts
            // are built without them.
            auto h = std::make_unique<RecordingHost>(&w.time().frame);
            for (auto& [m, v] : answers) h->answer(m, v);
            for (auto& m : failing) h->fail(m);
            return h;
        },
        [&](World& w) {
            // Snapshots list the latest sound starts; expect-sound reads the exact counts.
            w.service<SoundLog>().keep_details(kSnapshotSounds);
            // The second argument is the real time at which the date holds: 0 for a world being
            // set up, while the date command passes the running world's current real time.
            if (pending_date_) w.clock().set(*pending_date_, 0);
            if (pending_seed_) w.random().seed(*pending_seed_);
            // Headless runs see only the cameras the script adds.
            SyntheticCameras& cams = synthetic_cameras(w.service<CameraService>());
            for (const auto& c : cameras) cams.add(c);
            // The hooks come last and so find the clock, random seed and cameras already in place.
            if (world_hook) world_hook(w);
            if (draw && draw_hook) draw_hook(w);
        });
}

// Each command is one small function and one row of the table below; run_line checks the row's arity and
// whether the game must be booted before it calls the function.
struct ScenarioRunner::Commands {
    using Args = std::vector<std::string>;

    // Each side must be 1 to 16384. The size is written to the session's config, which the next
    // boot starts from, and is therefore refused while a game runs.
    static void screen(ScenarioRunner& r, const Args& a) {
        const int wdt = to_int(a[1], "W"), hgt = to_int(a[2], "H");
        if (wdt <= 0 || hgt <= 0 || wdt > 16384 || hgt > 16384) fail("screen size out of range");
        if (r.session_.running()) fail("screen must come before boot");
        r.session_.config().screen_width = wdt;
        r.session_.config().screen_height = hgt;
    }

    // The time is optional and counts as 00:00:00 when left out. In a running game the clock
    // changes at once; the date is also kept for later boots.
    static void date(ScenarioRunner& r, const Args& a) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        if (std::sscanf(a[1].c_str(), "%4d-%2d-%2d", &y, &mo, &d) != 3 || !valid_date(y, mo, d))
            fail("bad date '" + a[1] + "'");
        if (a.size() == 3) {
            const int n = std::sscanf(a[2].c_str(), "%2d:%2d:%2d", &h, &mi, &s);
            // Hour and minute are required and seconds are not: "9:05" fills two fields, so n is 2
            // and s stays 0.
            if (n < 2 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) fail("bad time '" + a[2] + "'");
        }
        const LocalDateTime t = make_date_time(y, mo, d, h, mi, s);
        r.pending_date_ = t;
        if (r.session_.running()) r.session_.world().clock().set(t, r.session_.world().time().realtime);
    }

    static void seed(ScenarioRunner& r, const Args& a) {
        // to_int limits N to the range of an int. A negative one wraps around in the cast, so -1
        // becomes the largest 64-bit value, which is a seed like any other.
        r.pending_seed_ = static_cast<std::uint64_t>(to_int(a[1], "N"));
        if (r.session_.running()) r.session_.world().random().seed(*r.pending_seed_);
    }

    // Only stores the choice, which boot reads; a game already running keeps the host it has.
    static void host(ScenarioRunner& r, const Args& a) {
        if (a[1] != "device" && a[1] != "editor" && a[1] != "desktop") fail("host is device, editor or desktop");
        if (a[1] == "desktop" && !r.desktop_host) fail("this driver has no desktop host");
        r.host_kind_ = a[1];
    }

    // A script names only the host table's methods, so a misspelt one cannot pass unnoticed.
    static const HostMethod& host_row(const std::string& method) {
        const HostMethod* m = host_method(method);
        if (!m) fail("the host has no method " + method + " (see platform/host/host_methods.cpp)");
        return *m;
    }

    // The answer is stored for later boots and, if a recording host is running, given to it at
    // once. Methods whose table row is not yes_no are refused, since a true or false would have
    // nowhere to go.
    static void answer(ScenarioRunner& r, const Args& a) {
        if (host_row(a[1]).answer != HostAnswer::yes_no) fail("host method " + a[1] + " answers nothing");
        if (a[2] != "true" && a[2] != "false") fail("answer is true or false");
        r.answers_[a[1]] = a[2] == "true";
        if (auto* h = r.recording_host()) h->answer(a[1], a[2] == "true");
    }

    static void fail_method(ScenarioRunner& r, const Args& a) {
        // Called only for its check: it fails the line when the host table has no such method.
        host_row(a[1]);
        r.failing_.insert(a[1]);
        if (auto* h = r.recording_host()) h->fail(a[1]);
    }

    static void unfail_method(ScenarioRunner& r, const Args& a) {
        host_row(a[1]);
        r.failing_.erase(a[1]);
        if (auto* h = r.recording_host()) h->unfail(a[1]);
    }

    static void fresh(ScenarioRunner& r, const Args&) {
        const SessionConfig& cfg = r.session_.config();
        if (cfg.data_dir.empty()) return;
        if (r.session_.running()) {
            World& w = r.session_.world();
            // The store's settings.db lies in the folder about to be cleared, so it is closed
            // before and opened again after, which gives the running game a new, empty store.
            w.store().close();
            DataFolder(cfg.data_dir).clear();
            w.store().open(cfg.data_dir / "settings.db");
        } else {
            DataFolder(cfg.data_dir).clear();
        }
    }

    // One writer serves two cases. In a running game it changes the world's own store. Before boot
    // it opens the data folder's settings.db for this command alone, so the value is on disk when
    // the game starts.
    static void pref(ScenarioRunner& r, const Args& a) {
        auto write = [&](SettingsStore& st) {
            const std::string& type = a[2];
            const std::string& v = a[3];
            if (type == "int") st.set_int(a[1], to_int(v, "VALUE"));
            else if (type == "float") st.set_float(a[1], static_cast<float>(to_double(v, "VALUE")));
            else if (type == "string") st.set_string(a[1], v);
            else if (type == "ints") {
                std::vector<int> xs;
                // An empty item, as in "1,,2", is not a number and fails the line before anything
                // is stored.
                for (auto& x : csv(v)) xs.push_back(to_int(x, "VALUE"));
                st.set_ints(a[1], xs);
            } else if (type == "bools") {
                std::vector<bool> xs;
                for (auto& x : csv(v)) {
                    if (x != "0" && x != "1" && x != "true" && x != "false") fail("bools are 0/1 or true/false");
                    xs.push_back(x == "1" || x == "true");
                }
                st.set_bools(a[1], xs);
            } else {
                fail("pref type is int, float, string, ints or bools");
            }
            st.save();
        };
        if (r.session_.running()) {
            write(r.session_.world().store());
        } else {
            const SessionConfig& cfg = r.session_.config();
            if (cfg.data_dir.empty()) fail("pref needs a data folder");
            // The temporary store reports to a log that ends with the command, so its messages do
            // not turn up in the game's log or in expect-log.
            Log quiet;
            SettingsStore st(quiet);
            st.open(cfg.data_dir / "settings.db");
            write(st);
        }
    }

    static void fps(ScenarioRunner& r, const Args& a) {
        const double fps = to_double(a[1], "N");
        if (fps < 1 || fps > 1000) fail("fps must be between 1 and 1000");
        // Step length in seconds, so fps 50 gives 0.02. It may change while a game runs and
        // applies from the next step; seconds uses it to work out its frame count.
        r.frame_length_ = 1.0 / fps;
    }

    static void first_scene(ScenarioRunner& r, const Args& a) { r.session_.config().first_scene = a[1]; }

    // The banners' server for the coming boots; without it a scenario asks no server for anything.
    static void banner_feed(ScenarioRunner& r, const Args& a) {
        if (r.session_.running()) fail("banner-feed must come before boot");
        std::string why;
        // On refusal the check leaves its reason in why, which becomes the script's error message.
        if (!feed_base_ok(a[1], &why)) fail(why);
        r.session_.config().banner_feed = a[1];
    }
    // The online board's server for the coming boots; without it a scenario posts nothing and asks no board.
    static void board(ScenarioRunner& r, const Args& a) {
        if (r.session_.running()) fail("board must come before boot");
        std::string why;
        if (!feed_base_ok(a[1], &why)) fail(why);
        r.session_.config().board_server = a[1];
    }
    // The system's language for the coming boots (a code or a locale name); headless runs have none unless told.
    static void language(ScenarioRunner& r, const Args& a) {
        if (r.session_.running()) fail("language must come before boot");
        const std::string code = language_of_locale(a[1]);
        if (code.empty()) fail("language wants a code such as de or a locale such as de_DE.UTF-8");
        r.session_.config().system_language = code;
    }
    static void boot(ScenarioRunner& r, const Args&) { r.boot(); }
    static void quit(ScenarioRunner& r, const Args&) { r.quit_session(); }
    static void kill(ScenarioRunner& r, const Args&) { r.session_.kill(); }

    // The window loses or regains focus: while away nothing is stepped and every control lets go.
    static void focus(ScenarioRunner& r, const Args& a) {
        if (a[1] != "off" && a[1] != "on") fail("focus wants off or on, got '" + a[1] + "'");
        const bool away = a[1] == "off";
        // Repeating the current state does nothing, so the world hears only of real changes.
        if (away == r.away_) return;
        r.away_ = away;
        // Without this the button would still be down in the first frame after focus returns.
        if (away) r.pointer_held_ = false;
        set_player_away(r.session_.world(), away);
    }

    static void frames(ScenarioRunner& r, const Args& a) {
        const int n = to_int(a[1], "N");
        if (n < 0) fail("frames must not be negative");
        r.frames(n);
    }

    static void seconds(ScenarioRunner& r, const Args& a) {
        const double s = to_double(a[1], "S");
        if (s < 0) fail("seconds must not be negative");
        // Rounds up to whole frames: at 60 fps, 0.11 s is 6.6 and becomes 7. Taking off 1e-9 keeps
        // a rounding error from adding a frame when the division should come out even, as with 0.1
        // s and its 6 frames.
        r.frames(static_cast<int>(std::ceil(s / r.frame_length_ - 1e-9)));
    }

    // Frames timed one by one for the bench runner; a quick run plays at most frame_cap of them.
    static void measure(ScenarioRunner& r, const Args& a) {
        int n = to_int(a[1], "N");
        if (n < 0) fail("measure must not be negative");
        // A cap of 0 means no cap.
        if (r.frame_cap > 0) n = std::min(n, r.frame_cap);
        using clock = std::chrono::steady_clock;
        // The game may quit itself during a frame, and frames needs a running session, so this is
        // tested before each one.
        for (int i = 0; i < n && r.session_.running(); ++i) {
            const auto t0 = clock::now();
            r.frames(1);
            r.measured_.push_back(std::chrono::duration<double>(clock::now() - t0).count());
        }
    }

    // As a window does: a scene loading behind the game builds for at most MS milliseconds a frame.
    static void build_budget(ScenarioRunner& r, const Args& a) {
        const double ms = to_double(a[1], "MS");
        if (ms < 0 || ms > 1000) fail("build-budget is 0 to 1000 milliseconds");
        if (r.session_.running()) fail("build-budget must come before boot");
        r.session_.config().build_budget_ms = ms;
    }

    static void draw(ScenarioRunner& r, const Args&) {
        // The hook is tested here so that the script fails at this line, rather than boot passing
        // over the missing hook without a word.
        if (!r.draw_hook) fail("draw needs the build with pictures");
        if (r.session_.running()) fail("draw must come before boot");
        r.draw_ = true;
    }

    // Leaves the button down after its frame; it stays down through later commands until a release
    // or another command lets go.
    static void press(ScenarioRunner& r, const Args& a) { r.pointer(r.point(a[1]), true); }
    // Keeps the button as it is, so after a press this drags and otherwise it only hovers.
    static void move(ScenarioRunner& r, const Args& a) { r.pointer(r.point(a[1]), r.pointer_held_); }

    static void moveby(ScenarioRunner& r, const Args& a) {
        // Counts from the pointer's last place, so repeated calls add up: 10 0 given twice moves
        // it by 20.
        r.pointer(r.pointer_pos_ + Vec2(to_double(a[1], "DX"), to_double(a[2], "DY")), r.pointer_held_);
    }

    static void release(ScenarioRunner& r, const Args&) { r.pointer(r.pointer_pos_, false); }

    // A finger beside the pointer, as on a touch screen: down and move need a TARGET, each runs one frame.
    static void finger(ScenarioRunner& r, const Args& a) {
        const int id = to_int(a[1], "N");
        if (id < 1 || id > 9) fail("a finger is 1 to 9 (the pointer is the first)");
        const std::string& what = a[2];
        auto it = std::find_if(r.fingers_.begin(), r.fingers_.end(), [&](const Finger& f) { return f.id == id; });
        if (what == "down") {
            // The table allows two or three arguments because up takes no TARGET; down and move
            // insist on theirs here.
            if (a.size() != 4) fail("finger N down TARGET");
            if (it != r.fingers_.end()) fail("finger " + a[1] + " is down already");
            r.fingers_.push_back({id, r.point(a[3])});
        } else if (what == "move") {
            if (a.size() != 4) fail("finger N move TARGET");
            if (it == r.fingers_.end()) fail("finger " + a[1] + " is not down");
            it->position = r.point(a[3]);
        } else if (what == "up") {
            if (it == r.fingers_.end()) fail("finger " + a[1] + " is not down");
            // The entry stays in the list for now, because finger_touches must still report the
            // finger as ended in the frame below and removes it afterwards.
            it->lifted = true;
        } else {
            fail("finger N down|move|up [TARGET], got '" + what + "'");
        }
        r.frames(1);
    }

    // Needs two frames, one held and one let go: a step sees only the state given before it, so a
    // press and release within one frame would go unnoticed.
    static void tap(ScenarioRunner& r, const Args& a) {
        r.pointer(r.point(a[1]), true);
        r.pointer(r.pointer_pos_, false);
    }

    // The button is down for N + 1 frames, the press's own and N more, and a last frame releases
    // it: hold with 10 runs 12 frames.
    static void hold(ScenarioRunner& r, const Args& a) {
        const int n = to_int(a[2], "N");
        if (n < 0) fail("N must not be negative");
        r.pointer(r.point(a[1]), true);
        r.frames(n);
        r.pointer(r.pointer_pos_, false);
    }

    // Presses at TARGET, moves by DX DY in n steps, releases.
    static void stroke(ScenarioRunner& r, const Args& a, int n) {
        const Vec2 d(to_double(a[2], "DX"), to_double(a[3], "DY"));
        if (n < 1) fail("N must be at least 1");
        // Looked up once, before the press, so the stroke keeps its course even if the object
        // moves under it.
        const Vec2 start = r.point(a[1]);
        r.pointer(start, true);
        // Each place is worked out from the start instead of from the one before, so rounding
        // errors do not pile up. DX 100 in 4 steps gives 25, 50, 75 and 100.
        for (int i = 1; i <= n; ++i) r.pointer(start + d * (static_cast<float>(i) / static_cast<float>(n)), true);
        r.pointer(start + d, false);
    }
    static void drag(ScenarioRunner& r, const Args& a) { stroke(r, a, to_int(a[4], "N")); }
    // A drag of 5 steps, which makes 7 frames with the press and the release.
    static void swipe(ScenarioRunner& r, const Args& a) { stroke(r, a, 5); }

    // Shared by key, keydown and keyup. For key both changes are made before the one frame that
    // follows, so a single step gets the press and the release together. Unknown names fail the
    // line, or a misspelt key would pass as input that had no effect.
    static void key(ScenarioRunner& r, const Args& a, bool down, bool up) {
        if (!is_input_name(a[1]))
            fail("no key or controller button is called " + a[1] +
                 " (keys: a-z, 0-9, space, enter, tab, shift, ctrl, alt, up, down, left, right, f1-f10, f12, "
                 "minus, comma, ...; buttons: pad_a, pad_x, pad_y, pad_lb, pad_rb, pad_lt, pad_rt, pad_up, "
                 "pad_down, pad_left, pad_right, pad_start, pad_select; back)");
        Input& in = r.session_.world().input();
        if (down) in.key_down(a[1]);
        if (up) in.key_up(a[1]);
        r.frames(1);
    }
    static void key_tap(ScenarioRunner& r, const Args& a) { key(r, a, true, true); }
    static void keydown(ScenarioRunner& r, const Args& a) { key(r, a, true, false); }
    static void keyup(ScenarioRunner& r, const Args& a) { key(r, a, false, true); }

    static void scroll(ScenarioRunner& r, const Args& a) {
        r.session_.world().input().set_scroll(static_cast<float>(to_double(a[1], "AMOUNT")));
        r.frames(1);
    }

    // Hands the call to the world's post_callback and, unlike call, does not check that the object
    // has the method.
    static void message(ScenarioRunner& r, const Args& a) {
        if (!a[1].empty() && a[1][0] == '@') fail("message takes an object, not a screen point");
        GameObject* o = r.object(a[1]);
        r.session_.world().post_callback(o, a[2], text_arg(a, 3));
    }

    static void call(ScenarioRunner& r, const Args& a) {
        if (!a[1].empty() && a[1][0] == '@') fail("call takes an object, not a screen point");
        GameObject* o = r.object(a[1]);
        bool has = false;
        // One component with the method is enough; components without type information are passed
        // over. The check turns a misspelt method into an error.
        for (auto& c : o->components()) has |= c->info() && c->info()->method(a[2]);
        if (!has) fail("'" + o->path() + "' has no method " + a[2]);
        o->send(a[2], text_arg(a, 3));
    }

    // A #Class target finds only objects that are already active, so an inactive one has to be
    // named by its path.
    static void activate(ScenarioRunner& r, const Args& a) { r.object(a[1])->set_active(true); }
    static void deactivate(ScenarioRunner& r, const Args& a) { r.object(a[1])->set_active(false); }

    static void dump(ScenarioRunner& r, const Args& a) {
        // The path is used as written and is not joined to the script's folder.
        std::ofstream out(a[1]);
        if (!out) fail("cannot write " + a[1]);
        out << snapshot_text(r.snap(), 2) << "\n";
    }

    static void screenshot(ScenarioRunner& r, const Args& a) {
        if (!r.screenshot) fail("screenshot needs the build with pictures (run with --screenshot)");
        if (!r.screenshot(r.session_.world(), a[1])) fail("could not write the screenshot " + a[1]);
    }

    // Joins the arguments with single spaces, so wider gaps survive only inside quotes. Before
    // boot there is no log to write to and the text is dropped.
    static void echo(ScenarioRunner& r, const Args& a) {
        std::string text;
        for (std::size_t i = 1; i < a.size(); ++i) text += (i > 1 ? " " : "") + a[i];
        if (r.session_.running()) r.session_.world().log().info(text);
    }

    static void expect(ScenarioRunner& r, const Args& a) {
        const json s = r.snap();
        json::json_pointer p;
        try {
            p = json::json_pointer(a[1]);
        } catch (const std::exception& e) {
            fail(std::string("bad pointer: ") + e.what());
        }
        // Tested before at(), whose own exception for a missing value would end the script with
        // code 2 instead of 1.
        if (!s.contains(p)) throw LineError{1, "expected " + a[1] + " to exist"};
        r.expect_value(s.at(p), a[2], a[1]);
    }

    // Finds the object first, then its entry in the snapshot by path, and applies the pointer
    // inside that entry. Should two objects share a path, the first entry listed is the one
    // checked.
    static void expect_object(ScenarioRunner& r, const Args& a) {
        GameObject* o = r.object(a[1]);
        const json s = r.snap();
        const json* entry = nullptr;
        for (auto& e : s["objects"])
            if (e["path"] == o->path()) {
                entry = &e;
                break;
            }
        json::json_pointer p(a[2]);
        if (!entry || !entry->contains(p)) throw LineError{1, "expected " + o->path() + " " + a[2] + " to exist"};
        r.expect_value(entry->at(p), a[3], o->path() + " " + a[2]);
    }

    static void expect_field(ScenarioRunner& r, const Args& a) {
        GameObject* o = r.object(a[1]);
        // The first dot splits class from field: AudioSource.volume asks the object for an
        // AudioSource and reads its field volume. The value comes from the component itself, so it
        // need not appear in the snapshot.
        const auto dot = a[2].find('.');
        if (dot == std::string::npos) fail("field is Class.field");
        Component* c = o->get(a[2].substr(0, dot));
        if (!c) fail("'" + o->path() + "' has no " + a[2].substr(0, dot));
        const FieldInfo* f = c->info()->field(a[2].substr(dot + 1));
        if (!f) fail(a[2].substr(0, dot) + " has no field " + a[2].substr(dot + 1));
        r.expect_value(f->write(*c), a[3], o->path() + " " + a[2]);
    }

    static void expect_static(ScenarioRunner& r, const Args& a) {
        // The name is compared whole, class and dot included, so there is nothing to split here.
        for (const StaticFieldInfo* f : registry().static_fields())
            if (f->name == a[1]) return r.expect_value(f->write(), a[2], a[1]);
        fail("no class-wide field " + a[1]);
    }

    static void expect_pref(ScenarioRunner& r, const Args& a) {
        const json prefs = r.snap()["prefs"];
        // The bare word is reserved. To expect a string pref that holds this very word, write it
        // as JSON text with its quotes, "\"absent\"".
        if (a[2] == "absent") {
            if (prefs.contains(a[1]))
                throw LineError{1, "expected no pref " + a[1] + ", got " + snapshot_text(prefs[a[1]])};
            return;
        }
        if (!prefs.contains(a[1])) throw LineError{1, "expected pref " + a[1] + " to exist"};
        r.expect_value(prefs[a[1]], a[2], "pref " + a[1]);
    }

    static void log_has(ScenarioRunner& r, const Args& a, bool want) {
        const Log& log = r.session_.world().log();
        bool found = false;
        for (auto& l : log.lines()) found |= l.text.find(a[1]) != std::string::npos;
        // The log holds only its latest lines, so a search can miss one that was written long ago.
        // The note tells the reader of a failure how many lines were out of reach.
        const std::string gone = log.dropped()
                                     ? " (among the latest " + std::to_string(log.lines().size()) + " lines; " +
                                           std::to_string(log.dropped()) + " older ones are gone)"
                                     : "";
        if (found != want)
            throw LineError{
                1, std::string(found ? "did not expect" : "expected") + " a log line with \"" + a[1] + "\"" + gone};
    }
    static void expect_log(ScenarioRunner& r, const Args& a) { log_has(r, a, true); }
    static void expect_no_log(ScenarioRunner& r, const Args& a) { log_has(r, a, false); }

    static void expect_no_errors(ScenarioRunner& r, const Args&) {
        if (const auto& e = r.session_.world().log().first_error())
            throw LineError{1, "expected no errors in the log, got: " + e->text};
    }

    // Counts host calls (by method) or sound starts (by clip); with ARG only the calls that passed exactly that text.
    static void count_calls(ScenarioRunner& r, const Args& a, bool host) {
        // The snapshot is built only for host calls. Sound starts are read from SoundLog, because
        // a snapshot lists just the latest 1024 while the log's count leaves none out.
        const json s = host ? r.snap() : json();
        auto counts = [&](const json& e) {
            if (e[host ? "method" : "clip"] != a[1]) return false;
            // With ARG given, a call recorded without an argument does not count.
            return a.size() < 4 || (e.contains("arg") && e["arg"] == a[3]);
        };
        long long n = 0;
        if (host) {
            for (auto& e : s["hostCalls"]) n += counts(e);
        } else {
            n = static_cast<long long>(r.session_.world().service<SoundLog>().count(a[1]));
        }
        if (n != to_int(a[2], "N"))
            throw LineError{1, "expected " + a[2] + " " + (host ? "host calls of " : "starts of ") + a[1] +
                                   (a.size() > 3 ? " \"" + a[3] + "\"" : "") + ", got " + std::to_string(n)};
    }
    // camera NAME front|rear WxH [rotation DEG] [warmup N]: one more synthetic camera, now and in later boots.
    static void camera(ScenarioRunner& r, const Args& a) {
        SyntheticCameraSetup c;
        c.name = a[1];
        if (a[2] != "front" && a[2] != "rear") fail("a camera is front or rear, got '" + a[2] + "'");
        c.front = a[2] == "front";
        const auto x = a[3].find('x');
        if (x == std::string::npos) fail("a camera size is WxH, such as 1280x720, got '" + a[3] + "'");
        // For 1280x720 the 'x' is at 4: the text before it is the width, the text after it the
        // height.
        c.width = to_int(a[3].substr(0, x), "W");
        c.height = to_int(a[3].substr(x + 1), "H");
        if (c.width < 1 || c.height < 1 || c.width > 4096 || c.height > 4096)
            fail("camera size out of range (1 to 4096)");
        // Options come in pairs, the name at i and its value at i + 1, in either order; a name at
        // the end without a value fails.
        for (std::size_t i = 4; i < a.size(); i += 2) {
            if (i + 1 >= a.size()) fail(a[i] + " needs a value");
            if (a[i] == "rotation") c.rotation = to_int(a[i + 1], "DEG");
            else if (a[i] == "warmup") c.warmup = to_int(a[i + 1], "N");
            else fail("camera options are rotation DEG and warmup N, got '" + a[i] + "'");
        }
        if (c.warmup < 0) fail("warmup must not be negative");
        // Names must differ because camera-unplug finds a camera by name alone.
        for (const auto& k : r.cameras_)
            if (k.name == c.name) fail("there is a camera " + c.name + " already");
        r.cameras_.push_back(c);
        if (r.session_.running()) synthetic_cameras(r.session_.world().service<CameraService>()).add(c);
    }

    static void camera_unplug(ScenarioRunner& r, const Args& a) {
        auto it = std::find_if(r.cameras_.begin(), r.cameras_.end(), [&](const auto& c) { return c.name == a[1]; });
        if (it == r.cameras_.end()) fail("no camera " + a[1]);
        // Removed from the list as well as from the running game, or the next boot would add it
        // again.
        r.cameras_.erase(it);
        if (r.session_.running()) synthetic_cameras(r.session_.world().service<CameraService>()).unplug(a[1]);
    }

    static void expect_host(ScenarioRunner& r, const Args& a) {
        // A misspelt method would be counted 0 times, so expecting 0 calls of it would pass
        // without this check.
        host_row(a[1]);
        count_calls(r, a, true);
    }
    static void expect_sound(ScenarioRunner& r, const Args& a) { count_calls(r, a, false); }
};

namespace {

// The largest std::size_t, so no argument count can exceed it.
constexpr std::size_t any_count = static_cast<std::size_t>(-1);

// One command of the script language. The argument counts leave out the command's own name.
// Functions index their arguments without testing up to min_args, so lowering it in a row without
// changing the function would read past the end.
struct CommandRow {
    ScenarioRunner::CommandInfo info;
    std::size_t min_args, max_args;
    bool needs_boot;
    void (*run)(ScenarioRunner&, const std::vector<std::string>&);
};

using C = ScenarioRunner::Commands;

// The README's command list is checked against this table.
const CommandRow command_table[] = {
    {{"screen", "screen W H"}, 2, 2, false, C::screen},
    {{"date", "date YYYY-MM-DD [HH:MM[:SS]]"}, 1, 2, false, C::date},
    {{"seed", "seed N"}, 1, 1, false, C::seed},
    {{"host", "host device|editor|desktop"}, 1, 1, false, C::host},
    {{"answer", "answer METHOD true|false"}, 2, 2, false, C::answer},
    {{"fail", "fail METHOD"}, 1, 1, false, C::fail_method},
    {{"unfail", "unfail METHOD"}, 1, 1, false, C::unfail_method},
    {{"fresh", "fresh"}, 0, 0, false, C::fresh},
    {{"pref", "pref KEY int|float|string|ints|bools VALUE"}, 3, 3, false, C::pref},
    {{"fps", "fps N"}, 1, 1, false, C::fps},
    {{"first-scene", "first-scene NAME"}, 1, 1, false, C::first_scene},
    {{"banner-feed", "banner-feed BASE"}, 1, 1, false, C::banner_feed},
    {{"board", "board BASE"}, 1, 1, false, C::board},
    {{"language", "language CODE"}, 1, 1, false, C::language},
    {{"boot", "boot"}, 0, 0, false, C::boot},
    {{"quit", "quit"}, 0, 0, true, C::quit},
    {{"kill", "kill"}, 0, 0, true, C::kill},
    {{"focus", "focus off|on"}, 1, 1, true, C::focus},
    {{"frames", "frames N"}, 1, 1, true, C::frames},
    {{"seconds", "seconds S"}, 1, 1, true, C::seconds},
    {{"measure", "measure N"}, 1, 1, true, C::measure},
    {{"draw", "draw"}, 0, 0, false, C::draw},
    {{"build-budget", "build-budget MS"}, 1, 1, false, C::build_budget},
    {{"press", "press TARGET"}, 1, 1, true, C::press},
    {{"move", "move TARGET"}, 1, 1, true, C::move},
    {{"moveby", "moveby DX DY"}, 2, 2, true, C::moveby},
    {{"release", "release"}, 0, 0, true, C::release},
    {{"finger", "finger N down|move|up [TARGET]"}, 2, 3, true, C::finger},
    {{"tap", "tap TARGET"}, 1, 1, true, C::tap},
    {{"hold", "hold TARGET N"}, 2, 2, true, C::hold},
    {{"drag", "drag TARGET DX DY N"}, 4, 4, true, C::drag},
    {{"swipe", "swipe TARGET DX DY"}, 3, 3, true, C::swipe},
    {{"key", "key NAME"}, 1, 1, true, C::key_tap},
    {{"keydown", "keydown NAME"}, 1, 1, true, C::keydown},
    {{"keyup", "keyup NAME"}, 1, 1, true, C::keyup},
    {{"scroll", "scroll AMOUNT"}, 1, 1, true, C::scroll},
    {{"message", "message OBJECT METHOD [ARG]"}, 2, 3, true, C::message},
    {{"call", "call OBJECT METHOD [ARG]"}, 2, 3, true, C::call},
    {{"activate", "activate OBJECT"}, 1, 1, true, C::activate},
    {{"deactivate", "deactivate OBJECT"}, 1, 1, true, C::deactivate},
    {{"dump", "dump FILE"}, 1, 1, true, C::dump},
    {{"screenshot", "screenshot FILE"}, 1, 1, true, C::screenshot},
    {{"echo", "echo TEXT"}, 0, any_count, false, C::echo},
    {{"expect", "expect /json/pointer VALUE"}, 2, 2, true, C::expect},
    {{"expect-object", "expect-object OBJECT /pointer VALUE"}, 3, 3, true, C::expect_object},
    {{"expect-field", "expect-field OBJECT Class.field VALUE"}, 3, 3, true, C::expect_field},
    {{"expect-static", "expect-static Class.field VALUE"}, 2, 2, true, C::expect_static},
    {{"expect-pref", "expect-pref KEY VALUE|absent"}, 2, 2, true, C::expect_pref},
    {{"expect-log", "expect-log TEXT"}, 1, 1, true, C::expect_log},
    {{"expect-no-log", "expect-no-log TEXT"}, 1, 1, true, C::expect_no_log},
    {{"expect-no-errors", "expect-no-errors"}, 0, 0, true, C::expect_no_errors},
    {{"expect-host", "expect-host METHOD N [ARG]"}, 2, 3, true, C::expect_host},
    {{"expect-sound", "expect-sound CLIP N"}, 2, 2, true, C::expect_sound},
    {{"camera", "camera NAME front|rear WxH [rotation DEG] [warmup N]"}, 3, 7, false, C::camera},
    {{"camera-unplug", "camera-unplug NAME"}, 1, 1, false, C::camera_unplug},
};

}  // namespace

std::vector<ScenarioRunner::CommandInfo> ScenarioRunner::commands() {
    std::vector<CommandInfo> out;
    for (const CommandRow& row : command_table) out.push_back(row.info);
    return out;
}

// Checks the header, sets up the run, plays the lines and compares the result reached with the one
// claimed. It returns 0 only when they are equal, 1 when the finished replay misses its claim, and
// 2 when it cannot be played through. Each refusal goes through refuse, which keeps the printed
// reason and the stored outcome the same.
int ScenarioRunner::run_replay(const std::string& text) {
    const ReplayHooks& hooks = replay_hooks();
    std::istringstream in(text);
    std::string raw;
    line_ = 0;
    replay_outcome_ = {};
    auto refuse = [&](const std::string& why, int code, ReplayRefusal kind) {
        err_ << "replay:" << line_ << ": " << why << "\n";
        replay_outcome_.refusal = kind;
        replay_outcome_.message = why;
        return code;
    };
    std::getline(in, raw);
    ++line_;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Calling an empty std::function throws, so all three are tested before the first is used.
    if (!hooks.preamble || !hooks.result || !hooks.content_hash)
        return refuse("this build plays no replays", 2, ReplayRefusal::unplayable);
    std::map<std::string, std::string> header;
    std::vector<std::string> setup;
    try {
        header = parse_replay_header(raw);
        // A missing version becomes "?", which equals no number, so it is refused as a version
        // mismatch with a readable message.
        const std::string version = header.count("version") ? header["version"] : "?";
        if (version != std::to_string(hooks.version))
            return refuse("made by replay version " + version + "; this game plays version " +
                              std::to_string(hooks.version) + ", so its score cannot be checked here",
                          2, ReplayRefusal::version);
        const std::string content = header.count("content") ? header["content"] : "?";
        if (content != hooks.content_hash())
            return refuse("made with other game content (hash " + content + ", this game's is " + hooks.content_hash() +
                              "), so its score cannot be checked here",
                          2, ReplayRefusal::content);
        // Comes after the version and content checks, so the game interprets the fields only of a
        // replay made for this version and content.
        setup = hooks.preamble(header);
    } catch (const std::exception& e) {
        return refuse(std::string("a damaged header: ") + e.what(), 2, ReplayRefusal::header);
    }
    // A replay plays in a folder of its own: nothing of the player's data is read, changed or written.
    if (session_.running())
        return refuse("a replay starts the game itself; it cannot follow other lines", 2, ReplayRefusal::unplayable);
    std::string folder = (std::filesystem::temp_directory_path() / "fireline-replay-XXXXXX").string();
    // mkdtemp writes the name it chose over the X characters, so from here on folder holds the
    // real path.
    if (!mkdtemp(folder.data())) return refuse("no temporary folder to play in", 2, ReplayRefusal::unplayable);
    session_.config().data_dir = folder;
    // Removes the folder on every way out below, the early refusals included. The error_code form
    // reports no failure by throwing, which a destructor must not do.
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{folder};
    // The set-up is the game's own, never the file's.
    for (const std::string& l : setup) {
        try {
            // Set-up lines have the full command table, so they can use boot, seed or date, which
            // replay_line refuses.
            run_line(split(l, nullptr));
        } catch (const LineError& e) {
            return refuse("setting up the run (" + l + "): " + e.message, 2, ReplayRefusal::unplayable);
        } catch (const std::exception& e) {
            return refuse("setting up the run (" + l + "): " + e.what(), 2, ReplayRefusal::unplayable);
        }
    }
    std::optional<ReplayResult> claimed;
    // The total over all frames lines; replay_line adds to it, so the limit holds for the whole
    // run and not for one line.
    int steps = 0;
    while (std::getline(in, raw)) {
        ++line_;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const auto first = std::find_if_not(raw.begin(), raw.end(), [](unsigned char c) { return std::isspace(c); });
        if (first == raw.end()) continue;
        // Blank lines have been skipped by now, so they may still follow the result; anything
        // else, a second result included, is refused.
        if (claimed) return refuse("nothing may follow the result", 2, ReplayRefusal::forbidden);
        std::string error;
        auto args = split(raw, &error);
        try {
            if (!error.empty()) fail(error);
            // The line has a character that is not blank, so split has given at least one
            // argument.
            if (args[0] == "result") {
                claimed = parse_replay_result(args);
                continue;
            }
            replay_line(args, steps);
        } catch (const LineError& e) {
            // Passes on the error's own kind, which tells a run that is too long from a forbidden
            // line.
            return refuse(e.message, 2, e.refusal);
        } catch (const std::exception& e) {
            return refuse(e.what(), 2, ReplayRefusal::forbidden);
        }
        // The game can quit itself during a frames line. Later lines and the result hook need its
        // world, so the replay stops here.
        if (!session_.running()) return refuse("the game ended inside the replay", 2, ReplayRefusal::mismatch);
    }
    if (!claimed) return refuse("the replay ends without its result line", 2, ReplayRefusal::forbidden);
    const std::optional<ReplayResult> got = hooks.result(session_.world());
    // Stored before the comparison, so a caller can see what the run really reached even when the
    // claim is refused.
    replay_outcome_.reached = got;
    if (!got)
        return refuse("the run did not finish its drill (the replay claims " + replay_result_line(*claimed) +
                          "): its inputs were edited, or it was made by another build",
                      1, ReplayRefusal::mismatch);
    if (*got != *claimed)
        return refuse("the run reaches " + replay_result_line(*got) + ", the replay claims " +
                          replay_result_line(*claimed) + ": its score or its inputs were edited",
                      1, ReplayRefusal::mismatch);
    replay_outcome_.refusal = ReplayRefusal::none;
    return 0;
}

// Inside a replay: input commands change what the next frame sees and run no frame; only frames run them.
void ScenarioRunner::replay_line(const std::vector<std::string>& a, int& steps) {
    const std::string& cmd = a[0];
    auto at = [&](const std::string& t) {
        // Only fixed coordinates are taken. An object's name would be looked up in the running
        // scene, and the point would then depend on where the object is at that moment.
        if (t.empty() || t[0] != '@') fail("a replay points at screen points (@X,Y), not at " + t);
        return point(t);
    };
    Input& in = session_.world().input();
    // The number of arguments is part of each condition, so a known command with too many or too
    // few falls through to the refusal at the end.
    if ((cmd == "keydown" || cmd == "keyup") && a.size() == 2) {
        if (!is_input_name(a[1])) fail("no key or controller button is called " + a[1]);
        if (cmd == "keydown") in.key_down(a[1]);
        else in.key_up(a[1]);
    } else if ((cmd == "press" || cmd == "move") && a.size() == 2) {
        pointer_pos_ = at(a[1]);
        if (cmd == "press") pointer_held_ = true;
    } else if (cmd == "release" && a.size() == 1) {
        pointer_held_ = false;
    } else if (cmd == "frames" && a.size() == 2) {
        const int n = to_int(a[1], "N");
        // Compares with what is left instead of adding, because steps + n could overflow an int.
        // After 35000 steps 1000 of the 36000 remain, so frames 1001 is refused before any of it
        // runs.
        if (n < 1 || n > kMaxReplaySteps - steps)
            throw LineError{2, "a replay runs at most " + std::to_string(kMaxReplaySteps) + " steps",
                            n < 1 ? ReplayRefusal::forbidden : ReplayRefusal::too_long};
        steps += n;
        frames(n);
    } else {
        fail("'" + cmd +
             "' is not allowed in a replay (only keydown, keyup, press, move, release, frames and the "
             "closing result)");
    }
}

// Runs one split line through the table; a line without arguments does nothing. The argument count
// is checked first and the need for a booted game second, so a function starts only when both
// hold.
void ScenarioRunner::run_line(const std::vector<std::string>& a) {
    if (a.empty()) return;
    const std::string& cmd = a[0];
    for (const CommandRow& row : command_table) {
        if (cmd != row.info.name) continue;
        if (a.size() - 1 < row.min_args || a.size() - 1 > row.max_args) fail("usage: " + std::string(row.info.usage));
        if (row.needs_boot) require_booted(cmd);
        row.run(*this, a);
        return;
    }
    fail("unknown command '" + cmd + "'");
}

}  // namespace platform
