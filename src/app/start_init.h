#pragma once
// The menu controller: applies the menu settings (music), shows the banner and the every-third-return
// interstitial, submits the lifetime round count, signs in once, runs the menu's back key and the flashlight
// switch.

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/registry.h"

namespace fireline {

class start_init : public platform::Component {
public:
    static platform::Ref<start_init> Instance;
    static bool firstEntry;
    static bool hasCameraPremission;

    platform::Ref<platform::GameObject> PanelEXIT, PanelINFO, PanelMediaMenu, PanelSettings, PanelMenu2, freeOffers;
    platform::AudioClipRef btn_Short, btn_Long;
    int P = 0;
    int FlashTurnedOn = 0;
    platform::Ref<platform::GameObject> check1, check2;

    static void describe(platform::Describe<start_init>& d);
    void awake() override;
    void on_enable() override;
    void start() override;
    void update() override;

    void init_obj_after_settings();
    void InitGPGames();

    // Bound to menu controls.
    void rate_Adroid();
    void share_Adroid();
    void ShowBanner();
    void HideBanner();
    void playShort();
    void playLong();
    void exitApp();
    // The host has no exit ad: the game's own exit panel comes up (forwarded by the host facade).
    void NoExitPanelAd(const std::string& what);
    // From the gun view: the carousel panel up again, and the flashlight switch as stored (and allowed).
    void ShowCarousel();
    void ShowFlashSwitch();
    void Otvori_URL(const std::string& url);

    void show_checks(bool on);
    // Flashlight switch: the permission check a second after creation, and the switch's press handler.
    void provereZaFlash();
    void AskForCameraPremission();

private:
    platform::AudioSource* source() const;
};

}  // namespace fireline
