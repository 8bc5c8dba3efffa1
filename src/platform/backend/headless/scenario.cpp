#include "platform/backend/headless/scenario.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>

#include "platform/audio/sound_log.h"
#include "platform/backend/headless/snapshot.h"
#include "platform/files/data_folder.h"
#include "platform/input/collider.h"
#include "platform/registry.h"
#include "platform/render/camera.h"
#include "platform/store/settings_store.h"
#include "platform/ui/rect_transform.h"

namespace platform {

namespace {

using json = nlohmann::json;

// How many of the latest sound starts a snapshot lists (about 200 bytes each).
constexpr std::size_t kSnapshotSounds = 1024;

struct LineError {
    int code;
    std::string message;
};

[[noreturn]] void fail(const std::string& m) { throw LineError{2, m}; }

int to_int(const std::string& s, const char* what) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) fail(std::string(what) + " must be a whole number, got '" + s + "'");
    return v;
}

double to_double(const std::string& s, const char* what) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v))
        fail(std::string(what) + " must be a number, got '" + s + "'");
    return v;
}

void arity(const std::vector<std::string>& a, std::size_t min, std::size_t max, const char* usage) {
    if (a.size() - 1 < min || a.size() - 1 > max) fail(std::string("usage: ") + usage);
}

Arg text_arg(const std::vector<std::string>& a, std::size_t i) {
    if (i < a.size()) return a[i];
    return {};
}

std::vector<std::string> csv(const std::string& s) {
    std::vector<std::string> out;
    if (s.empty()) return out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(item);
    return out;
}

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

ScenarioRunner::~ScenarioRunner() {
    if (session_.running()) session_.kill();
}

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
            if (!closed && error) *error = "unterminated quote";
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) arg += line[i++];
        }
        out.push_back(std::move(arg));
    }
    return out;
}

int ScenarioRunner::run_file(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        err_ << "scenario: cannot read " << file.string() << "\n";
        return 2;
    }
    base_dir_ = file.parent_path();
    std::stringstream ss;
    ss << in.rdbuf();
    return run_text(ss.str());
}

int ScenarioRunner::run_text(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    line_ = 0;
    while (std::getline(in, raw)) {
        ++line_;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const auto first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#') continue;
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

RecordingHost* ScenarioRunner::recording_host() const {
    if (!session_.running()) return nullptr;
    return dynamic_cast<RecordingHost*>(&const_cast<Session&>(session_).world().host());
}

void ScenarioRunner::require_booted(const std::string& cmd) const {
    if (!session_.running()) fail(cmd + " needs a booted game (use boot first)");
}

void ScenarioRunner::frames(int n) {
    World& w = session_.world();
    for (int i = 0; i < n; ++i) {
        w.input().set_pointer(pointer_pos_, pointer_held_);
        w.step(frame_length_);
        // The game's own exit: the launch ends as a player's would, and later lines see it ended.
        if (w.quit_requested()) {
            session_.quit();
            return;
        }
    }
}

void ScenarioRunner::pointer(Vec2 at, bool held) {
    pointer_pos_ = at;
    pointer_held_ = held;
    frames(1);
}

GameObject* ScenarioRunner::object(const std::string& target) const {
    World& w = const_cast<Session&>(session_).world();
    if (target.empty()) fail("empty target");
    if (target[0] == '#') {
        const std::string cls = target.substr(1);
        GameObject* found = nullptr;
        w.each_object([&](GameObject& o) {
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
        return {static_cast<float>(to_double(target.substr(1, comma - 1), "X")),
                static_cast<float>(to_double(target.substr(comma + 1), "Y"))};
    }
    GameObject* o = object(target);
    World& w = o->world();
    if (auto* rt = o->get<RectTransform>()) return rt->screen_center();
    Camera* cam = w.main_camera();
    if (!cam) fail("no camera to find '" + target + "' on screen");
    if (auto* col = o->get<BoxCollider>()) return col->screen_center(*cam);
    return cam->world_to_screen(o->position());
}

json ScenarioRunner::snap() const {
    World& w = const_cast<Session&>(session_).world();
    return snapshot(w, recording_host());
}

void ScenarioRunner::expect_value(const json& got, const std::string& want, const std::string& what) const {
    const json w = parse_value(want);
    if (!same(got, w)) throw LineError{1, "expected " + what + " to be " + w.dump() + ", got " + got.dump()};
}

void ScenarioRunner::boot() {
    if (session_.running()) session_.kill();
    pointer_held_ = false;
    auto answers = answers_;
    auto failing = failing_;
    const bool editor = host_kind_ == "editor";
    const bool desktop = host_kind_ == "desktop";
    session_.boot(
        [&](World& w) -> std::unique_ptr<Host> {
            if (editor) return std::make_unique<EditorHost>();
            if (desktop) return desktop_host(w);
            auto h = std::make_unique<RecordingHost>(&w.time().frame);
            for (auto& [m, v] : answers) h->answer(m, v);
            for (auto& m : failing) h->fail(m);
            return h;
        },
        [&](World& w) {
            // Snapshots list the latest sound starts; expect-sound reads the exact counts.
            w.service<SoundLog>().keep_details(kSnapshotSounds);
            if (pending_date_) w.clock().set(*pending_date_, 0);
            if (pending_seed_) w.random().seed(*pending_seed_);
            if (world_hook) world_hook(w);
        });
}

void ScenarioRunner::run_line(const std::vector<std::string>& a) {
    const std::string& cmd = a[0];
    SessionConfig& cfg = session_.config();

    if (cmd == "screen") {
        arity(a, 2, 2, "screen W H");
        const int wdt = to_int(a[1], "W"), hgt = to_int(a[2], "H");
        if (wdt <= 0 || hgt <= 0 || wdt > 16384 || hgt > 16384) fail("screen size out of range");
        if (session_.running()) fail("screen must come before boot");
        cfg.screen_width = wdt;
        cfg.screen_height = hgt;
    } else if (cmd == "date") {
        arity(a, 1, 2, "date YYYY-MM-DD [HH:MM[:SS]]");
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        if (std::sscanf(a[1].c_str(), "%4d-%2d-%2d", &y, &mo, &d) != 3 || !valid_date(y, mo, d))
            fail("bad date '" + a[1] + "'");
        if (a.size() == 3) {
            const int n = std::sscanf(a[2].c_str(), "%2d:%2d:%2d", &h, &mi, &s);
            if (n < 2 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) fail("bad time '" + a[2] + "'");
        }
        const LocalDateTime t = make_date_time(y, mo, d, h, mi, s);
        pending_date_ = t;
        if (session_.running()) session_.world().clock().set(t, session_.world().time().realtime);
    } else if (cmd == "seed") {
        arity(a, 1, 1, "seed N");
        pending_seed_ = static_cast<std::uint64_t>(to_int(a[1], "N"));
        if (session_.running()) session_.world().random().seed(*pending_seed_);
    } else if (cmd == "host") {
        arity(a, 1, 1, "host device|editor|desktop");
        if (a[1] != "device" && a[1] != "editor" && a[1] != "desktop") fail("host is device, editor or desktop");
        if (a[1] == "desktop" && !desktop_host) fail("this driver has no desktop host");
        host_kind_ = a[1];
    } else if (cmd == "answer") {
        arity(a, 2, 2, "answer METHOD true|false");
        if (a[2] != "true" && a[2] != "false") fail("answer is true or false");
        answers_[a[1]] = a[2] == "true";
        if (auto* h = recording_host()) h->answer(a[1], a[2] == "true");
    } else if (cmd == "fail" || cmd == "unfail") {
        arity(a, 1, 1, "fail|unfail METHOD");
        if (cmd == "fail") failing_.insert(a[1]);
        else failing_.erase(a[1]);
        if (auto* h = recording_host()) cmd == "fail" ? h->fail(a[1]) : h->unfail(a[1]);
    } else if (cmd == "fresh") {
        arity(a, 0, 0, "fresh");
        if (cfg.data_dir.empty()) return;
        if (session_.running()) {
            World& w = session_.world();
            w.store().close();
            DataFolder(cfg.data_dir).clear();
            w.store().open(cfg.data_dir / "settings.db");
        } else {
            DataFolder(cfg.data_dir).clear();
        }
    } else if (cmd == "pref") {
        arity(a, 3, 3, "pref KEY int|float|string|ints|bools VALUE");
        auto write = [&](SettingsStore& st) {
            const std::string& type = a[2];
            const std::string& v = a[3];
            if (type == "int") st.set_int(a[1], to_int(v, "VALUE"));
            else if (type == "float") st.set_float(a[1], static_cast<float>(to_double(v, "VALUE")));
            else if (type == "string") st.set_string(a[1], v);
            else if (type == "ints") {
                std::vector<int> xs;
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
        if (session_.running()) {
            write(session_.world().store());
        } else {
            if (cfg.data_dir.empty()) fail("pref needs a data folder");
            Log quiet;
            SettingsStore st(quiet);
            st.open(cfg.data_dir / "settings.db");
            write(st);
        }
    } else if (cmd == "fps") {
        arity(a, 1, 1, "fps N");
        const double fps = to_double(a[1], "N");
        if (fps < 1 || fps > 1000) fail("fps must be between 1 and 1000");
        frame_length_ = 1.0 / fps;
    } else if (cmd == "first-scene") {
        arity(a, 1, 1, "first-scene NAME");
        cfg.first_scene = a[1];
    } else if (cmd == "boot") {
        arity(a, 0, 0, "boot");
        boot();
    } else if (cmd == "quit") {
        arity(a, 0, 0, "quit");
        require_booted(cmd);
        session_.quit();
    } else if (cmd == "kill") {
        arity(a, 0, 0, "kill");
        require_booted(cmd);
        session_.kill();
    } else if (cmd == "frames") {
        arity(a, 1, 1, "frames N");
        require_booted(cmd);
        const int n = to_int(a[1], "N");
        if (n < 0) fail("frames must not be negative");
        frames(n);
    } else if (cmd == "seconds") {
        arity(a, 1, 1, "seconds S");
        require_booted(cmd);
        const double s = to_double(a[1], "S");
        if (s < 0) fail("seconds must not be negative");
        frames(static_cast<int>(std::ceil(s / frame_length_ - 1e-9)));
    } else if (cmd == "press" || cmd == "move") {
        arity(a, 1, 1, "press|move TARGET");
        require_booted(cmd);
        pointer(point(a[1]), cmd == "press" ? true : pointer_held_);
    } else if (cmd == "moveby") {
        arity(a, 2, 2, "moveby DX DY");
        require_booted(cmd);
        pointer(pointer_pos_ + Vec2(to_double(a[1], "DX"), to_double(a[2], "DY")), pointer_held_);
    } else if (cmd == "release") {
        arity(a, 0, 0, "release");
        require_booted(cmd);
        pointer(pointer_pos_, false);
    } else if (cmd == "tap") {
        arity(a, 1, 1, "tap TARGET");
        require_booted(cmd);
        pointer(point(a[1]), true);
        pointer(pointer_pos_, false);
    } else if (cmd == "hold") {
        arity(a, 2, 2, "hold TARGET N");
        require_booted(cmd);
        const int n = to_int(a[2], "N");
        if (n < 0) fail("N must not be negative");
        pointer(point(a[1]), true);
        frames(n);
        pointer(pointer_pos_, false);
    } else if (cmd == "drag" || cmd == "swipe") {
        if (cmd == "drag") arity(a, 4, 4, "drag TARGET DX DY N");
        else arity(a, 3, 3, "swipe TARGET DX DY");
        require_booted(cmd);
        const Vec2 d(to_double(a[2], "DX"), to_double(a[3], "DY"));
        const int n = cmd == "drag" ? to_int(a[4], "N") : 5;
        if (n < 1) fail("N must be at least 1");
        const Vec2 start = point(a[1]);
        pointer(start, true);
        for (int i = 1; i <= n; ++i) pointer(start + d * (static_cast<float>(i) / static_cast<float>(n)), true);
        pointer(start + d, false);
    } else if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
        arity(a, 1, 1, "key|keydown|keyup NAME");
        require_booted(cmd);
        Input& in = session_.world().input();
        if (cmd != "keyup") in.key_down(a[1]);
        if (cmd != "keydown") in.key_up(a[1]);
        frames(1);
    } else if (cmd == "scroll") {
        arity(a, 1, 1, "scroll AMOUNT");
        require_booted(cmd);
        session_.world().input().set_scroll(static_cast<float>(to_double(a[1], "AMOUNT")));
        frames(1);
    } else if (cmd == "message") {
        arity(a, 2, 3, "message OBJECT METHOD [ARG]");
        require_booted(cmd);
        if (!a[1].empty() && a[1][0] == '@') fail("message takes an object, not a screen point");
        GameObject* o = object(a[1]);
        session_.world().post_callback(o, a[2], text_arg(a, 3));
    } else if (cmd == "call") {
        arity(a, 2, 3, "call OBJECT METHOD [ARG]");
        require_booted(cmd);
        if (!a[1].empty() && a[1][0] == '@') fail("call takes an object, not a screen point");
        GameObject* o = object(a[1]);
        bool has = false;
        for (auto& c : o->components()) has |= c->info() && c->info()->method(a[2]);
        if (!has) fail("'" + o->path() + "' has no method " + a[2]);
        o->send(a[2], text_arg(a, 3));
    } else if (cmd == "activate" || cmd == "deactivate") {
        arity(a, 1, 1, "activate|deactivate OBJECT");
        require_booted(cmd);
        object(a[1])->set_active(cmd == "activate");
    } else if (cmd == "dump") {
        arity(a, 1, 1, "dump FILE");
        require_booted(cmd);
        std::ofstream out(a[1]);
        if (!out) fail("cannot write " + a[1]);
        out << snap().dump(2) << "\n";
    } else if (cmd == "screenshot") {
        arity(a, 1, 1, "screenshot FILE");
        require_booted(cmd);
        if (!screenshot) fail("screenshot needs the build with pictures (run with --screenshot)");
        if (!screenshot(session_.world(), a[1])) fail("could not write the screenshot " + a[1]);
    } else if (cmd == "echo") {
        std::string text;
        for (std::size_t i = 1; i < a.size(); ++i) text += (i > 1 ? " " : "") + a[i];
        if (session_.running()) session_.world().log().info(text);
    } else if (cmd == "expect") {
        arity(a, 2, 2, "expect /json/pointer VALUE");
        require_booted(cmd);
        const json s = snap();
        json::json_pointer p;
        try {
            p = json::json_pointer(a[1]);
        } catch (const std::exception& e) {
            fail(std::string("bad pointer: ") + e.what());
        }
        if (!s.contains(p)) throw LineError{1, "expected " + a[1] + " to exist"};
        expect_value(s.at(p), a[2], a[1]);
    } else if (cmd == "expect-object") {
        arity(a, 3, 3, "expect-object OBJECT /pointer VALUE");
        require_booted(cmd);
        GameObject* o = object(a[1]);
        const json s = snap();
        const json* entry = nullptr;
        for (auto& e : s["objects"])
            if (e["path"] == o->path()) {
                entry = &e;
                break;
            }
        json::json_pointer p(a[2]);
        if (!entry || !entry->contains(p)) throw LineError{1, "expected " + o->path() + " " + a[2] + " to exist"};
        expect_value(entry->at(p), a[3], o->path() + " " + a[2]);
    } else if (cmd == "expect-field") {
        arity(a, 3, 3, "expect-field OBJECT Class.field VALUE");
        require_booted(cmd);
        GameObject* o = object(a[1]);
        const auto dot = a[2].find('.');
        if (dot == std::string::npos) fail("field is Class.field");
        Component* c = o->get(a[2].substr(0, dot));
        if (!c) fail("'" + o->path() + "' has no " + a[2].substr(0, dot));
        const FieldInfo* f = c->info()->field(a[2].substr(dot + 1));
        if (!f) fail(a[2].substr(0, dot) + " has no field " + a[2].substr(dot + 1));
        expect_value(f->write(*c), a[3], o->path() + " " + a[2]);
    } else if (cmd == "expect-static") {
        arity(a, 2, 2, "expect-static Class.field VALUE");
        require_booted(cmd);
        for (const StaticFieldInfo* f : registry().static_fields())
            if (f->name == a[1]) return expect_value(f->write(), a[2], a[1]);
        fail("no class-wide field " + a[1]);
    } else if (cmd == "expect-pref") {
        arity(a, 2, 2, "expect-pref KEY VALUE|absent");
        require_booted(cmd);
        const json prefs = snap()["prefs"];
        if (a[2] == "absent") {
            if (prefs.contains(a[1])) throw LineError{1, "expected no pref " + a[1] + ", got " + prefs[a[1]].dump()};
            return;
        }
        if (!prefs.contains(a[1])) throw LineError{1, "expected pref " + a[1] + " to exist"};
        expect_value(prefs[a[1]], a[2], "pref " + a[1]);
    } else if (cmd == "expect-log" || cmd == "expect-no-log") {
        arity(a, 1, 1, "expect-log|expect-no-log TEXT");
        require_booted(cmd);
        bool found = false;
        for (auto& l : session_.world().log().lines()) found |= l.text.find(a[1]) != std::string::npos;
        if (found != (cmd == "expect-log"))
            throw LineError{1, std::string(found ? "did not expect" : "expected") + " a log line with \"" + a[1] + "\""};
    } else if (cmd == "expect-no-errors") {
        arity(a, 0, 0, "expect-no-errors");
        require_booted(cmd);
        for (auto& l : session_.world().log().lines())
            if (l.level == LogLevel::error) throw LineError{1, "expected no errors in the log, got: " + l.text};
    } else if (cmd == "expect-host" || cmd == "expect-sound") {
        const bool host = cmd == "expect-host";
        arity(a, 2, host ? 3 : 2, "expect-host METHOD N [ARG] | expect-sound CLIP N");
        require_booted(cmd);
        const json s = host ? snap() : json();
        // With ARG only the calls that passed exactly that text count.
        auto counts = [&](const json& e) {
            if (e[host ? "method" : "clip"] != a[1]) return false;
            return a.size() < 4 || (e.contains("arg") && e["arg"] == a[3]);
        };
        long long n = 0;
        if (host) {
            for (auto& e : s["hostCalls"]) n += counts(e);
        } else {
            n = static_cast<long long>(session_.world().service<SoundLog>().count(a[1]));
        }
        if (n != to_int(a[2], "N"))
            throw LineError{1, "expected " + a[2] + " " + (host ? "host calls of " : "starts of ") + a[1] +
                                   (a.size() > 3 ? " \"" + a[3] + "\"" : "") + ", got " + std::to_string(n)};
    } else {
        fail("unknown command '" + cmd + "'");
    }
}

}  // namespace platform
