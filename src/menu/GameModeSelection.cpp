/*
 * Turns text callbacks about reward videos into state that static callers can read. One callback
 * goes straight to Ads::spend_unlock, and another withdraws the request that
 * Panel_Main_Menu2::ShowVideoAd raised through unlockWeapon. The second path asks through
 * HostActivity and takes the answer in a separate callback, which leaves it in imaRewardVideo.
 */
#include "menu/GameModeSelection.h"

#include "host_facade/Ads.h"
#include "host_facade/HostActivity.h"
#include "i18n/TextManager.h"
#include "i18n/language_choice.h"
#include "platform/store/settings_store.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

Ref<GameModeSelection> GameModeSelection::Instance;
bool GameModeSelection::imaRewardVideo = false;
AudioClipRef GameModeSelection::nextButtonAudio;

void GameModeSelection::describe(Describe<GameModeSelection>& d) {
    d.field("aclip", &GameModeSelection::aclip);
    d.static_field("Instance", &GameModeSelection::Instance, Ref<GameModeSelection>());
    d.static_field("unlockWeapon", &GameModeSelection::unlockWeapon, false);
    d.static_field("imaRewardVideo", &GameModeSelection::imaRewardVideo, false);
    d.static_field("nextButtonAudio", &GameModeSelection::nextButtonAudio, AudioClipRef());
    d.method("PlayBackAudio", &GameModeSelection::PlayBackAudio);
    d.method("IzAS_OdgledaoVideo", &GameModeSelection::IzAS_OdgledaoVideo);
    d.method("onIncomplete", &GameModeSelection::onIncomplete);
    d.method("IzAS_statusRewardVideo", &GameModeSelection::IzAS_statusRewardVideo);
}
FIRELINE_COMPONENT(GameModeSelection)

void GameModeSelection::awake() {
    Instance = this;
    nextButtonAudio = aclip;
    // An object with a parent is not registered here to outlive scene loads.
    if (!object().parent()) world().dont_destroy_on_load(&object());
}

void GameModeSelection::on_enable() {
    world().store().set_int("audSrcOn", 0);
    world().store().save();
}

// The player's language, the system's, or English (i18n/language_choice.h).
void GameModeSelection::start() { show_language(world()); }

void GameModeSelection::PlayBackAudio() {
    auto* src = object().get<AudioSource>();
    if (!src) return;
    src->clip = nextButtonAudio;
    src->play();
}

void GameModeSelection::IzAS_OdgledaoVideo(const std::string&) { Ads::spend_unlock(world()); }

void GameModeSelection::onIncomplete(const std::string&) { unlockWeapon = false; }

// Exactly "ima" counts as yes; other text, the empty string included, clears the flag.
void GameModeSelection::IzAS_statusRewardVideo(const std::string& ima) {
    imaRewardVideo = ima == "ima";
    if (imaRewardVideo) world().log().info("Udje li u IZ_AS_DaLiImaVideo then grana");
}

// The answer arrives through IzAS_statusRewardVideo(), so the result is whatever the flag holds
// when the call returns: the new answer if the callback has already run, otherwise the earlier
// one.
bool GameModeSelection::DaLiImaVideo(World& w) {
    HostActivity::call(w, "ImaLiVideoReward", "");
    return imaRewardVideo;
}

void GameModeSelection::PrikaziRewardVideo(World& w) {
    // Cleared before the request so that an earlier yes is not carried past this video.
    imaRewardVideo = false;
    HostActivity::call(w, "ShowRewardVide0", "");
}

}  // namespace fireline
