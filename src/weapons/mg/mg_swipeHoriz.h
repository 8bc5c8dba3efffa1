/*
 * Declares a selector whose position is kept twice: in class-wide flags that other parts read, and
 * in a per-instance done that lags behind them.
 */
#pragma once
// The two-position swipe selector of the machine guns: safe or automatic.

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class mg_swipeHoriz : public platform::Component, public state::mg_swipeHoriz {
public:
    platform::Vec2 firstPressPos{0, 0};
    platform::Vec2 secondPressPos{0, 0};
    platform::Vec2 currentSwipe{0, 0};
    platform::AudioClipRef on, off;
    bool lockFree = false;
    // True once the lever has settled on automatic; it blocks a repeated move the same way.
    bool done = false;
    bool vertical = false;
    // Swaps the two swipe senses. on_enable overwrites it unless vertical is set, so a content
    // value counts for vertical levers alone.
    bool invert = false;
    platform::Ref<platform::Animation> anim;
    platform::Ref<platform::AudioSource> aud;

    static void describe(platform::Describe<mg_swipeHoriz>& d);

    void on_enable() override;
    void start() override;

    void OnMouseDown();
    void OnMouseUp();
    void ActionDown();
    void ActionUp();
    platform::Sequence DoneTrue();
    platform::Sequence DoneFalse();

private:
    void towards_auto();
    void towards_safe();
    void lever(float from, float speed);
    void play(const platform::AudioClipRef& c);
};

}  // namespace fireline
