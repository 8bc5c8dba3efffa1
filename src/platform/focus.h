#pragma once
// The player looked away (the window lost focus or was minimised) or came back.

namespace platform {

class World;

// Away: every sound pauses, every control lets go (a press no frame has seen is forgotten) and the settings are
// saved. The front end then steps no frame until the player is back, so game time, timed waits and polls all
// stand still. Back: the sound carries on; the next frame is an ordinary one, with nothing to catch up.
void set_player_away(World& w, bool away);

}  // namespace platform
