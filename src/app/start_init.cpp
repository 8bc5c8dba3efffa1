/*
 * Runs the main menu: music, ads, sign-in, the back key and the flashlight switch. awake() and
 * on_enable() come before start(), and a later return to the menu goes through on_enable() alone,
 * so work needed at each showing sits there. Switches come from the settings store, where the
 * "checkKontrole" list holds the menu music at index 16. The flashlight has three pieces of state
 * that have to agree: hasCameraPremission, FlashTurnedOn and the stored "FlashUkljucen"; the check
 * marks mirror them.
 */
#include "app/start_init.h"

#include "app/_initScript_globalVar.h"
#include "host_facade/Ads.h"
#include "host_facade/HostActivity.h"
#include "host_facade/LeaderBoard.h"
#include "i18n/TextManager.h"
#include "platform/render/camera.h"
#include "platform/store/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "settings/save_load_GlobalSettings.h"

namespace fireline {

using namespace platform;

Ref<start_init> start_init::Instance;
bool start_init::firstEntry = false;
bool start_init::hasCameraPremission = false;

constexpr std::size_t kSwitchCount = 20;
constexpr std::size_t kMenuMusic = 16;

void start_init::describe(Describe<start_init>& d) {
    d.field("PanelEXIT", &start_init::PanelEXIT);
    d.field("PanelINFO", &start_init::PanelINFO);
    d.field("PanelMediaMenu", &start_init::PanelMediaMenu);
    d.field("PanelSettings", &start_init::PanelSettings);
    d.field("PanelMenu2", &start_init::PanelMenu2);
    d.field("freeOffers", &start_init::freeOffers);
    d.field("btn_Short", &start_init::btn_Short);
    d.field("btn_Long", &start_init::btn_Long);
    d.field("P", &start_init::P);
    d.field("FlashTurnedOn", &start_init::FlashTurnedOn);
    d.field("check1", &start_init::check1);
    d.field("check2", &start_init::check2);
    d.static_field("Instance", &start_init::Instance, Ref<start_init>());
    d.static_field("firstEntry", &start_init::firstEntry, false);
    d.static_field("hasCameraPremission", &start_init::hasCameraPremission, false);
    d.method("init_obj_after_settings", &start_init::init_obj_after_settings);
    d.method("InitGPGames", &start_init::InitGPGames);
    d.method("rate_Adroid", &start_init::rate_Adroid);
    d.method("share_Adroid", &start_init::share_Adroid);
    d.method("ShowBanner", &start_init::ShowBanner);
    d.method("HideBanner", &start_init::HideBanner);
    d.method("playShort", &start_init::playShort);
    d.method("playLong", &start_init::playLong);
    d.method("exitApp", &start_init::exitApp);
    d.method("Otvori_URL", &start_init::Otvori_URL);
    d.method("provereZaFlash", &start_init::provereZaFlash);
    d.method("NoExitPanelAd", &start_init::NoExitPanelAd);
    d.method("ShowCarousel", &start_init::ShowCarousel);
    d.method("ShowFlashSwitch", &start_init::ShowFlashSwitch);
    d.method("AskForCameraPremission", &start_init::AskForCameraPremission);
}
FIRELINE_COMPONENT(start_init)

AudioSource* start_init::source() const { return object().get<AudioSource>(); }

void start_init::awake() {
    Instance = this;
    SettingsStore& st = world().store();
    // An absent "PrviPut" reads as "yes", so a fresh store counts as a first run.
    if (st.get_string("PrviPut", "yes") == "yes") {
        // The first run starts with the menu music on.
        std::vector<bool> sw = st.get_bools("checkKontrole", std::vector<bool>(kSwitchCount, false));
        // Index 16 has to exist before it is written. A stored list of 10 grows to 20 with the new
        // entries off, while one of 17 or more keeps its length.
        if (sw.size() <= kMenuMusic) sw.resize(kSwitchCount, false);
        sw[kMenuMusic] = true;
        st.set_bools("checkKontrole", sw);
    }
    invoke([this] { provereZaFlash(); }, 1.0);
    // firstEntry is class-wide and may still be true from an earlier menu; clearing it lets this
    // object's start() try the sign-in.
    firstEntry = false;
}

void start_init::on_enable() {
    // The gun view's zoom may have left the camera closer.
    if (GameObject* cam = world().find("Main Camera"))
        if (auto* c = cam->get<Camera>()) c->orthographicSize = 5;
    // The count is kept before any host call, which may fail.
    world().store().set_int("ukupno_metaka", _initScript_globalVar::ukupno_metaka);
    init_obj_after_settings();
    // start() zeroes P after the first showing, so the next returns give 1, 2 and 3; the third
    // shows an interstitial and starts the count over.
    P += 1;
    if (P >= 3) {
        Ads::ShowInterstitial(world());
        P = 0;
    }
    Ads::ShowBanner(world(), "UP");
    if (HostActivity::on_device(world())) {
        if (LeaderBoard::Login) {
            world().log().info("Player logged in");
            LeaderBoard::AddScore(world(), std::to_string(_initScript_globalVar::ukupno_metaka), 0);
        } else {
            world().log().info("Still not logged in");
        }
    }
    invoke([this] { InitGPGames(); }, 1.0);
}

void start_init::start() {
    // The becoming-active step ran before this first frame; starting the count here keeps the first showing
    // free of an interstitial.
    P = 0;
    world().set_time_scale(1);
    save_load_GlobalSettings::cold_Init(world());
    // on_enable() already applied the music setting, but before cold_Init(); this second call
    // applies the list as it stands afterwards.
    init_obj_after_settings();
    if (!firstEntry) {
        firstEntry = true;
        world().log().info("Poziva LogIn  1");
        if (!LeaderBoard::Login) {
            LeaderBoard::LogIn(world());
            world().log().info("Poziva LogIn  2");
        }
    }
}

// Runs a second after each on_enable(). The first active LeaderBoard met in the walk is used,
// since the lambda takes no other once `board` is set; with none, just the name is filled in.
void start_init::InitGPGames() {
    LeaderBoard* board = nullptr;
    world().each_object(
        [&](GameObject& o) {
            if (!board && o.active_in_hierarchy()) board = o.get<LeaderBoard>();
        },
        false);
    if (board) board->SendImagePath("");
    _initScript_globalVar* g = _initScript_globalVar::instance.get();
    if (!g || !g->PlayerName) return;
    g->PlayerName->set_text(world().store().get_string("PlayerName", TextManager::GetText("SIGN IN")));
}

// Can be called repeatedly: a track that is already playing is left alone, so it does not start
// over.
void start_init::init_obj_after_settings() {
    SettingsStore& st = world().store();
    const std::vector<bool> sw = st.get_bools("checkKontrole", std::vector<bool>(kSwitchCount, false));
    // A list too short to hold index 16 reads as music off, with no out-of-range access.
    const bool music = sw.size() > kMenuMusic && sw[kMenuMusic];
    AudioSource* src = source();
    if (!src) return;
    // Until the first run is over the music always plays.
    if (!music && st.get_string("PrviPut", "yes") != "yes") src->stop();
    else if (!src->is_playing()) src->play();
}

// Back closes what lies on top first. The info, exit and free-offers panels close together, and
// one of media or settings may close in the same press, media first. When none of these was open
// the press reaches the second menu, and with that hidden too it plays the click and asks for the
// exit panel. With info and settings open, for example, one press closes both.
void start_init::update() {
    if (!world().input().key_pressed("back")) return;
    bool closed = false;
    for (GameObject* p : {PanelINFO.get(), PanelEXIT.get(), freeOffers.get()})
        if (p && p->active_self()) {
            p->set_active(false);
            closed = true;
        }
    if (PanelMediaMenu && PanelMediaMenu->active_self()) {
        PanelMediaMenu->set_active(false);
        return;
    }
    if (PanelSettings && PanelSettings->active_self()) {
        PanelSettings->set_active(false);
        return;
    }
    if (closed) return;
    if (PanelMenu2 && PanelMenu2->active_self()) {
        // The messages go to an object looked up by name, not to PanelMenu2 itself. If the lookup
        // finds nothing the press is still used up, and no exit panel comes.
        if (GameObject* m2 = world().find("Panel_main-menu2")) {
            m2->send("sakri_Menu2");
            m2->send("prikazi_Menu1");
        }
        return;
    }
    playShort();
    Ads::ShowExitPanel(world());
}

void start_init::rate_Adroid() { Ads::Rate(world()); }
void start_init::share_Adroid() { Ads::Share(world()); }
void start_init::ShowBanner() { Ads::ShowBanner(world(), "UP"); }
void start_init::HideBanner() { Ads::HideBanner(world()); }

void start_init::playShort() {
    if (AudioSource* src = source(); src && btn_Short) src->play_one_shot(btn_Short);
}
void start_init::playLong() {
    if (AudioSource* src = source(); src && btn_Long) src->play_one_shot(btn_Long);
}

void start_init::NoExitPanelAd(const std::string&) {
    if (!PanelEXIT) {
        world().log().warning(Ads::kNoExitPanel);
        return;
    }
    PanelEXIT->set_active(true);
}

void start_init::ShowCarousel() {
    if (PanelMenu2) PanelMenu2->set_active(true);
}

// Uses the last known permission without asking the host, unlike provereZaFlash(). With
// permission, a stored value other than 0 or 1 leaves the check marks as they are.
void start_init::ShowFlashSwitch() {
    FlashTurnedOn = world().store().get_int("FlashUkljucen", 0);
    if (hasCameraPremission) {
        if (FlashTurnedOn == 1) show_checks(true);
        else if (FlashTurnedOn == 0) {
            show_checks(false);
            world().log().info("PREMISSION - TURNING FLASH OFF MI");
        }
        return;
    }
    show_checks(false);
    FlashTurnedOn = 0;
    world().store().set_int("FlashUkljucen", 0);
    world().store().save();
}

void start_init::exitApp() {
    world().log().info("exitApp");
    // Saved before the quit request, so that values set since the last save are kept.
    world().store().save();
    world().request_quit();
}

void start_init::Otvori_URL(const std::string& url) {
    if (url.empty()) {
        world().log().warning("Otvori_URL: no address");
        return;
    }
    world().open_url(url);
}

void start_init::show_checks(bool on) {
    if (check1) check1->set_active(on);
    if (check2) check2->set_active(on);
}

// Off the device hasCameraPremission keeps the value it had, and the switch is settled from that.
void start_init::provereZaFlash() {
    FlashTurnedOn = world().store().get_int("FlashUkljucen", 0);
    // A failing host call ends the check here, unhandled, as it always has.
    if (HostActivity::on_device(world()))
        hasCameraPremission = HostActivity::call_bool(world(), "HasCameraaPremission");
    if (hasCameraPremission) {
        if (FlashTurnedOn == 1) show_checks(true);
        else if (FlashTurnedOn == 0) show_checks(false);
        return;
    }
    // Permission withdrawn outside the app: the switch goes off and stays off.
    show_checks(false);
    FlashTurnedOn = 0;
    world().store().set_int("FlashUkljucen", 0);
    world().store().save();
}

void start_init::AskForCameraPremission() {
    FlashTurnedOn = world().store().get_int("FlashUkljucen", 0);
    if (hasCameraPremission) {
        // Toggles the stored value: 1 becomes 0, and 0 or anything else becomes 1.
        const int now_on = FlashTurnedOn == 1 ? 0 : 1;
        show_checks(now_on == 1);
        FlashTurnedOn = now_on;
        world().store().set_int("FlashUkljucen", now_on);
        world().store().save();
        return;
    }
    if (!HostActivity::on_device(world())) return;
    // The answer comes later, through _initScript_globalVar.GivePremissionToCameraFromAS.
    try {
        HostActivity::call(world(), "RequestCameraPremission");
    } catch (...) {
        // A request that could not be made counts as no permission; the switch and its stored
        // value stay untouched.
        hasCameraPremission = false;
    }
}

}  // namespace fireline
