#pragma once
// The three-position swipe selector: safe, automatic, single along the swipe.

#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class kalasLock : public platform::Component, public state::kalasLock {
public:
    bool lockFree = false;
    platform::AudioClipRef on, off;
    platform::Ref<platform::AudioSource> zvuk;
    platform::Vec2 firstPressPos{0, 0};
    platform::Vec2 secondPressPos{0, 0};
    platform::Vec2 currentSwipe{0, 0};

    static void describe(platform::Describe<kalasLock>& d);

    void on_enable() override;
    void start() override;

    void OnMouseDown();
    void OnMouseUp();
    void ActionDown();
    void ActionUp();

private:
    void play(const platform::AudioClipRef& c);
    void lever(const char* state);
    void swipe(platform::Vec2 direction);
    bool key_back_ = false;  // the key's steps run back towards safe
};

}  // namespace fireline
