#pragma once
// Animation clips: curves over time on an object and its descendants, plus events that call methods by name.
//
// A clip in content (inline in a component's "clips" array, or one clip per file under content/clips/...):
//
//   { "name": "recoil",                 // required inline; a file's clip defaults to the file's name
//     "length": 0.5,                    // seconds; default: the last key or event time
//     "wrap": "once",                   // once (default) | loop | pingpong | clampForever
//     "curves": [
//       { "path": "bolt/handle",        // descendant of the animated object; "" or absent: the object itself
//         "property": "localPosition.x",
//         "interpolation": "linear",    // linear (default) | step
//         "keys": [[0, 0], [0.1, -0.3], [0.5, 0]] },     // [time, value], times never decreasing
//       { "property": "localEulerAngles.z", "keys": [[0, 0], [0.5, 90]] },
//       { "property": "color.a", "keys": [[0, 1], [0.5, 0]] },
//       { "property": "sprite", "keys": [[0, "weapons/flash0"], [0.05, "weapons/flash1"]] },  // sprite paths
//       { "path": "flash", "property": "active", "keys": [[0, true], [0.1, false]] } ],
//     "events": [ { "time": 0.25, "method": "EjectShell", "arg": 1 } ] }   // arg: int, float or string; optional
//
// Properties: see animated_property.h. sprite and active always step. Unknown members are errors, so a typo in
// a clip shows up in the log instead of silently doing nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/animated_property.h"
#include "platform/arg.h"
#include "platform/registry.h"
#include "platform/res/assets.h"

namespace platform {

class World;

enum class WrapMode { once, loop, pingpong, clamp_forever };
enum class Interpolation { linear, step };

struct ClipKey {
    double time = 0;
    float value = 0;          // numbers; active: 0 or 1
    std::string sprite_path;  // sprite keys
    SpriteRef sprite;         // null when the sprite could not be loaded (the loader has said so)
};

struct ClipCurve {
    std::string path;
    const AnimatedProperty* property = nullptr;
    Interpolation interpolation = Interpolation::linear;
    std::vector<ClipKey> keys;  // never empty, times never decreasing

    // The key in force at a time (the last one at or before it; the first one before the first key).
    const ClipKey& key_at(double t) const;
    // Numbers: interpolated (or stepped) value at a time; held before the first and after the last key.
    float value_at(double t) const;
};

struct ClipEvent {
    double time = 0;
    std::string method;
    Arg arg;
};

struct AnimationClip {
    std::string name;
    double length = 0;
    WrapMode wrap = WrapMode::once;
    std::vector<ClipCurve> curves;
    std::vector<ClipEvent> events;  // sorted by time
};

using ClipHandle = std::shared_ptr<const AnimationClip>;
using SpriteLoader = std::function<SpriteRef(std::string_view path)>;

struct ClipParse {
    ClipHandle clip;    // null on error
    std::string error;  // what is wrong and where, e.g. "curve 2 (localScale.q): unknown property"
};

// Reads one clip. default_name names a clip that has no "name" (file clips); empty: the name is required.
ClipParse parse_clip(const nlohmann::json& doc, const SpriteLoader& sprites, std::string_view default_name = {});
nlohmann::json clip_to_json(const AnimationClip& clip);

const char* to_string(WrapMode w);

// A clip file by resource path ("clips/gun/recoil"), parsed once per world. A missing, malformed or invalid
// file logs one error per world and gives null.
ClipHandle load_clip(World& world, std::string_view path);

// Where a state is inside its clip, and the events crossed as it moves. Shared by Animation and Animator.
struct ClipCursor {
    double time = 0;       // seconds into the clip, 0..length
    int direction = 1;     // pingpong: -1 on the way back
    bool fresh = true;     // placed but not yet moved: an event right at this time fires on the first move
    double travelled = 0;  // clip seconds moved since the start (Animator's running normalized time)

    // Places the cursor at the start for the direction of play: 0, or the end when going backwards.
    void restart(const AnimationClip& clip, double speed);
    void place(double t);
    // Moves by delta clip seconds (negative: backwards) under the clip's wrap mode and appends the events crossed,
    // each once per crossing. Returns true when a once clip reached its end.
    bool advance(const AnimationClip& clip, double delta, std::vector<const ClipEvent*>& crossed);
};

// One entry of a component's "clips" field: a resource path (loaded when the component first needs it) or an
// inline clip (parsed while the content is read).
struct ClipSlot {
    std::string path;
    ClipHandle clip;
};

// Good entries are kept even when others are bad; the bad ones are reported together in one error.
template <>
struct FieldCodec<std::vector<ClipSlot>> {
    static void read(const json& j, std::vector<ClipSlot>& v, FieldContext& c);
    static json write(const std::vector<ClipSlot>& v);
};

// A component's clips by name, resolved from its slots; reports every problem once through the log.
class ClipSet {
public:
    // Brings the set up to date with the owner's slots; does nothing while they are unchanged.
    void sync(const Component& owner, const std::vector<ClipSlot>& slots);
    // Goes up whenever sync changed the set.
    std::uint64_t version() const { return version_; }
    ClipHandle find(std::string_view name) const;
    const std::vector<ClipHandle>& clips() const { return clips_; }
    // True when a slot failed to load: errors about missing clips would only repeat that one.
    bool had_failures() const { return failed_; }

private:
    std::vector<ClipHandle> clips_;
    std::vector<std::pair<std::string, const AnimationClip*>> signature_;
    std::uint64_t version_ = 0;
    bool failed_ = false;
};

}  // namespace platform
