/*
 * Steps a position along the weapon order and shows the gun that stands there. The position is
 * kept in pozicija and the gun's catalogue number in pozicija_vr, and catalogue_at() leads from
 * the first to the second. A step changes pozicija and then calls refresh(), which redraws the
 * lock, texts and picture and stores the position for the next on_enable(). The flag active tells
 * the step methods that the more-weapons page is up; it changes a moment after the page does. Taps
 * run as sequences that end in to_gun_view(), and unlocks are kept in the store by position.
 */
#include "menu/Panel_Main_Menu2.h"

#include <algorithm>

#include "guns/main_init_bonus.h"
#include "guns/weapon_catalogue.h"
#include "host_facade/Ads.h"
#include "host_facade/HostActivity.h"
#include "i18n/TextManager.h"
#include "menu/GameModeSelection.h"
#include "platform/anim/animator.h"
#include "platform/store/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "scene/main_init.h"
#include "settings/save_load_GlobalSettings.h"
#include "weapons/touch/_swipe.h"

namespace fireline {

using namespace platform;

Ref<Panel_Main_Menu2> Panel_Main_Menu2::Instance;
int Panel_Main_Menu2::pozicija = 0;
int Panel_Main_Menu2::pozicija_vr = 0;
bool Panel_Main_Menu2::imaRewardVideo = false;

void Panel_Main_Menu2::describe(Describe<Panel_Main_Menu2>& d) {
    d.field("Menu_Oruzja", &Panel_Main_Menu2::Menu_Oruzja);
    d.field("Menu_Bonus", &Panel_Main_Menu2::Menu_Bonus);
    d.field("SelWeap", &Panel_Main_Menu2::SelWeap);
    d.field("Panel", &Panel_Main_Menu2::Panel);
    d.field("MoreWeap", &Panel_Main_Menu2::MoreWeap);
    d.field("banerCanvas", &Panel_Main_Menu2::banerCanvas);
    d.field("freeOffersButton", &Panel_Main_Menu2::freeOffersButton);
    d.field("freeOffers", &Panel_Main_Menu2::freeOffers);
    d.field("offerVideo", &Panel_Main_Menu2::offerVideo);
    d.field("NoVideo", &Panel_Main_Menu2::NoVideo);
    d.field("Init1", &Panel_Main_Menu2::Init1);
    d.field("InitMenu", &Panel_Main_Menu2::InitMenu);
    d.field("InitMain", &Panel_Main_Menu2::InitMain);
    d.field("InitMenuMain", &Panel_Main_Menu2::InitMenuMain);
    d.field("oruzje", &Panel_Main_Menu2::oruzje);
    d.field("active", &Panel_Main_Menu2::active);
    d.field("kojeOruzje", &Panel_Main_Menu2::kojeOruzje);
    d.static_field("Instance", &Panel_Main_Menu2::Instance, Ref<Panel_Main_Menu2>());
    d.static_field("pozicija", &Panel_Main_Menu2::pozicija, 0);
    d.static_field("pozicija_vr", &Panel_Main_Menu2::pozicija_vr, 0);
    d.static_field("imaRewardVideo", &Panel_Main_Menu2::imaRewardVideo, false);
    d.method("nextWPN", &Panel_Main_Menu2::nextWPN);
    d.method("prevWPN", &Panel_Main_Menu2::prevWPN);
    d.method("btn_Oruzje", &Panel_Main_Menu2::btn_Oruzje);
    d.method("btn_Bonus", &Panel_Main_Menu2::btn_Bonus);
    d.method("choose", &Panel_Main_Menu2::choose);
    d.method("sakri_Menu2", &Panel_Main_Menu2::sakri_Menu2);
    d.method("prikazi_Menu1", &Panel_Main_Menu2::prikazi_Menu1);
    d.method("sakri_Menu1", &Panel_Main_Menu2::sakri_Menu1);
    d.method("CheckIfVideoAvailable", &Panel_Main_Menu2::CheckIfVideoAvailable);
    d.method("ShowOffers", &Panel_Main_Menu2::ShowOffers);
    d.method("ShowVideoAd", &Panel_Main_Menu2::ShowVideoAd);
    d.method("Unlock", &Panel_Main_Menu2::Unlock);
    d.method("IzAS_statusRewardVideo", &Panel_Main_Menu2::IzAS_statusRewardVideo);
    d.method("DaLiImaVideo", &Panel_Main_Menu2::DaLiImaVideo);
    d.method("PrikaziRewardVideo", &Panel_Main_Menu2::PrikaziRewardVideo);
    d.method("Wait", &Panel_Main_Menu2::Wait);
    d.method("Wait2", &Panel_Main_Menu2::Wait2);
}
FIRELINE_COMPONENT(Panel_Main_Menu2)

namespace {
// Does nothing for a null object, so a reference left unset in the scene is skipped.
void show(GameObject* o, bool on) {
    if (o) o->set_active(on);
}
// The row is not checked here. Callers pass pozicija_vr, which this class sets only to numbers
// that catalogue_at() has accepted.
const std::string& weapon_name(int row) { return weapon_table()[static_cast<std::size_t>(row)][0]; }
}  // namespace

// The weapon page (picture and its panel) or the more-weapons page.
void Panel_Main_Menu2::show_page(bool weapons) {
    show(SelWeap.get(), weapons);
    show(Panel.get(), weapons);
    show(MoreWeap.get(), !weapons);
}

// The count is itself the last index, with nothing subtracted: 10 gives positions 0 to 10. A count
// of zero or less leaves position 0 alone.
int Panel_Main_Menu2::last_position() {
    return std::clamp(save_load_GlobalSettings::br_dostupnih_oruzja, 0, kWeaponCount - 1);
}

// Positions 0 to 4 are free and never reach the store. From 5 on a missing entry reads as 0 and so
// as locked; position 5 looks up "weaponUnlocked5".
bool Panel_Main_Menu2::locked(World& w, int position) {
    return position >= 5 && w.store().get_int(unlock_key(position), 0) == 0;
}

// Two things are checked: that the order reaches this position, and that its entry is a row of the
// catalogue. on_enable() and refresh() answer -1 by keeping the previous pozicija_vr, so the
// number stays usable as an index; choose() gives up instead.
int Panel_Main_Menu2::catalogue_at(int position) const {
    const auto& order = save_load_GlobalSettings::vr_Oruzja;
    if (position >= 0 && static_cast<std::size_t>(position) < order.size()) {
        const int n = order[static_cast<std::size_t>(position)];
        if (n >= 0 && n < kWeaponCount) return n;
    }
    world().log().error("weapon order has no weapon at position " + std::to_string(position));
    return -1;
}

void Panel_Main_Menu2::awake() { Instance = this; }

// The flag runs against its name: the panel gets true when it comes into view in on_enable(), and
// false just before it is put away in the tap and hide sequences. An object without an Animator is
// left alone.
void Panel_Main_Menu2::set_hidden(GameObject* o, bool hidden) {
    if (!o) return;
    if (auto* a = o->get<Animator>()) a->set_bool("isHidden", hidden);
}

void Panel_Main_Menu2::on_enable() {
    // Hiding left this panel's own look tucked away; it comes back shown.
    set_hidden(&object(), true);
    set_hidden(world().find("Panel_main-menu1"), true);
    const int stored = world().store().get_int("menu_pozicija", 0);
    // A stored position outside the walk (an older, longer walk or a damaged store) starts at 0.
    pozicija = stored >= 0 && stored <= last_position() ? stored : 0;
    if (stored != pozicija) world().log().warning("menu_pozicija " + std::to_string(stored) + " is out of range");
    const int n = catalogue_at(pozicija);
    // A bad entry in the order leaves the gun from before, so show_weapon() still has a valid row.
    if (n >= 0) pozicija_vr = n;
    show_weapon();
    // The texts are fresh now; without this update() would write them a second time.
    texts_for_ = TextManager::loads();
}

void Panel_Main_Menu2::start() {
    active = false;
    // on_enable() does not touch the lock, so its first state is drawn here and later ones come
    // from refresh().
    lock_display();
    fill_bonus_cards();
}

void Panel_Main_Menu2::update() {
    // A changed load count means that new language texts came in. On other frames this comparison
    // is all the work done.
    if (texts_for_ == TextManager::loads()) return;
    texts_for_ = TextManager::loads();
    show_description();
    fill_bonus_cards();
}

// Cards are found by number from bonus_0 up, and the first missing number ends the search, so the
// numbering must have no gaps. With three table rows and cards bonus_0 to bonus_3, the last card
// is hidden and the loop stops at bonus_4.
void Panel_Main_Menu2::fill_bonus_cards() {
    if (!MoreWeap) return;
    for (int i = 0;; ++i) {
        GameObject* card = MoreWeap->child("bonus_" + std::to_string(i));
        if (!card) break;
        const bool has_row = i < bonus_count();
        card->set_active(has_row);
        if (!has_row) continue;
        const auto row = static_cast<std::size_t>(i);
        if (GameObject* t = card->child("name"))
            if (auto* txt = t->get<Text>()) txt->set_text(TextManager::GetText(bonus_table()[row][0]));
        if (GameObject* t = card->child("description"))
            if (auto* txt = t->get<Text>()) txt->set_text(TextManager::GetText(bonus_descriptions()[row][1]));
        // The picture list may be shorter than the table; a card beyond its end keeps the sprite
        // it has.
        if (auto* img = card->get<Image>(); img && row < Menu_Bonus.size()) img->set_sprite(Menu_Bonus[row]);
    }
}

// The button is looked up again for each showing. If it is not found, the description is not
// written either.
void Panel_Main_Menu2::show_weapon() {
    oruzje = world().find("btn_Oruzje");
    if (!oruzje) return;
    show_description();
    if (auto* img = oruzje->get<Image>(); img && static_cast<std::size_t>(pozicija_vr) < Menu_Oruzja.size())
        img->set_sprite(Menu_Oruzja[static_cast<std::size_t>(pozicija_vr)]);
}

// The description, and the gun's name above the picture so the player knows what they are looking at.
void Panel_Main_Menu2::show_description() {
    // The texts go by the catalogue row, but the place in the line-up goes by pozicija. Position 2
    // of a 13-entry order reads "3 / 13". The total is the whole order, even when last_position()
    // ends the walk sooner, and 13 stands in while the order is empty.
    const auto row = static_cast<std::size_t>(pozicija_vr);
    if (GameObject* t = world().find("txt_description"))
        if (auto* txt = t->get<Text>()) txt->set_text(TextManager::GetText(weapon_descriptions()[row][1]));
    if (GameObject* t = world().find("txt_weapon_name"))
        if (auto* txt = t->get<Text>()) txt->set_text(TextManager::GetText(weapon_name(static_cast<int>(row))));
    // Where in the line-up this gun stands, so the walk has an end in sight.
    if (GameObject* t = world().find("txt_place"))
        if (auto* txt = t->get<Text>())
            txt->set_text(std::to_string(pozicija + 1) + " / " +
                          std::to_string(save_load_GlobalSettings::vr_Oruzja.empty()
                                             ? 13
                                             : save_load_GlobalSettings::vr_Oruzja.size()));
}

// The order of the cases matters. While the more-weapons page is up, pozicija still rests on the
// first or last gun, which may be locked, so the page has to be tested before the position.
void Panel_Main_Menu2::lock_display() {
    // The more-weapons page holds free guns: nothing of the gun stepped away from stays over it.
    if (MoreWeap && MoreWeap->active_self()) {
        show(banerCanvas.get(), false);
        show(freeOffersButton.get(), false);
    } else if (pozicija < 5) {
        // The offer button keeps whatever the previous position left.
        show(banerCanvas.get(), false);
    } else if (!locked(world(), pozicija)) {
        show(banerCanvas.get(), false);
        show(freeOffersButton.get(), false);
    } else {
        show(banerCanvas.get(), true);
        show(freeOffersButton.get(), true);
    }
}

// The catalogue number must be renewed before the description and picture, since both are chosen
// by pozicija_vr. The lock goes by pozicija and can be drawn first.
void Panel_Main_Menu2::refresh() {
    lock_display();
    const int n = catalogue_at(pozicija);
    if (n >= 0) pozicija_vr = n;
    show_description();
    world().store().set_int("menu_pozicija", pozicija);
    oruzje = world().find("btn_Oruzje");
    if (oruzje)
        if (auto* img = oruzje->get<Image>(); img && static_cast<std::size_t>(pozicija_vr) < Menu_Oruzja.size())
            img->set_sprite(Menu_Oruzja[static_cast<std::size_t>(pozicija_vr)]);
    // Each step is another chance to ask for a video, so an offer may be ready by the time the
    // player opens it.
    CheckIfVideoAvailable();
}

// With last position 10, a step from 10 makes 11, which opens the more-weapons page and puts
// pozicija back to 10. The next step finds active set, returns to the weapon page and starts again
// at 0.
void Panel_Main_Menu2::nextWPN() {
    int& available = save_load_GlobalSettings::br_dostupnih_oruzja;
    // This is a reference, so the shared setting itself is raised. A count of 9 or less becomes
    // 10, and both step methods then agree on where the walk ends.
    if (available <= 9) available = 10;
    if (active) {
        show_page(true);
        pozicija = 0;
        start_sequence(Wait2());
    } else {
        pozicija += 1;
    }
    if (pozicija > last_position() && !active) {
        show_page(false);
        show(banerCanvas.get(), false);
        // Brought back into range before refresh(), which looks the position up in the order and
        // stores it.
        pozicija = last_position();
        start_sequence(Wait());
    }
    refresh();
}

// The mirror of nextWPN(): a step from 0 makes -1, which opens the more-weapons page and rests at
// 0. The next step back leaves the page for the last position.
void Panel_Main_Menu2::prevWPN() {
    int& available = save_load_GlobalSettings::br_dostupnih_oruzja;
    if (available <= 9) available = 10;
    if (active) {
        show_page(true);
        pozicija = last_position();
        world().log().info("pozicija" + std::to_string(pozicija));
        start_sequence(Wait2());
    } else {
        pozicija -= 1;
    }
    if (pozicija < 0 && !active) {
        show_page(false);
        pozicija = 0;
        start_sequence(Wait());
    }
    world().log().info("pozicija" + std::to_string(pozicija));
    refresh();
}

// The flag is set after a short wait, so the rest of the step that opened the page still sees the
// old value. Wait2() does the same for leaving it.
Sequence Panel_Main_Menu2::Wait() {
    co_await wait_seconds(0.01);
    active = true;
}

Sequence Panel_Main_Menu2::Wait2() {
    co_await wait_seconds(0.01);
    active = false;
}

void Panel_Main_Menu2::btn_Oruzje() { start_sequence(IE_btn_Oruzje()); }

Sequence Panel_Main_Menu2::IE_btn_Oruzje() {
    // The swipe helper sees the finger lift later in the same frame.
    co_await end_of_frame();
    // More than 100 either way is a swipe and steps the carousel: 150 goes to the next gun, -150
    // to the previous one. Exactly 100 or -100 still counts as a tap.
    const float len = _swipe::length;
    if (len < -100 || len > 100) {
        if (len > 0) nextWPN();
        else prevWPN();
        co_return;
    }
    HostActivity::call(world(), "callFlurry_single", "Oruzje_klik:" + weapon_name(pozicija_vr));
    set_hidden(&object(), false);
    // Leaves the animation started above time to play before to_gun_view() switches the panel off.
    co_await wait_seconds(0.3);
    // A browser still streaming the guns' own files holds the gun until they are in.
    if (!world().files_in()) co_await wait_until([this] { return world().files_in(); });
    to_gun_view();
}

void Panel_Main_Menu2::btn_Bonus(int i) {
    // Checked before the sequence starts, because IE_btn_Bonus() uses i as a table index without
    // another test.
    if (i < 0 || i >= bonus_count()) {
        world().log().warning("no bonus gun " + std::to_string(i));
        return;
    }
    start_sequence(IE_btn_Bonus(i));
}

// The same hand-over as the weapon button's tap, with the bonus gun's name in the event.
Sequence Panel_Main_Menu2::IE_btn_Bonus(int i) {
    co_await end_of_frame();
    // Set before to_gun_view(), so the choice is in place when InitMain is switched on.
    main_init::bonus = i;
    HostActivity::call(world(), "callFlurry_single", "Oruzje_klik:" + bonus_table()[static_cast<std::size_t>(i)][0]);
    set_hidden(&object(), false);
    co_await wait_seconds(0.3);
    if (!world().files_in()) co_await wait_until([this] { return world().files_in(); });
    to_gun_view();
}

// Used by choose() when the files are still on their way; it waits without the hiding animation.
Sequence Panel_Main_Menu2::IE_to_gun_view() {
    co_await wait_until([this] { return world().files_in(); });
    to_gun_view();
}

// The common end of the tap, bonus and choose() paths. It also switches off this panel's own
// object, so the sequences call it as their last step.
void Panel_Main_Menu2::to_gun_view() {
    object().set_active(false);
    show(InitMain.get(), true);
    show(InitMenuMain.get(), true);
    show(Init1.get(), false);
    show(InitMenu.get(), false);
}

// Nothing changes until both checks have passed, so a refused position leaves the current gun in
// place. Unlike the step methods this does not raise the available count: with a count of 4,
// position 7 is refused.
void Panel_Main_Menu2::choose(int position) {
    if (position < 0 || position > last_position()) {
        world().log().warning("no menu position " + std::to_string(position));
        return;
    }
    const int n = catalogue_at(position);
    if (n < 0) return;
    pozicija = position;
    pozicija_vr = n;
    world().store().set_int("menu_pozicija", position);
    if (world().files_in()) to_gun_view();
    else start_sequence(IE_to_gun_view());
}

void Panel_Main_Menu2::sakri_Menu2() { start_sequence(IE_sakri_Menu2()); }

Sequence Panel_Main_Menu2::IE_sakri_Menu2() {
    set_hidden(&object(), false);
    // The object stays active for this time so that its Animator can play the change.
    co_await wait_seconds(0.1);
    object().set_active(false);
}

void Panel_Main_Menu2::prikazi_Menu1() { set_hidden(world().find("Panel_main-menu1"), true); }
void Panel_Main_Menu2::sakri_Menu1() { set_hidden(world().find("Panel_main-menu1"), false); }

void Panel_Main_Menu2::CheckIfVideoAvailable() {
    // Once a video is held there is nothing more to ask for.
    if (!Ads::IHaveWW) Ads::HaveWW(world());
}

// Shows one of the two panels and hides the other, by the flag as it stands. Nothing is requested
// here; CheckIfVideoAvailable() does that on each step.
void Panel_Main_Menu2::ShowOffers() {
    const bool ready = Ads::IHaveWW;
    show(offerVideo.get(), ready);
    show(NoVideo.get(), !ready);
}

void Panel_Main_Menu2::ShowVideoAd() {
    // Raised before the video is requested, so a callback that comes at once finds the request;
    // GameModeSelection::onIncomplete() takes it back.
    GameModeSelection::unlockWeapon = true;
    Ads::ShowVideo(world(), "");
    HostActivity::call(world(), "callFlurry_single", "Reward_Video ");
}

// The key is made from pozicija, not from the catalogue number: at position 7 it is
// "weaponUnlocked7", whichever gun the order puts there. The value must be in the store before
// locked() is asked, since locked() reads it back.
void Panel_Main_Menu2::Unlock() {
    const std::string key = unlock_key(pozicija);
    world().store().set_int(key, 1);
    // The lock must not keep saying LOCKED over a gun that is now open, nor offer to open it again.
    if (!locked(world(), pozicija)) {
        show(banerCanvas.get(), false);
        show(freeOffersButton.get(), false);
    }
    show(freeOffers.get(), false);
    world().log().info(key);
    start_sequence(_UnlockDelay());
    // Saved at once rather than left for a later save, because the unlock was earned by watching a
    // video.
    world().store().save();
    kojeOruzje = "OdgledanReward " + weapon_name(pozicija_vr);
    world().log().info(kojeOruzje);
    HostActivity::call(world(), "callFlurry_single", kojeOruzje);
}

Sequence Panel_Main_Menu2::_UnlockDelay() {
    co_await wait_seconds(1);
    show(freeOffersButton.get(), false);
}

void Panel_Main_Menu2::IzAS_statusRewardVideo(const std::string& ima) { imaRewardVideo = ima == "ima"; }

// The request goes out even when Ads already holds a video. The result is the flag as the latest
// IzAS_statusRewardVideo() left it.
bool Panel_Main_Menu2::DaLiImaVideo() {
    Ads::HaveWW(world());
    world().log().info("DaLiImaVideo");
    return imaRewardVideo;
}

void Panel_Main_Menu2::PrikaziRewardVideo() {
    HostActivity::call(world(), "ShowRewardVide0", "");
    HostActivity::call(world(), "callFlurry_single", "Reward_Video: " + weapon_name(pozicija_vr));
}

}  // namespace fireline
