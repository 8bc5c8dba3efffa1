#pragma once
// A small state machine over clips: named states, bool parameters and transitions between states.
//
//   { "type": "Animator",
//     "clips": ["clips/gun/idle", "clips/gun/fire"],
//     "states": [ { "name": "idle", "clip": "idle" }, { "name": "fire", "clip": "fire", "speed": 2 } ],
//     "defaultState": "idle",                         // empty: the first state
//     "bools": { "firing": false },                   // the parameters and their starting values
//     "transitions": [
//       { "from": "idle", "to": "fire", "when": { "firing": true } },
//       { "from": "fire", "to": "idle", "when": { "firing": false }, "exitTime": 1, "blend": 0.1 },
//       { "from": "any", "to": "idle", "when": { "reset": true } } ],
//     "speed": 1 }
//
// A state's clip defaults to the state's name. A transition is taken when every bool in "when" has its value and,
// with "exitTime", once the from-state's normalized time has reached it; the first one listed that holds wins,
// at most one a frame. "blend" > 0 fades over that many seconds instead of switching at once. The normalized time
// keeps counting up over loops (1.5 is halfway through the second lap). While the component is disabled it does
// not touch the object, so scripts can move it.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/anim/pose.h"
#include "platform/component.h"

namespace platform {

struct AnimatorStateDef {
    std::string name;
    std::string clip;  // a clip name among the component's clips
    float speed = 1;
};

struct AnimatorTransition {
    std::string from;  // a state name, or "any"
    std::string to;
    std::vector<std::pair<std::string, bool>> when;
    std::optional<float> exit_time;
    float blend = 0;  // seconds; 0: at once
};

struct AnimatorBools {
    std::map<std::string, bool, std::less<>> values;
};

template <>
struct FieldCodec<std::vector<AnimatorStateDef>> {
    static void read(const json& j, std::vector<AnimatorStateDef>& v, FieldContext& c);
    static json write(const std::vector<AnimatorStateDef>& v);
};
template <>
struct FieldCodec<std::vector<AnimatorTransition>> {
    static void read(const json& j, std::vector<AnimatorTransition>& v, FieldContext& c);
    static json write(const std::vector<AnimatorTransition>& v);
};
template <>
struct FieldCodec<AnimatorBools> {
    static void read(const json& j, AnimatorBools& v, FieldContext& c);
    static json write(const AnimatorBools& v);
};

class Animator : public Component {
public:
    std::vector<ClipSlot> clips;
    std::vector<AnimatorStateDef> states;
    std::string defaultState;
    AnimatorBools bools;
    std::vector<AnimatorTransition> transitions;
    float speed = 1;  // multiplies every state's speed

    static void describe(Describe<Animator>& d);
    void advance(double game_dt, double real_dt) override;
    void snapshot(nlohmann::json& out) const override;

    // Switches to a state at once, from its start. False, with an error, for an unknown state.
    bool play(std::string_view state);
    // Unknown names are errors and change nothing; get_bool then answers false.
    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const;
    // Empty until a state has been entered (the default one is on the first frame).
    const std::string& state_name() const;
    double normalized_time() const;

    void Play(const std::string& state) { play(state); }

private:
    struct Playing {
        int state = -1;
        ClipHandle clip;
        ClipCursor cursor;
        double normalized() const { return clip && clip->length > 0 ? cursor.travelled / clip->length : 0; }
    };

    void setup();
    int index_of(std::string_view state) const;
    void enter(int index, float blend);
    void report(const std::string& text);
    std::string who() const;

    ClipSet set_;
    std::uint64_t set_version_ = 0;
    std::size_t checked_states_ = 0, checked_transitions_ = 0;
    std::vector<ClipHandle> state_clips_;
    Playing current_, previous_;
    float blend_length_ = 0, blend_elapsed_ = 0;
    PoseBlender pose_{"Animator"};
    std::set<std::string> reported_;
};

}  // namespace platform
