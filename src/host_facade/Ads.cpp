#include "host_facade/Ads.h"

#include <exception>

#include "host_facade/HostActivity.h"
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
        duplicate_ = true;
        world().destroy(&object());
        return;
    }
    instance = this;
    world().dont_destroy_on_load(&object());
}

void Ads::start() {
    if (!duplicate_) start_sequence(PollVideo());
}

Sequence Ads::PollVideo() {
    for (;;) {
        // A failed poll must not end polling for the rest of the run: the next one may well get through.
        try {
            HaveWW(world());
        } catch (const std::exception& e) {
            world().log().error(std::string("HaveWW: ") + e.what());
        }
        co_await wait_realtime(kPollSeconds);
    }
}

void Ads::ShowBanner(World& w, const std::string& x) { HostActivity::call(w, "ShowBanner", x); }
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
    IHaveWW = false;
    VideoEnded = false;
    HostActivity::call(w, "ShowVideo", Video);
}

void Ads::ShowExitPanel(World& w) { HostActivity::call(w, "ShowExitPanel"); }
void Ads::Share(World& w) { HostActivity::call(w, "Share"); }
void Ads::Rate(World& w) { HostActivity::call(w, "Rate"); }
void Ads::MoreGames(World& w) { HostActivity::call(w, "MoreGames"); }
void Ads::FlurryCall(World& w, const std::string& what) { HostActivity::call(w, "FlurryCall", what); }

void Ads::SetVideoTrue(const std::string&) { IHaveWW = true; }

void Ads::VideoEndedGood(const std::string&) {
    IHaveWW = false;
    VideoEnded = true;
    world().log().info(std::string("unlockWeapon  je  :  ") +
                       (state::GameModeSelection::unlockWeapon ? "True" : "False"));
    spend_unlock(world());
}

void Ads::spend_unlock(World& w) {
    Log& log = w.log();
    bool& armed = state::GameModeSelection::unlockWeapon;
    if (armed) {
        // Only the carousel that is up counts: a video finished behind the gun view unlocks nothing.
        if (GameObject* carousel = w.find_with("Panel_Main_Menu2")) carousel->send("Unlock");
        log.info("IZ_AS_OdgledanVideo   pozvanUnlock");
    } else {
        log.info("IZ_AS_NijeeeeOdgledanVideo  Nije otkljucano oruzje");
    }
    // One watched video is one unlock: a repeated report must not unlock whatever is shown next.
    armed = false;
    log.info("IZ_AS_OdgledanVideo");
}

void Ads::NoExitPanelAd(const std::string&) {
    // The menu controller shows the game's own exit panel; without one there is nothing to show.
    GameObject* menu = world().find_with("start_init", true);
    if (!menu) world().log().warning(kNoExitPanel);
    else menu->send("NoExitPanelAd", std::string("none"));
}

void Ads::SetLanguage(const std::string& lang) {
    SettingsStore& st = world().store();
    if (st.get_int("IsSelectLang", 0) != 0) return;
    st.set_string("Language", lang);
    st.save();
}

}  // namespace fireline
