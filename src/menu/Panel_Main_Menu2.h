#pragma once
// The weapon carousel: one weapon at a time with its picture, description and lock, stepped by buttons or a
// swipe across the weapon button, with the more-weapons page between the last position and 0. A tap on the
// weapon button hands over to the gun view. It also runs the reward-video offer and unlock.

#include <string>
#include <vector>

#include "platform/registry.h"

namespace fireline {

class Panel_Main_Menu2 : public platform::Component {
public:
    static platform::Ref<Panel_Main_Menu2> Instance;
    static int pozicija;
    static int pozicija_vr;
    static bool imaRewardVideo;

    std::vector<platform::SpriteRef> Menu_Oruzja;
    std::vector<platform::SpriteRef> Menu_Bonus;  // the bonus guns' pictures, in bonus-table order
    platform::Ref<platform::GameObject> SelWeap, Panel, MoreWeap;
    platform::Ref<platform::GameObject> banerCanvas, freeOffersButton, freeOffers, offerVideo, NoVideo;
    platform::Ref<platform::GameObject> Init1, InitMenu, InitMain, InitMenuMain;
    platform::Ref<platform::GameObject> oruzje;
    bool active = false;
    std::string kojeOruzje;

    static void describe(platform::Describe<Panel_Main_Menu2>& d);
    void awake() override;
    void on_enable() override;
    // A language chosen while the carousel shows rewrites what the code wrote on it.
    void update() override;
    void start() override;

    void nextWPN();
    void prevWPN();
    void btn_Oruzje();
    // A tap on bonus gun i of the more-weapons page: into the gun view with that gun.
    void btn_Bonus(int i);
    // Straight to a position and into the gun view, with no swipe test or animation (tests, tools).
    void choose(int position);
    void sakri_Menu2();
    void prikazi_Menu1();
    void sakri_Menu1();
    void CheckIfVideoAvailable();

    // Reward-video unlock.
    void ShowOffers();
    void ShowVideoAd();
    void Unlock();
    void IzAS_statusRewardVideo(const std::string& ima);
    bool DaLiImaVideo();
    void PrikaziRewardVideo();

    platform::Sequence IE_btn_Oruzje();
    platform::Sequence IE_btn_Bonus(int i);
    platform::Sequence IE_sakri_Menu2();
    platform::Sequence IE_to_gun_view();
    platform::Sequence Wait();
    platform::Sequence Wait2();
    platform::Sequence _UnlockDelay();

    // The last position of the walk: the available count, never past the 13-entry order.
    static int last_position();
    // Position 5 and up stays locked until its video was watched.
    static bool locked(platform::World& w, int position);
    static std::string unlock_key(int position) { return "weaponUnlocked" + std::to_string(position); }

private:
    unsigned texts_for_ = 0;  // TextManager::loads() when the description was written
    void show_page(bool weapons);
    // The more-weapons page's cards "bonus_0".. get their picture, name and description from the bonus table.
    void fill_bonus_cards();
    void lock_display();
    void refresh();
    void show_weapon();
    void show_description();
    void to_gun_view();
    void set_hidden(platform::GameObject* o, bool hidden);
    // vr_Oruzja[p], or -1 (logged) when the stored order has no valid entry there.
    int catalogue_at(int position) const;
};

}  // namespace fireline
