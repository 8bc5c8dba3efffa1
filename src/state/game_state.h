#pragma once
// Class-wide fields that a lower floor of the game reads from a class on a higher one. The class derives from the
// struct of its own name, so `GameModeSelection::unlockWeapon` in the menu and `state::GameModeSelection::
// unlockWeapon` in the host facade are the same value; the class registers them in its describe() as before.
// (The weapon parts' own are in weapons/shared/weapon_state.h.)

namespace fireline::state {

// The lifetime round count the shot's effects keep; the first-use guide watches it for the first shot.
struct _initScript_globalVar {
    static inline int ukupno_metaka = 0;
};

// Armed when the player asks for a reward video; the host's answer that it was watched spends it.
struct GameModeSelection {
    static inline bool unlockWeapon = false;
};

}  // namespace fireline::state
