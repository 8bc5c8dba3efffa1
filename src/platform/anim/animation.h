#pragma once
// The clip player: one state per clip, played, stopped and cross-faded by name. Time runs on game time, and the
// pose is written in advance(), after late updates and before the frame is drawn.
//
//   { "type": "Animation", "clips": ["clips/gun/recoil", { "name": "idle", ... }], "clip": "idle",
//     "playAutomatically": true }
//
// "clip" is the default clip (empty: the first one); with playAutomatically it starts when the component is
// first enabled. Events of every playing state fire through object().send(method, arg).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/anim/pose.h"
#include "platform/component.h"

namespace platform {

class AnimationState {
public:
    const std::string& name() const { return clip_->name; }
    const AnimationClip& clip() const { return *clip_; }
    double length() const { return clip_->length; }

    double time() const { return cursor_.time; }
    // Placing a state that is not playing makes the next play or cross_fade start it from there.
    void set_time(double t);
    double normalized_time() const { return clip_->length > 0 ? cursor_.time / clip_->length : 0; }
    void set_normalized_time(double n) { set_time(n * clip_->length); }

    float speed = 1;       // negative plays backwards, from the end to the start
    float weight = 0;      // share of the pose while blending
    bool enabled = false;  // playing

private:
    friend class Animation;
    ClipHandle clip_;
    ClipCursor cursor_;
    float fade_to_ = 0;
    float fade_rate_ = 0;  // weight per game second; 0: not fading
    bool placed_ = false;  // set_time since the state last moved
    std::uint64_t played_ = 0;
};

class Animation : public Component {
public:
    std::vector<ClipSlot> clips;
    std::string clip;
    bool playAutomatically = true;

    static void describe(Describe<Animation>& d);
    void on_enable() override;
    void advance(double game_dt, double real_dt) override;
    void snapshot(nlohmann::json& out) const override;

    // Starts the clip from its start (the end for a negative speed) unless the state was placed since it last
    // moved, and stops the others. False, with an error, for an unknown name.
    bool play(std::string_view name);
    // The default clip.
    bool play();
    void stop();
    void stop(std::string_view name);
    bool is_playing() const;
    bool is_playing(std::string_view name) const;
    // Fades the clip in and every other playing clip out over fade_length game seconds; those then stop.
    // A clip already playing carries on from where it is.
    bool cross_fade(std::string_view name, float fade_length = 0.3f);
    // nullptr when there is no clip of that name. Valid while the clips are unchanged.
    AnimationState* state(std::string_view name);
    std::vector<std::string> clip_names() const;
    // Adds a clip made in code; a clip of a name already present is refused with an error.
    void add_clip(ClipHandle c);

    // Bound methods for content.
    void Play(const std::string& name) { play(name); }
    void Stop() { stop(); }

private:
    void sync() const;
    AnimationState* find(std::string_view name) const;
    void begin_state(AnimationState& s, float weight);
    void halt(AnimationState& s);
    bool play_default(bool report);
    std::string who() const;

    mutable ClipSet set_;
    mutable std::vector<std::unique_ptr<AnimationState>> states_;
    mutable std::uint64_t synced_version_ = 0;
    PoseBlender pose_{"Animation"};
    bool enabled_before_ = false;
    bool autoplay_pending_ = false;
    std::uint64_t plays_ = 0;
};

}  // namespace platform
