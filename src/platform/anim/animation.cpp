/*
 * Plays clips on one object by keeping a state (time, speed, weight, fade) for each clip and
 * blending the enabled ones into a pose. Almost every public call first runs sync, which matches
 * the states to the clip list, so the list may change between calls. Playing, stopping and fading
 * only alter the states; advance does the work each frame. It moves the fades and cursors, writes
 * the pose, switches off the clips that ended and then sends the events, in that order.
 */
#include "platform/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/registry.h"
#include "platform/world.h"

namespace platform {

void AnimationState::set_time(double t) {
    // A time past the end is pulled back, so 3 on a clip of length 2 lands on 2. The mark set
    // below makes begin_state keep this position instead of restarting.
    cursor_.place(std::clamp(t, 0.0, clip_->length));
    placed_ = true;
}

void Animation::describe(Describe<Animation>& d) {
    d.field("clips", &Animation::clips);
    d.field("clip", &Animation::clip);
    d.field("playAutomatically", &Animation::playAutomatically);
    d.method("Play", &Animation::Play);
    d.method("Stop", &Animation::Stop);
}
FIRELINE_COMPONENT(Animation)

std::string Animation::who() const { return "Animation on " + object().path(); }

void Animation::sync() const {
    set_.sync(*this, clips);
    // The version changes only when set_ has rebuilt its list, so the usual call ends here and the
    // states stay untouched.
    if (synced_version_ == set_.version()) return;
    synced_version_ = set_.version();
    // States of clips still present keep their place, so pointers handed out stay good.
    std::vector<std::unique_ptr<AnimationState>> next;
    for (const ClipHandle& c : set_.clips()) {
        // A state already moved into next leaves a null pointer behind, hence the test of s before
        // its clip.
        auto it = std::find_if(states_.begin(), states_.end(), [&](auto& s) { return s && s->clip_ == c; });
        if (it != states_.end()) {
            next.push_back(std::move(*it));
        } else {
            auto s = std::make_unique<AnimationState>();
            s->clip_ = c;
            next.push_back(std::move(s));
        }
    }
    states_ = std::move(next);
}

AnimationState* Animation::find(std::string_view name) const {
    sync();
    for (auto& s : states_)
        if (s->name() == name) return s.get();
    return nullptr;
}

AnimationState* Animation::state(std::string_view name) { return find(name); }

std::vector<std::string> Animation::clip_names() const {
    sync();
    std::vector<std::string> out;
    for (auto& s : states_) out.push_back(s->name());
    return out;
}

void Animation::add_clip(ClipHandle c) {
    if (!c) return;
    if (find(c->name)) {
        world().log().error(who() + ": it already has a clip named '" + c->name + "'");
        return;
    }
    // The slot has no path, only the clip itself. The longer list no longer matches what set_ saw
    // last, so the next sync creates the state.
    clips.push_back({{}, std::move(c)});
}

void Animation::begin_state(AnimationState& s, float weight) {
    if (!s.placed_) s.cursor_.restart(*s.clip_, s.speed);
    s.placed_ = false;
    s.enabled = true;
    s.weight = weight;
    s.fade_rate_ = 0;
    s.played_ = ++plays_;
    // A clip started from code before the first frame takes the place of the default clip that was
    // still waiting.
    autoplay_pending_ = false;
}

// Rewinds as well as stops, and forgets an earlier set_time. A once clip that runs out does not
// come through here, which is why it keeps its end time.
void Animation::halt(AnimationState& s) {
    s.enabled = false;
    s.weight = 0;
    s.fade_rate_ = 0;
    s.cursor_.restart(*s.clip_, s.speed);
    s.placed_ = false;
}

bool Animation::play(std::string_view name) {
    AnimationState* s = find(name);
    if (!s) {
        world().log().error(who() + ": no clip named '" + std::string(name) + "'");
        return false;
    }
    for (auto& o : states_)
        if (o.get() != s && o->enabled) halt(*o);
    begin_state(*s, 1);
    return true;
}

bool Animation::play_default(bool report) {
    sync();
    if (states_.empty() && clip.empty()) return false;
    const std::string name = clip.empty() ? states_.front()->name() : clip;
    if (!find(name)) {
        // A clip that failed to load has been reported already; naming it again would only repeat that.
        if (report && !set_.had_failures())
            world().log().error(who() + ": the default clip '" + name + "' is not among its clips");
        return false;
    }
    return play(name);
}

bool Animation::play() { return play_default(true); }

void Animation::stop() {
    sync();
    for (auto& s : states_)
        if (s->enabled) halt(*s);
    autoplay_pending_ = false;
}

void Animation::stop(std::string_view name) {
    if (AnimationState* s = find(name)) halt(*s);
}

bool Animation::is_playing() const {
    sync();
    return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s->enabled; });
}

bool Animation::is_playing(std::string_view name) const {
    const AnimationState* s = find(name);
    return s && s->enabled;
}

bool Animation::cross_fade(std::string_view name, float fade_length) {
    AnimationState* s = find(name);
    if (!s) {
        world().log().error(who() + ": no clip named '" + std::string(name) + "'");
        return false;
    }
    // Written as a negation so that NaN takes this branch too, along with zero and negative
    // lengths.
    if (!(fade_length > 0)) {
        for (auto& o : states_)
            if (o.get() != s && o->enabled) halt(*o);
        if (!s->enabled) begin_state(*s, 1);
        s->weight = 1;
        s->fade_rate_ = 0;
        return true;
    }
    if (!s->enabled) begin_state(*s, 0);
    // begin_state is skipped for a clip that is already playing, so its place in the order of
    // plays is renewed here; snapshot goes by that order.
    s->played_ = ++plays_;
    s->fade_to_ = 1;
    s->fade_rate_ = 1 / fade_length;
    for (auto& o : states_) {
        if (o.get() == s || !o->enabled) continue;
        o->fade_to_ = 0;
        // The rate is for a full change of weight, so a clip that is only partly in goes sooner:
        // with a fade of 0.5 s the rate is 2, and a weight of 0.4 reaches zero after 0.2 s.
        o->fade_rate_ = 1 / fade_length;
    }
    autoplay_pending_ = false;
    return true;
}

void Animation::on_enable() {
    if (enabled_before_) return;
    enabled_before_ = true;
    // A component added from code gets its clips after it was enabled: then the default starts on the first frame.
    if (playAutomatically && !play_default(false)) autoplay_pending_ = true;
}

void Animation::advance(double game_dt, double) {
    sync();
    if (autoplay_pending_) {
        autoplay_pending_ = false;
        play_default(true);
    }
    struct Crossed {
        ClipHandle clip;  // keeps the event alive while handlers run
        const ClipEvent* event;
    };
    std::vector<Crossed> crossed;
    std::vector<const ClipEvent*> hits;
    std::vector<AnimationState*> finished;
    for (auto& sp : states_) {
        AnimationState& s = *sp;
        if (!s.enabled) continue;
        if (s.fade_rate_ > 0) {
            const float step = s.fade_rate_ * static_cast<float>(std::abs(game_dt));
            // Snaps to the target once it is within a step, so the weight cannot overshoot: at
            // rate 2 and a frame of 0.0625 s the step is 0.125, and a weight of 0.1 fading out
            // becomes exactly 0.
            if (std::abs(s.fade_to_ - s.weight) <= step) {
                s.weight = s.fade_to_;
                s.fade_rate_ = 0;
            } else {
                s.weight += s.fade_to_ > s.weight ? step : -step;
            }
            if (s.fade_rate_ == 0 && s.fade_to_ <= 0) {
                halt(s);
                continue;
            }
        }
        hits.clear();
        if (s.cursor_.advance(*s.clip_, game_dt * s.speed, hits)) finished.push_back(&s);
        // A frame that moves no time (game paused, or speed 0) keeps the mark, so a position set
        // meanwhile still counts for the next play.
        if (game_dt * s.speed != 0) s.placed_ = false;
        for (const ClipEvent* e : hits) crossed.push_back({s.clip_, e});
    }
    // Clips that finished in this frame are still enabled here, so their end pose gets written
    // before they are switched off.
    for (auto& s : states_)
        if (s->enabled) pose_.add(object(), *s->clip_, s->cursor_.time, s->weight);
    pose_.apply();
    // A finished once clip leaves the pose at its end and its time there.
    for (AnimationState* s : finished) {
        s->enabled = false;
        s->weight = 0;
        s->fade_rate_ = 0;
    }
    GameObject& o = object();
    // Sent last because a handler may play, stop or change clips, which can rebuild states_; it
    // also finds the new pose already applied.
    for (const Crossed& c : crossed) o.send(c.event->method, c.event->arg);
}

void Animation::snapshot(nlohmann::json& out) const {
    sync();
    const AnimationState* heaviest = nullptr;
    const AnimationState* latest = nullptr;
    for (auto& s : states_) {
        // On equal weights the earlier state in the list stays. A played_ of 0 means the clip was
        // never started, so it cannot count as the latest.
        if (s->enabled && (!heaviest || s->weight > heaviest->weight)) heaviest = s.get();
        if (s->played_ && (!latest || s->played_ > latest->played_)) latest = s.get();
    }
    // With nothing playing, the last clip played still tells where it ended.
    const AnimationState* shown = heaviest ? heaviest : latest;
    out["animation"] = {{"clip", heaviest ? nlohmann::json(heaviest->name()) : nlohmann::json(nullptr)},
                        {"normalizedTime", shown ? shown->normalized_time() : 0.0},
                        {"speed", shown ? shown->speed : 1.f}};
}

}  // namespace platform
