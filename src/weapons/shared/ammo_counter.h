#pragma once
// One ammunition counter for every weapon family, on "gui_bullets": rounds left (chamber included) over the
// capacity, written into "txt_bullets_num" every frame. A family gives its class-wide count (`Count`, with
// `Bullets` and `max_bullets`), the handle class whose chamber flag an empty count clears (`Reload`, void when
// the family has none) and the count at which `set_bulets` clears that flag too.

#include <string>
#include <type_traits>

#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace platform {
class World;
}

namespace fireline {

namespace counter_text {
// "left/capacity", no spaces, no grouping.
std::string text(int left, int capacity);
// Writes the count into "txt_bullets_num"; false when there is no such object (or it has no text).
bool show(platform::World& w, int left, int capacity);
// The start step of every counter: complains once when the label is missing.
void check_label(platform::World& w);
}  // namespace counter_text

template <class Count, class Reload, int ResetAt>
class ammo_counter : public platform::Component, public Count {
public:
    void start() override {
        counter_text::check_label(world());
        // Every weapon starts with an empty counter.
        Count::Bullets = 0;
    }

    void update() override {
        // Without the label the count just goes unseen.
        counter_text::show(world(), Count::Bullets, Count::max_bullets);
        // An empty gun is never cocked, whatever cocked it in between.
        if (Count::Bullets == 0) clear_chamber();
    }

    void dec_bulets() {
        if (state::main_init::_unlimitAmmo) return;
        if (--Count::Bullets < 0) Count::Bullets = 0;
    }

    void set_bulets(int i) {
        Count::Bullets = i;
        if (Count::Bullets == ResetAt) clear_chamber();
    }

    static void inc_bulets() { ++Count::Bullets; }

protected:
    // The family's class registers its own name with its own start values.
    template <class Self>
    static void describe_counter(platform::Describe<Self>& d, int start) {
        d.static_field("Bullets", &Count::Bullets, start);
        d.static_field("max_bullets", &Count::max_bullets, start);
        d.method("dec_bulets", static_cast<void (Self::*)()>(&ammo_counter::dec_bulets));
        d.method("set_bulets", static_cast<void (Self::*)(int)>(&ammo_counter::set_bulets));
        d.method("inc_bulets", static_cast<void (Self::*)()>(&ammo_counter::inc));
    }

    static void clear_chamber() {
        if constexpr (!std::is_void_v<Reload>) Reload::OnceReloaded = false;
    }

private:
    void inc() { inc_bulets(); }
};

}  // namespace fireline
