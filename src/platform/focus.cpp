/*
 * Passes the flag to the audio both ways; only leaving goes on to release controls and save.
 */
#include "platform/focus.h"

#include "platform/store/settings_store.h"
#include "platform/world.h"

namespace platform {

void set_player_away(World& w, bool away) {
    w.audio().pause_all(away);
    if (!away) return;
    w.input().let_go_all();
    w.guarded("save on focus loss", [&] { w.store().save(); });
}

}  // namespace platform
