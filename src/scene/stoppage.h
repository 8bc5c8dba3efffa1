#pragma once
// Jams (a settings switch, off by default): now and then a round leaves a stoppage at the gun's rate from the gun
// table, drawn from the world's random source. The case shows in the port, the trigger gives a dead click until
// the handle is worked, and the first time a caption names the fix. Off, nothing is drawn and nothing changes.

#include "platform/registry.h"
#include "platform/ui/graphic.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

// The settings entry of the jams switch (checkKontrole).
inline constexpr std::size_t kJamsSwitch = 4;

class stoppage : public platform::Component, public state::stoppage {
public:
    platform::Ref<platform::GameObject> stuck;  // the case or round in the port, a world sprite
    platform::Ref<platform::GameObject> box;    // the caption naming the fix, the first time
    platform::Ref<platform::Text> caption;
    static inline bool guided = false;  // the fix has been named once
    static inline int count = 0;        // stoppages since the game began

    static void describe(platform::Describe<stoppage>& d);
    void on_disable() override;
    void update() override;

    static bool jams_on();
    // The check behind every shot: the kind of stoppage this round leaves, 0 for none.
    static int check(platform::World& w);
    // What the caption says for this gun's kind of handle.
    static std::string fix_for(const std::string& family, int kind);
};

}  // namespace fireline
