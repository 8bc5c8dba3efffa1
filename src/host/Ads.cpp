/*
 * Forwards ad, sharing and analytics requests to the host and keeps the flags that follow a
 * rewarded video. PollVideo repeats HaveWW, which lowers IHaveWW before asking; SetVideoTrue
 * raises it when the host answers. A finished video arrives at VideoEndedGood, which unlocks a
 * weapon only if GameModeSelection::unlockWeapon was set beforehand. One object outlives scene
 * loads to receive the callbacks, while the static requests need just a World.
 */
#include "host/Ads.h"

#include <exception>

#include "app/start_init.h"
#include "host/HostActivity.h"
#include "menu/GameModeSelection.h"
#include "menu/Panel_Main_Menu2.h"
#include "platform/store/settings_store.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

Ref<Ads> Ads::instance;
bool Ads::IHaveWW = false;
bool Ads::VideoEnded = false;

void Ads::describe(Describe<Ads>& d) {
    d.static_field("instance", &Ads::instance, Ref<Ads>());
    d.static_field("IHaveWW", &Ads::IHaveWW, false);
    d.static_field("VideoEnded", &Ads::VideoEnded, false);
    d.method("ShowBanner", &Ads::ShowBanner);
    d.method("HideBanner", &Ads::HideBanner);
    d.method("ShowInterstitial", &Ads::ShowInterstitial);
    d.method("ShowStartInterstital", &Ads::ShowStartInterstital);
    d.method("ShowInterstitial_NoAdmob", &Ads::ShowInterstitial_NoAdmob);
    d.method("HaveWW", &Ads::HaveWW);
    d.method("ShowVideo", &Ads::ShowVideo);
    d.method("ShowExitPanel", &Ads::ShowExitPanel);
    d.method("Share", &Ads::Share);
    d.method("Rate", &Ads::Rate);
    d.method("MoreGames", &Ads::MoreGames);
    d.method("FlurryCall", &Ads::FlurryCall);
    d.method("SetVideoTrue", &Ads::SetVideoTrue);
    d.method("VideoEndedGood", &Ads::VideoEndedGood);
    d.method("NoExitPanelAd", &Ads::NoExitPanelAd);
    d.method("SetLanguage", &Ads::SetLanguage);
}
FIRELINE_COMPONENT(Ads)

void Ads::awake() {
    // One facade and one poll per run: a copy from a reloaded scene steps aside.
    if (instance && instance.get() != this) {
        // start() may still run on an object already told to go, so the flag keeps a copy from
        // starting a second poll.
        duplicate_ = true;
        world().destroy(&object());
        return;
    }
    instance = this;
    // Without this the poll and the target of the host's callbacks would end with the scene.
    world().dont_destroy_on_load(&object());
}

void Ads::start() {
    if (!duplicate_) start_sequence(PollVideo());
}

Sequence Ads::PollVideo() {
    for (;;) {
        // A failed poll must not end polling for the rest of the run: the next one may well get through.
        try {
            // HostActivity lets host errors through, so they surface here. The first poll runs at
            // once, before any wait.
            HaveWW(world());
        } catch (const std::exception& e) {
            world().log().error(std::string("HaveWW: ") + e.what());
        }
        // Outside the try block because co_await is not allowed in a catch handler; success and
        // failure share the same pause.
        co_await wait_realtime(kPollSeconds);
    }
}

void Ads::ShowBanner(World& w, const std::string& x) { HostActivity::call(w, "ShowBanner", x); }
// Uses the HostActivity overload that takes a text, as HaveWW does, while ShowInterstitial uses
// the one without. The choice decides which form of call the host receives, so keep it when
// editing.
void Ads::HideBanner(World& w) { HostActivity::call(w, "HideBanner", ""); }
void Ads::ShowInterstitial(World& w) { HostActivity::call(w, "ShowInterstitial"); }
void Ads::ShowStartInterstital(World& w) { HostActivity::call(w, "ShowStartInterstital"); }
void Ads::ShowInterstitial_NoAdmob(World& w) { HostActivity::call(w, "ShowInterstitial_NoAdmob"); }

void Ads::HaveWW(World& w) {
    // Cleared before asking, also without a host: only a fresh answer makes it true again.
    IHaveWW = false;
    HostActivity::call(w, "HaveWW", "");
}

void Ads::ShowVideo(World& w, const std::string& Video) {
    // The request uses up the ready video, and lowering VideoEnded means a later true belongs to
    // this request. Both are lowered even when no host is there to answer.
    IHaveWW = false;
    VideoEnded = false;
    HostActivity::call(w, "ShowVideo", Video);
}

void Ads::ShowExitPanel(World& w) { HostActivity::call(w, "ShowExitPanel"); }
void Ads::Share(World& w) { HostActivity::call(w, "Share"); }
void Ads::Rate(World& w) { HostActivity::call(w, "Rate"); }
void Ads::MoreGames(World& w) { HostActivity::call(w, "MoreGames"); }
void Ads::FlurryCall(World& w, const std::string& what) { HostActivity::call(w, "FlurryCall", what); }

// The one place that raises the flag. An answer that comes after the next poll began still counts.
void Ads::SetVideoTrue(const std::string&) { IHaveWW = true; }

namespace {
// Returns the first menu that is active and enabled, or null; later matches are passed over.
Panel_Main_Menu2* active_weapon_menu(World& w) {
    Panel_Main_Menu2* found = nullptr;
    w.each_object(
        [&](GameObject& o) {
            if (!found)
                if (auto* c = o.get<Panel_Main_Menu2>(); c && c->is_active_and_enabled()) found = c;
        },
        false);
    return found;
}
}  // namespace

void Ads::VideoEndedGood(const std::string&) {
    IHaveWW = false;
    VideoEnded = true;
    Log& log = world().log();
    log.info(std::string("unlockWeapon  je  :  ") + (GameModeSelection::unlockWeapon ? "True" : "False"));
    // unlockWeapon is the pending request that tells a video watched for a weapon from any other.
    // With no active menu nothing is unlocked, yet the request is still used up.
    if (GameModeSelection::unlockWeapon) {
        if (Panel_Main_Menu2* menu = active_weapon_menu(world())) menu->Unlock();
        log.info("IZ_AS_OdgledanVideo   pozvanUnlock");
        // One watched video is one unlock: a repeated report must not unlock whatever is shown next.
        GameModeSelection::unlockWeapon = false;
    } else {
        log.info("IZ_AS_NijeeeeOdgledanVideo  Nije otkljucano oruzje");
    }
    log.info("IZ_AS_OdgledanVideo");
}

void Ads::NoExitPanelAd(const std::string&) {
    // Both the start menu and its panel can be absent, for instance when the callback arrives in
    // another scene, so each is tested before use.
    start_init* menu = start_init::Instance.get();
    if (!menu || !menu->PanelEXIT) {
        world().log().warning("NoExitPanelAd: no exit panel to show");
        return;
    }
    menu->PanelEXIT->set_active(true);
}

void Ads::SetLanguage(const std::string& lang) {
    SettingsStore& st = world().store();
    // The host's language counts only while IsSelectLang is 0, which is also the default for a
    // missing key. Once it is set, a later report cannot overwrite the stored language.
    if (st.get_int("IsSelectLang", 0) != 0) return;
    st.set_string("Language", lang);
    st.save();
}

}  // namespace fireline
