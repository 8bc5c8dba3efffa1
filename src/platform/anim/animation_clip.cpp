/*
 * Turns JSON clip descriptions into immutable, shared clips and back again, and moves a playback
 * position through them. Content passes through strict readers that throw on the first problem;
 * parse_clip turns the throw into an error string, so its callers get either a clip or a message.
 * File clips are cached per world, and a component's slots are resolved by ClipSet::sync, which
 * must run before find can return anything. During play, ClipCursor::advance steps the time under
 * the wrap mode and gathers the events it crosses, while ClipCurve gives the value or key at a
 * time. The interval rules in collect and the sorted keys and events hold this together.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "platform/res/resources.h"
#include "platform/world.h"

namespace platform {

using json = nlohmann::json;

namespace {

// A type of its own, so that read_clip can catch just the errors raised by these readers and put
// the clip's name in front. As a runtime_error it is also caught by the wider handler in
// parse_clip.
struct ClipError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws on the first member outside the allowed list; the prefix in where tells the reader of the
// log which curve or event it is in.
void only_members(const json& j, std::initializer_list<const char*> allowed, const std::string& where) {
    for (auto& [key, value] : j.items()) {
        (void)value;
        // The init-capture k is there because C++17 lambdas cannot capture a structured binding
        // such as key by name.
        if (std::none_of(allowed.begin(), allowed.end(), [&k = key](const char* a) { return k == a; }))
            throw ClipError(where + "unknown member '" + key + "'");
    }
}

double number(const json& j, const std::string& what) {
    if (!j.is_number()) throw ClipError(what + " must be a number");
    const double v = j.get<double>();
    // A json value built in code can hold NaN or infinity although JSON text cannot. NaN compares
    // false with everything, so it would slip past the negative and ordering checks made on times
    // later.
    if (!std::isfinite(v)) throw ClipError(what + " must be finite");
    return v;
}

// A number kept as a float: one past float's range would not convert.
float float_number(const json& j, const std::string& what) {
    const double v = number(j, what);
    if (std::fabs(v) > std::numeric_limits<float>::max()) throw ClipError(what + " is out of range");
    return static_cast<float>(v);
}

std::string text(const json& j, const std::string& what) {
    if (!j.is_string()) throw ClipError(what + " must be a string");
    return j.get<std::string>();
}

// Matching is exact and case-sensitive. These spellings must stay the same as those in to_string,
// or a clip written by clip_to_json could not be read again.
WrapMode wrap_from(const std::string& s) {
    if (s == "once") return WrapMode::once;
    if (s == "loop") return WrapMode::loop;
    if (s == "pingpong") return WrapMode::pingpong;
    if (s == "clampForever") return WrapMode::clamp_forever;
    throw ClipError("wrap must be once, loop, pingpong or clampForever, not '" + s + "'");
}

// The property is resolved before the keys are read, because its kind decides what a key's value
// may be: a path for a sprite, a boolean or number for active, a float for the rest.
ClipCurve read_curve(const json& c, const SpriteLoader& sprites, const std::string& where) {
    if (!c.is_object()) throw ClipError(where + "must be an object");
    only_members(c, {"path", "property", "interpolation", "keys"}, where);
    ClipCurve curve;
    if (auto it = c.find("path"); it != c.end() && !it->is_null()) curve.path = text(*it, where + "path");
    auto prop = c.find("property");
    if (prop == c.end()) throw ClipError(where + "has no property");
    const std::string name = text(*prop, where + "property");
    curve.property = find_animated_property(name);
    if (!curve.property) throw ClipError(where + "unknown property '" + name + "'");
    // Drops the trailing colon and space of where to fit the property name in: "curve 2: " becomes
    // "curve 2 (color.a): ". It relies on where ending in exactly those two characters.
    const std::string at = where.substr(0, where.size() - 2) + " (" + name + "): ";
    const PropertyKind kind = curve.property->kind;
    if (auto it = c.find("interpolation"); it != c.end()) {
        const std::string i = text(*it, at + "interpolation");
        if (i == "step") curve.interpolation = Interpolation::step;
        else if (i != "linear") throw ClipError(at + "interpolation must be linear or step, not '" + i + "'");
    }
    // Comes after the interpolation member is read, so even an explicit "linear" is overridden for
    // these kinds, which have nothing between two keys to blend.
    if (kind == PropertyKind::sprite || kind == PropertyKind::active) curve.interpolation = Interpolation::step;

    auto keys = c.find("keys");
    if (keys == c.end() || !keys->is_array() || keys->empty()) throw ClipError(at + "needs a non-empty keys array");
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const json& k = (*keys)[i];
        const std::string kat = at + "key " + std::to_string(i) + ": ";
        if (!k.is_array() || k.size() != 2) throw ClipError(kat + "must be a [time, value] pair");
        ClipKey key;
        key.time = number(k[0], kat + "time");
        if (key.time < 0) throw ClipError(kat + "time must not be negative");
        // Equal times are allowed and make a jump: with keys [0.5, 0] and [0.5, 1] the value at
        // 0.5 is already 1, since lookups take the last key at or before the time. The binary
        // searches in key_at and value_at depend on this order.
        if (!curve.keys.empty() && key.time < curve.keys.back().time)
            throw ClipError(kat + "time must not be before the key ahead of it");
        const json& v = k[1];
        switch (kind) {
        case PropertyKind::sprite:
            key.sprite_path = text(v, kat + "value (a sprite path)");
            // The path is kept beside the loaded sprite, so clip_to_json can write the key back
            // even when there is no loader or the sprite came back null.
            key.sprite = sprites ? sprites(key.sprite_path) : nullptr;
            break;
        case PropertyKind::active:
            // Numbers are accepted as well as booleans, and anything other than zero is stored as
            // 1, so a key written as 2 is the same as true.
            if (v.is_boolean()) key.value = v.get<bool>() ? 1.f : 0.f;
            else key.value = number(v, kat + "value (true or false)") != 0 ? 1.f : 0.f;
            break;
        default: key.value = float_number(v, kat + "value");
        }
        curve.keys.push_back(std::move(key));
    }
    return curve;
}

// The JSON type picks the argument's type: 1 becomes an int, 1.0 a float and "1" a string. An
// absent or null arg leaves ev.arg as it was constructed.
ClipEvent read_event(const json& e, const std::string& where) {
    if (!e.is_object()) throw ClipError(where + "must be an object");
    only_members(e, {"time", "method", "arg"}, where);
    ClipEvent ev;
    auto t = e.find("time");
    if (t == e.end()) throw ClipError(where + "has no time");
    ev.time = number(*t, where + "time");
    if (ev.time < 0) throw ClipError(where + "time must not be negative");
    auto m = e.find("method");
    if (m == e.end()) throw ClipError(where + "has no method");
    ev.method = text(*m, where + "method");
    if (ev.method.empty()) throw ClipError(where + "method must not be empty");
    if (auto a = e.find("arg"); a != e.end() && !a->is_null()) {
        if (a->is_number_integer()) {
            // The JSON library stores integers as signed or unsigned 64-bit values, so each form
            // is compared in its own type. Reading a huge unsigned value as signed first could
            // wrap it into the accepted range. For example, 3000000000 is refused here instead of
            // turning negative.
            const bool fits = a->is_number_unsigned() ? a->get<std::uint64_t>() <=
                                                            static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                                      : a->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                            a->get<std::int64_t>() <= std::numeric_limits<int>::max();
            if (!fits) throw ClipError(where + "arg is out of range for an int");
            ev.arg = static_cast<int>(a->get<std::int64_t>());
        } else if (a->is_number()) {
            ev.arg = float_number(*a, where + "arg");
        } else if (a->is_string()) ev.arg = a->get<std::string>();
        else throw ClipError(where + "arg must be an int, a float or a string");
    }
    return ev;
}

AnimationClip read_clip(const json& doc, const SpriteLoader& sprites, std::string_view default_name) {
    AnimationClip clip;
    // The name is settled before the try block because the handler there uses it as a prefix.
    // Errors about the name itself therefore carry no clip name. A "name" in the document wins
    // over default_name, even when it is empty, which is then an error.
    if (auto it = doc.find("name"); it != doc.end()) clip.name = text(*it, "name");
    else clip.name = std::string(default_name);
    if (clip.name.empty()) throw ClipError("a clip needs a name");
    try {
        only_members(doc, {"name", "length", "wrap", "curves", "events"}, "");
        if (auto it = doc.find("wrap"); it != doc.end()) clip.wrap = wrap_from(text(*it, "wrap"));
        double last = 0;
        if (auto it = doc.find("curves"); it != doc.end()) {
            if (!it->is_array()) throw ClipError("curves must be an array");
            for (std::size_t i = 0; i < it->size(); ++i) {
                clip.curves.push_back(read_curve((*it)[i], sprites, "curve " + std::to_string(i) + ": "));
                // Keys are in time order and never empty once read_curve returns, so the back key
                // is the curve's latest time.
                last = std::max(last, clip.curves.back().keys.back().time);
            }
        }
        if (auto it = doc.find("events"); it != doc.end()) {
            if (!it->is_array()) throw ClipError("events must be an array");
            for (std::size_t i = 0; i < it->size(); ++i) {
                clip.events.push_back(read_event((*it)[i], "event " + std::to_string(i) + ": "));
                last = std::max(last, clip.events.back().time);
            }
        }
        // Without a "length" the clip ends at its latest key or event: keys up to 0.5 and an event
        // at 0.6 give 0.6. An explicit length may be shorter than the curves; keys at 0 and 1 with
        // values 0 and 10 and length 0.5 then play only up to the value 5.
        clip.length = last;
        if (auto it = doc.find("length"); it != doc.end()) {
            clip.length = number(*it, "length");
            if (clip.length < 0) throw ClipError("length must not be negative");
        }
        // Checked before the sort, so the index in the message is the event's position in the
        // content.
        for (std::size_t i = 0; i < clip.events.size(); ++i)
            if (clip.events[i].time > clip.length)
                throw ClipError("event " + std::to_string(i) +
                                ": time is after the clip's end, so it would never fire");
        // collect walks the events in this order to report them by time. The stable sort keeps
        // events of equal time in the order they were written.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    } catch (const ClipError& e) {
        throw ClipError("clip '" + clip.name + "': " + e.what());
    }
    return clip;
}

json arg_json(const Arg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return nullptr;
}

// One instance lives in each world as a service, keyed by resource path and not by clip name. The
// transparent comparator allows lookups by string_view without building a string.
struct ClipLibrary {
    std::map<std::string, ClipHandle, std::less<>> clips;  // null: failed, already reported
};

}  // namespace

const ClipKey& ClipCurve::key_at(double t) const {
    // The last key at or before t.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](double x, const ClipKey& k) { return x < k.time; });
    return it == keys.begin() ? keys.front() : *std::prev(it);
}

// Blends between the keys on either side of t. For keys [0, 0], [0.1, -0.3], [0.5, 0] at 0.3, the
// pair is the last two, f is 0.2 / 0.4 = 0.5 and the result is -0.15.
float ClipCurve::value_at(double t) const {
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](double x, const ClipKey& k) { return x < k.time; });
    if (it == keys.begin()) return keys.front().value;
    if (it == keys.end()) return keys.back().value;
    const ClipKey& a = *std::prev(it);
    if (interpolation == Interpolation::step) return a.value;
    const ClipKey& b = *it;
    const double span = b.time - a.time;
    if (span <= 0) return b.value;
    const double f = (t - a.time) / span;
    return static_cast<float>(a.value + (b.value - a.value) * f);
}

ClipParse parse_clip(const json& doc, const SpriteLoader& sprites, std::string_view default_name) {
    ClipParse out;
    if (!doc.is_object()) {
        out.error = "a clip must be a JSON object";
        return out;
    }
    try {
        out.clip = std::make_shared<const AnimationClip>(read_clip(doc, sprites, default_name));
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

const char* to_string(WrapMode w) {
    switch (w) {
    case WrapMode::loop: return "loop";
    case WrapMode::pingpong: return "pingpong";
    case WrapMode::clamp_forever: return "clampForever";
    default: return "once";
    }
}

// Writes the resolved length and wrap mode even when the content left them to their defaults, so
// reading the result gives the same timing.
json clip_to_json(const AnimationClip& clip) {
    json j{{"name", clip.name}, {"length", clip.length}, {"wrap", to_string(clip.wrap)}};
    json curves = json::array();
    for (const ClipCurve& c : clip.curves) {
        json cj;
        if (!c.path.empty()) cj["path"] = c.path;
        cj["property"] = c.property ? c.property->name : std::string();
        const PropertyKind kind = c.property ? c.property->kind : PropertyKind::number;
        // Step is implied for sprite and active, so it is written only where it was a choice.
        if (c.interpolation == Interpolation::step && kind != PropertyKind::sprite && kind != PropertyKind::active)
            cj["interpolation"] = "step";
        json keys = json::array();
        for (const ClipKey& k : c.keys) {
            if (kind == PropertyKind::sprite) keys.push_back({k.time, k.sprite_path});
            else if (kind == PropertyKind::active) keys.push_back({k.time, k.value != 0});
            else keys.push_back({k.time, k.value});
        }
        cj["keys"] = std::move(keys);
        curves.push_back(std::move(cj));
    }
    j["curves"] = std::move(curves);
    json events = json::array();
    for (const ClipEvent& e : clip.events) {
        json ej{{"time", e.time}, {"method", e.method}};
        if (!arg_empty(e.arg)) ej["arg"] = arg_json(e.arg);
        events.push_back(std::move(ej));
    }
    j["events"] = std::move(events);
    return j;
}

ClipHandle load_clip(World& world, std::string_view path) {
    auto& lib = world.service<ClipLibrary>();
    // A null entry is returned too: a file that failed is neither parsed nor reported again in
    // this world.
    if (auto it = lib.clips.find(path); it != lib.clips.end()) return it->second;
    ClipHandle clip;
    // json_doc reports a missing or malformed file itself.
    if (auto doc = world.resources().json_doc(path)) {
        // The last part of the path is the default name, so "clips/gun/recoil" gives "recoil"; a
        // path without a slash is used whole.
        std::string_view base = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
        ClipParse p = parse_clip(
            *doc, [&](std::string_view s) { return world.resources().sprite(s); }, base);
        if (p.clip) clip = p.clip;
        else world.log().error("clip file " + std::string(path) + ": " + p.error);
    }
    // Stored after success and failure alike, which is what limits a bad file to one report.
    lib.clips.emplace(std::string(path), clip);
    return clip;
}

// ---------------------------------------------------------------- cursor

void ClipCursor::restart(const AnimationClip& clip, double speed) {
    // Playing backwards has to start at the end, since from 0 a once clip would finish on its
    // first move.
    time = speed < 0 ? clip.length : 0;
    direction = 1;
    fresh = true;
    travelled = 0;
}

void ClipCursor::place(double t) {
    // Only the lower bound is applied because no clip is at hand here; advance clamps to the
    // clip's length before it moves. travelled takes the unclamped time, so it can start above one
    // lap.
    time = std::max(0.0, t);
    direction = 1;
    fresh = true;
    travelled = time;
}

namespace {

// Forward (a, b], backward [a, b); the start is included on a fresh start.
void collect(const AnimationClip& clip, double a, double b, bool forward, bool inclusive,
             std::vector<const ClipEvent*>& out) {
    // One end of the interval is left open so that steps that meet do not report an event twice:
    // with an event at 0.25, the moves 0 to 0.25 and 0.25 to 0.5 fire it in the first only.
    // Without inclusive, an event exactly at the starting point would be missed.
    if (forward) {
        for (const ClipEvent& e : clip.events)
            if ((e.time > a || (inclusive && e.time == a)) && e.time <= b) out.push_back(&e);
    } else {
        // Backwards the events come in reverse order of time.
        for (auto it = clip.events.rbegin(); it != clip.events.rend(); ++it)
            if (it->time >= a && (it->time < b || (inclusive && it->time == b))) out.push_back(&*it);
    }
}

}  // namespace

bool ClipCursor::advance(const AnimationClip& clip, double delta, std::vector<const ClipEvent*>& crossed) {
    // Returns before fresh is cleared, so a paused frame does not use up the event waiting at the
    // start position. The pointers put in crossed point into clip.events and are valid only while
    // the clip lives.
    if (delta == 0 || !std::isfinite(delta)) return false;
    const double len = clip.length;
    bool inclusive = fresh;
    fresh = false;
    if (len <= 0) {
        // A clip of no length is one pose: its events fire on the first move only.
        if (inclusive) collect(clip, 0, 0, true, true, crossed);
        time = 0;
        return clip.wrap == WrapMode::once;
    }
    time = std::clamp(time, 0.0, len);
    // For pingpong the stored direction says which way the current leg runs, so a positive delta
    // on the way back gives a negative move. Other modes take the sign of delta alone.
    const double move = clip.wrap == WrapMode::pingpong ? delta * direction : delta;
    double remaining = std::abs(move);
    bool forward = move > 0;
    bool finished = false;
    // Bounded: a huge step over a tiny looping clip must not stall the frame.
    for (int guard = 0; remaining > 0 && guard < 1000; ++guard) {
        const double room = forward ? len - time : time;
        // Strictly less, so landing exactly on an end goes through the end handling below: a once
        // clip finishes in that same step and a pingpong clip turns round.
        if (remaining < room) {
            const double to = forward ? time + remaining : time - remaining;
            if (forward) collect(clip, time, to, true, inclusive, crossed);
            else collect(clip, to, time, false, inclusive, crossed);
            time = to;
            travelled += remaining;
            remaining = 0;
            break;
        }
        // The step reaches the end, so this covers the rest of the leg and the wrap mode decides
        // what follows. With a looping clip of length 1 at 0.8 and a delta of 0.5, this pass takes
        // 0.2 and collects up to 1, then the next takes 0.3 from 0 and stops at 0.3.
        if (forward) collect(clip, time, len, true, inclusive, crossed);
        else collect(clip, 0, time, false, inclusive, crossed);
        travelled += room;
        remaining -= room;
        time = forward ? len : 0;
        // The turning point was just collected, so pingpong must not include it again when the
        // next leg starts there.
        inclusive = false;
        switch (clip.wrap) {
        case WrapMode::once:
            finished = true;
            remaining = 0;
            break;
        case WrapMode::clamp_forever: remaining = 0; break;
        case WrapMode::loop:
            // The next lap starts at the other end, and an event right there fires for it.
            if (remaining > 0) {
                time = forward ? 0 : len;
                inclusive = true;
            }
            break;
        case WrapMode::pingpong:
            forward = !forward;
            direction = -direction;
            break;
        }
    }
    // Reached when the pass limit ran out. Whole laps are dropped and only the part lap counts, so
    // with length 1 and 2.25 left the cursor lands at 0.25 going forward or 0.75 going backward.
    // No events are collected for this stretch.
    if (remaining > 0 && clip.wrap == WrapMode::loop) {
        const double r = std::fmod(remaining, len);
        time = forward ? r : len - r;
        travelled += remaining;
    }
    return finished;
}

// ---------------------------------------------------------------- content

void FieldCodec<std::vector<ClipSlot>>::read(const json& j, std::vector<ClipSlot>& v, FieldContext& c) {
    if (!j.is_array()) throw FieldError("expected an array of clips (resource paths or clip objects)");
    std::vector<ClipSlot> good;
    std::string errors;
    auto fail = [&](const std::string& e) { errors += (errors.empty() ? "" : "; ") + e; };
    for (std::size_t i = 0; i < j.size(); ++i) {
        const json& e = j[i];
        // A path is only stored here and gets loaded later by ClipSet::sync; an empty string falls
        // through to the error branch. An inline clip is parsed at once, with no default name, so
        // it must carry its own.
        if (e.is_string() && !e.get<std::string>().empty()) {
            good.push_back({e.get<std::string>(), nullptr});
        } else if (e.is_object()) {
            ClipParse p = parse_clip(e, [&](std::string_view s) { return c.sprite(s); });
            if (p.clip) good.push_back({{}, p.clip});
            else fail("clip " + std::to_string(i) + ": " + p.error);
        } else {
            fail("clip " + std::to_string(i) + ": expected a resource path or a clip object");
        }
    }
    // Assigned before the throw, so the usable entries survive an error about the others. When the
    // value is not an array at all, v is left untouched.
    v = std::move(good);
    if (!errors.empty()) throw FieldError(errors);
}

json FieldCodec<std::vector<ClipSlot>>::write(const std::vector<ClipSlot>& v) {
    json a = json::array();
    for (const ClipSlot& s : v) a.push_back(s.clip ? clip_to_json(*s.clip) : json(s.path));
    return a;
}

// Compares paths and clip pointers, not clip contents, with those of the last sync. A new set
// given no slots already matches, so its version stays 0.
void ClipSet::sync(const Component& owner, const std::vector<ClipSlot>& slots) {
    bool same = signature_.size() == slots.size();
    for (std::size_t i = 0; same && i < slots.size(); ++i)
        same = signature_[i].first == slots[i].path && signature_[i].second == slots[i].clip.get();
    if (same) return;
    World& world = owner.world();
    signature_.clear();
    clips_.clear();
    failed_ = false;
    for (const ClipSlot& s : slots) {
        signature_.emplace_back(s.path, s.clip.get());
        ClipHandle clip = s.clip ? s.clip : load_clip(world, s.path);
        if (!clip) {
            // The slot's signature is already recorded, so a failed slot does not cause a rebuild
            // on every later call.
            failed_ = true;
            continue;
        }
        // The first clip of a name wins, which keeps find unambiguous. A duplicate is logged but
        // does not set failed_, since the name can still be found.
        if (find(clip->name)) {
            world.log().error(owner.type_name() + " on " + owner.object().path() + ": two clips named '" + clip->name +
                              "'; the second is left out");
            continue;
        }
        clips_.push_back(std::move(clip));
    }
    // Raised once per rebuild, even if the resulting clips are the same, so a holder of an older
    // version number knows to refresh what it derived from the set.
    ++version_;
}

// A linear search that returns a shared handle, so the clip stays alive for the caller after a
// later sync drops it from the set.
ClipHandle ClipSet::find(std::string_view name) const {
    for (const ClipHandle& c : clips_)
        if (c->name == name) return c;
    return nullptr;
}

}  // namespace platform
