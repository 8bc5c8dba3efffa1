/*
 * Reads and writes the animator's JSON fields and runs its state machine once a frame. advance
 * goes through setup, enters the default state if none is playing, moves the clip cursors, takes a
 * transition if one holds, hands the playing clips to the pose blender, and last sends the clip
 * events that were passed. play and advance both call setup before enter, because enter indexes
 * state_clips_, which setup keeps parallel to states. During a fade current_ is the state coming
 * in and previous_ the one going out.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/registry.h"
#include "platform/world.h"

namespace platform {

using json = nlohmann::json;

namespace {

// Reads a list entry by entry: the good entries are kept, the bad ones are reported together.
template <class T, class F>
void read_list(const json& j, std::vector<T>& v, const char* what, F read_one) {
    if (!j.is_array()) throw FieldError(std::string("expected an array of ") + what);
    std::vector<T> good;
    std::string errors;
    for (std::size_t i = 0; i < j.size(); ++i) {
        try {
            if (!j[i].is_object()) throw FieldError("expected an object");
            good.push_back(read_one(j[i]));
        } catch (const std::exception& e) {
            // The index counts positions in the JSON list, bad entries included, as in "state 1:
            // expected an object; state 3: name must be a non-empty string".
            errors += (errors.empty() ? "" : "; ") + std::string(what) + " " + std::to_string(i) + ": " + e.what();
        }
    }
    // The good entries are stored before the throw, so they are in place even when the caller gets
    // an error. If j is not an array, v stays as it was.
    v = std::move(good);
    if (!errors.empty()) throw FieldError(errors);
}

// Turns a misspelled member into an error for its entry; otherwise "exittime" would simply be
// ignored and the transition would lose its condition.
void only(const json& j, std::initializer_list<const char*> allowed) {
    for (auto& [key, value] : j.items()) {
        (void)value;
        // The init-capture is needed because a C++17 lambda cannot capture a structured binding by
        // its name.
        if (std::none_of(allowed.begin(), allowed.end(), [&k = key](const char* a) { return k == a; }))
            throw FieldError("unknown member '" + key + "'");
    }
}

std::string name_of(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get<std::string>().empty())
        throw FieldError(std::string(key) + " must be a non-empty string");
    return it->get<std::string>();
}

// For optional members callers test contains first: at() throws the JSON library's own exception
// when the key is absent.
float number_of(const json& j, const char* key) {
    const json& v = j.at(key);
    if (!v.is_number() || !std::isfinite(v.get<double>())) throw FieldError(std::string(key) + " must be a number");
    return v.get<float>();
}

// Throws at the first value that is not a boolean, with earlier names already in out, so callers
// pass a fresh map.
void read_bools(const json& j, std::map<std::string, bool, std::less<>>& out) {
    if (!j.is_object()) throw FieldError("expected an object of name: true|false");
    for (auto& [k, v] : j.items()) {
        if (!v.is_boolean()) throw FieldError("'" + k + "' must be true or false");
        out[k] = v.get<bool>();
    }
}

}  // namespace

void FieldCodec<std::vector<AnimatorStateDef>>::read(const json& j, std::vector<AnimatorStateDef>& v, FieldContext&) {
    read_list(j, v, "state", [](const json& e) {
        only(e, {"name", "clip", "speed"});
        AnimatorStateDef s;
        s.name = name_of(e, "name");
        // The fallback is for an absent "clip" only; one that is present but empty is an error.
        s.clip = e.contains("clip") ? name_of(e, "clip") : s.name;
        if (e.contains("speed")) s.speed = number_of(e, "speed");
        return s;
    });
}

json FieldCodec<std::vector<AnimatorStateDef>>::write(const std::vector<AnimatorStateDef>& v) {
    json a = json::array();
    for (auto& s : v) a.push_back({{"name", s.name}, {"clip", s.clip}, {"speed", s.speed}});
    return a;
}

void FieldCodec<std::vector<AnimatorTransition>>::read(const json& j, std::vector<AnimatorTransition>& v,
                                                       FieldContext&) {
    read_list(j, v, "transition", [](const json& e) {
        only(e, {"from", "to", "when", "exitTime", "blend"});
        AnimatorTransition t;
        t.from = name_of(e, "from");
        t.to = name_of(e, "to");
        if (auto it = e.find("when"); it != e.end()) {
            std::map<std::string, bool, std::less<>> when;
            read_bools(*it, when);
            // Going through the map leaves the conditions sorted by name, each name once.
            t.when.assign(when.begin(), when.end());
        }
        if (e.contains("exitTime")) t.exit_time = number_of(e, "exitTime");
        if (e.contains("blend")) {
            t.blend = number_of(e, "blend");
            if (t.blend < 0) throw FieldError("blend must not be negative");
        }
        return t;
    });
}

json FieldCodec<std::vector<AnimatorTransition>>::write(const std::vector<AnimatorTransition>& v) {
    json a = json::array();
    for (auto& t : v) {
        json e{{"from", t.from}, {"to", t.to}, {"blend", t.blend}};
        json when = json::object();
        for (auto& [k, b] : t.when) when[k] = b;
        e["when"] = std::move(when);
        // Left out when unset, so that reading the JSON back gives an empty optional again and not
        // a time of 0.
        if (t.exit_time) e["exitTime"] = *t.exit_time;
        a.push_back(std::move(e));
    }
    return a;
}

void FieldCodec<AnimatorBools>::read(const json& j, AnimatorBools& v, FieldContext&) {
    // Filled on the side, so a bad value throws before v is touched.
    AnimatorBools out;
    read_bools(j, out.values);
    v = std::move(out);
}

json FieldCodec<AnimatorBools>::write(const AnimatorBools& v) {
    json o = json::object();
    for (auto& [k, b] : v.values) o[k] = b;
    return o;
}

// ---------------------------------------------------------------- component

void Animator::describe(Describe<Animator>& d) {
    d.field("clips", &Animator::clips);
    d.field("states", &Animator::states);
    d.field("defaultState", &Animator::defaultState);
    d.field("bools", &Animator::bools);
    d.field("transitions", &Animator::transitions);
    d.field("speed", &Animator::speed);
    d.method("Play", &Animator::Play);
}
FIRELINE_COMPONENT(Animator)

std::string Animator::who() const { return "Animator on " + object().path(); }

// The text itself is the key, which lets setup and advance report the same problem every frame and
// have it logged once.
void Animator::report(const std::string& text) {
    if (reported_.insert(text).second) world().log().error(who() + ": " + text);
}

// With duplicate names the first state wins; -1 means there is none.
int Animator::index_of(std::string_view state) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

// Refreshes what is derived from the lists. It returns early while the clip set's version and the
// lengths of both lists are unchanged, so calling it each frame costs little.
void Animator::setup() {
    set_.sync(*this, clips);
    if (set_version_ == set_.version() && checked_states_ == states.size() &&
        checked_transitions_ == transitions.size())
        return;
    set_version_ = set_.version();
    checked_states_ = states.size();
    checked_transitions_ = transitions.size();
    state_clips_.clear();
    for (const AnimatorStateDef& s : states) {
        ClipHandle c = set_.find(s.clip);
        // A clip file that failed has been reported; the state then just holds still.
        if (!c && !set_.had_failures())
            report("state '" + s.name + "' plays clip '" + s.clip + "', which it does not have");
        // Pushed even when the handle is empty: state_clips_[i] must belong to states[i].
        state_clips_.push_back(std::move(c));
    }
    for (const AnimatorTransition& t : transitions) {
        if (t.from != "any" && index_of(t.from) < 0) report("a transition starts from unknown state '" + t.from + "'");
        if (index_of(t.to) < 0) report("a transition leads to unknown state '" + t.to + "'");
        for (auto& [name, value] : t.when)
            if (!bools.values.count(name)) report("a transition tests unknown bool '" + name + "'");
    }
    // Keep what plays in step with the (possibly new) clips.
    for (Playing* p : {&current_, &previous_})
        if (p->state >= 0) {
            // Only the handle is replaced; the cursor stays, so playback goes on from where it
            // was. An index beyond a shortened list becomes "not playing", and advance then enters
            // the default state.
            if (p->state < static_cast<int>(states.size())) p->clip = state_clips_[p->state];
            else *p = {};
        }
}

// Expects a valid index and an up-to-date state_clips_. Only one outgoing state is kept: entering
// C while A still fades into B drops A and fades from B to C.
void Animator::enter(int index, float blend) {
    if (blend > 0 && current_.state >= 0) {
        previous_ = current_;
        blend_length_ = blend;
        blend_elapsed_ = 0;
    } else {
        previous_ = {};
    }
    current_ = {};
    current_.state = index;
    current_.clip = state_clips_[index];
    if (current_.clip) current_.cursor.restart(*current_.clip, states[index].speed * speed);
}

bool Animator::play(std::string_view state) {
    setup();
    const int i = index_of(state);
    if (i < 0) {
        world().log().error(who() + ": no state named '" + std::string(state) + "'");
        return false;
    }
    // A blend of 0 also ends any fade in progress.
    enter(i, 0);
    return true;
}

void Animator::set_bool(std::string_view name, bool value) {
    auto it = bools.values.find(name);
    if (it == bools.values.end()) {
        world().log().error(who() + ": no bool named '" + std::string(name) + "'");
        return;
    }
    it->second = value;
}

bool Animator::get_bool(std::string_view name) const {
    auto it = bools.values.find(name);
    return it != bools.values.end() && it->second;
}

// Returns a reference, hence the static empty string. The upper bound matters when states has been
// shortened since the last setup.
const std::string& Animator::state_name() const {
    static const std::string none;
    return current_.state >= 0 && current_.state < static_cast<int>(states.size()) ? states[current_.state].name : none;
}

double Animator::normalized_time() const { return current_.normalized(); }

void Animator::advance(double game_dt, double) {
    setup();
    if (current_.state < 0) {
        if (states.empty()) return;
        const int i = defaultState.empty() ? 0 : index_of(defaultState);
        if (i < 0) {
            report("the default state '" + defaultState + "' is not among its states");
            return;
        }
        enter(i, 0);
    }
    // Component speed is applied here and state speed in move: a 0.02 s frame at speed 0.5 in a
    // state of speed 2 moves the clip 0.02 s.
    const double dt = game_dt * speed;
    std::vector<const ClipEvent*> hits;
    // The handle travels with each event, since current_ and previous_ may change before the
    // events are sent.
    std::vector<std::pair<ClipHandle, const ClipEvent*>> crossed;
    auto move = [&](Playing& p) {
        if (!p.clip) return;
        hits.clear();
        p.cursor.advance(*p.clip, dt * states[p.state].speed, hits);
        for (const ClipEvent* e : hits) crossed.emplace_back(p.clip, e);
    };
    move(current_);
    if (previous_.state >= 0) {
        move(previous_);
        // The absolute value lets a fade finish when speed is negative. Component speed counts but
        // state speed does not: at speed 2 a blend of 0.1 is over after 0.05 s of game time.
        blend_elapsed_ += static_cast<float>(std::abs(dt));
        if (blend_elapsed_ >= blend_length_) previous_ = {};
    }

    // Tested after the cursors moved, so exit times see this frame's position. A state entered
    // here first moves on the next frame.
    for (const AnimatorTransition& t : transitions) {
        const std::string& now = states[current_.state].name;
        // A transition from "any" to the state already playing is skipped, or it would restart
        // that state every frame while its bools hold. One that names the same state as "from" and
        // "to" is allowed and restarts it.
        if (t.from == "any" ? t.to == now : t.from != now) continue;
        const int to = index_of(t.to);
        if (to < 0) continue;
        // With a clip of 0.5 s and an exit time of 1, this passes once 0.5 s have been travelled.
        // A state without a clip stays at 0.
        if (t.exit_time && current_.normalized() < *t.exit_time) continue;
        // An empty "when" holds at once. An unknown bool reads as false, so a condition that wants
        // false is met.
        if (!std::all_of(t.when.begin(), t.when.end(), [&](auto& c) { return get_bool(c.first) == c.second; }))
            continue;
        enter(to, t.blend);
        break;
    }

    // With a blend of 0.2 s and 0.05 s elapsed the new clip weighs 0.25 and the old one 0.75. On
    // the frame a fade begins w is 0, so the old pose still shows in full.
    const float w = previous_.state >= 0 && blend_length_ > 0 ? std::min(1.f, blend_elapsed_ / blend_length_) : 1.f;
    if (current_.clip) pose_.add(object(), *current_.clip, current_.cursor.time, w);
    // If one of the two states has no clip, the weights add up to less than one and the blender
    // fills in rest values for numbers and angles.
    if (previous_.state >= 0 && previous_.clip) pose_.add(object(), *previous_.clip, previous_.cursor.time, 1 - w);
    pose_.apply();

    GameObject& o = object();
    // Sent last, from locals only, because a called method may itself call play or change this
    // component.
    for (auto& [clip, e] : crossed) o.send(e->method, e->arg);
}

void Animator::snapshot(nlohmann::json& out) const {
    const std::string& s = state_name();
    out["animator"] = {{"state", s.empty() ? json(nullptr) : json(s)},
                       {"normalizedTime", normalized_time()},
                       {"speed", speed},
                       {"bools", FieldCodec<AnimatorBools>::write(bools)}};
}

}  // namespace platform
