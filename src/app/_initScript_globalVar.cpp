/*
 * Keeps the running count of shots fired and links host callbacks and leaderboard sign-in to the
 * menu. awake() lets one object hold `instance` and register as the sign-in display; on_enable()
 * then loads the count from the store. Triggers reach a_PucajnEfekti() through a hook set during
 * static initialisation, and start_init::on_enable() is what writes the count back. The flashlight
 * state is shared with start_init, whose members are changed here directly.
 */
#include "app/_initScript_globalVar.h"

#include "host_facade/LeaderBoard.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "app/start_init.h"
#include "host_facade/HostActivity.h"
#include "platform/store/settings_store.h"
#include "platform/world.h"
#include "scene/shot_look.h"
#include "settings/save_load_GlobalSettings.h"
#include "weapons/shared/trigger_core.h"

namespace fireline {

using namespace platform;

Ref<_initScript_globalVar> _initScript_globalVar::instance;

void _initScript_globalVar::describe(Describe<_initScript_globalVar>& d) {
    d.field("SpriteDefLeader", &_initScript_globalVar::SpriteDefLeader);
    d.field("ImageForLeaderboard", &_initScript_globalVar::ImageForLeaderboard);
    d.field("PlayerName", &_initScript_globalVar::PlayerName);
    d.field("settings1", &_initScript_globalVar::settings1);
    d.field("settings2", &_initScript_globalVar::settings2);
    d.static_field("instance", &_initScript_globalVar::instance, Ref<_initScript_globalVar>());
    d.static_field("ukupno_metaka", &_initScript_globalVar::ukupno_metaka, 0);
    d.method("GoToLeaderBoard", &_initScript_globalVar::GoToLeaderBoard);
    d.method("LogIn", &_initScript_globalVar::LogIn);
    d.method("LogOut", &_initScript_globalVar::LogOut);
    d.method("GivePremissionToCameraFromAS", &_initScript_globalVar::GivePremissionToCameraFromAS);
}
FIRELINE_COMPONENT(_initScript_globalVar)

// The triggers sit floors below this object: they reach the shot's effects through their hook.
static const bool kShotEffectsHooked = (trigger_core::set_shot_effects(&_initScript_globalVar::a_PucajnEfekti), true);

void _initScript_globalVar::awake() {
    // One start-up object per run; a second one bows out and touches nothing.
    if (instance && instance.get() != this) {
        // on_enable() tests this flag, so a duplicate neither reloads the count nor starts the
        // settings sequence, even if it is enabled before it is destroyed.
        duplicate_ = true;
        world().destroy(this);
        return;
    }
    instance = this;
    world().service<SignInDisplaySlot>().display = this;
}

void _initScript_globalVar::on_enable() {
    if (duplicate_) return;
    ukupno_metaka = world().store().get_int("ukupno_metaka", 0);
    if (settings1) settings1->set_active(true);
    start_sequence(Pocetna_podesavanja());
}

Sequence _initScript_globalVar::Pocetna_podesavanja() {
    co_await wait_seconds(1);
    if (settings1) settings1->set_active(false);
    if (settings2) settings2->set_active(true);
}

void _initScript_globalVar::a_PucajnEfekti(World& w) {
    ukupno_metaka = add_saturated(ukupno_metaka, 1);
    view_kick::shot(w);
    // Before the settings panel has loaded the switches there is no entry 0: that throws, as it always has.
    if (save_load_GlobalSettings::checkKontrole_b.at(0)) HostActivity::call(w, "Vibrate", "");
    start_init* menu = start_init::Instance.get();
    if (!menu) throw std::runtime_error("a_PucajnEfekti: no menu controller");
    if (menu->FlashTurnedOn == 1) {
        w.log().info("a_Flash");
        HostActivity::call(w, "Flash", "");
    }
}

void _initScript_globalVar::GivePremissionToCameraFromAS(const std::string& itsBool) {
    std::string s = itsBool;
    // Lower-casing turns "True" into "true". The unsigned char parameter matters because
    // std::tolower is undefined for most negative values, which a plain char can hold for
    // non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Text such as "1" or an empty string changes nothing: permission and switch keep their
    // earlier state.
    if (s != "true" && s != "false") {
        world().log().error("GivePremissionToCameraFromAS: not a boolean: '" + itsBool + "'");
        return;
    }
    if (s == "false") {
        // The stored switch is left as it is here; start_init's ShowFlashSwitch() and
        // provereZaFlash() clear it when they find no permission.
        start_init::hasCameraPremission = false;
        return;
    }
    // Granting the permission also turns the flashlight pulse on.
    start_init::hasCameraPremission = true;
    // With no menu alive, the stored 1 below still counts: the next menu reads it in
    // provereZaFlash().
    if (start_init* menu = start_init::Instance.get()) {
        menu->FlashTurnedOn = 1;
        menu->show_checks(true);
    }
    world().store().set_int("FlashUkljucen", 1);
    world().store().save();
}

// False tells the caller that there is no text view to take the name, so nothing was shown.
bool _initScript_globalVar::show_name(const std::string& name) {
    if (!PlayerName) return false;
    PlayerName->set_text(name);
    return true;
}

bool _initScript_globalVar::show_avatar(const SpriteRef& picture) {
    if (!ImageForLeaderboard) return false;
    ImageForLeaderboard->set_sprite(picture);
    return true;
}

void _initScript_globalVar::show_signed_out(const std::string& label) {
    if (ImageForLeaderboard) ImageForLeaderboard->set_sprite(SpriteDefLeader);
    if (PlayerName) PlayerName->set_text(label);
}

void _initScript_globalVar::GoToLeaderBoard(int i) { LeaderBoard::LeaderboardOpen(world(), i); }
void _initScript_globalVar::LogIn() { LeaderBoard::LogIn(world()); }
void _initScript_globalVar::LogOut() { LeaderBoard::LogOut(world()); }

}  // namespace fireline
