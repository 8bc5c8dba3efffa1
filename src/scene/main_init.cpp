/*
 * Brings the chosen gun into the gun view, applies the stored settings to it and takes the view
 * down again. Init clears the last gun, picks a template from the bonus or catalogue list, places
 * it under the holder and fills in the name and tool buttons; it then starts SetButtons, which
 * frames the gun once its parts have settled, and calls init_obj_after_settings for sound, speed,
 * backdrop and effects. The static bonus index decides which list Init reads, and btn_menu_back
 * clears it. The holder must be back at its home position before framing, because framing adds its
 * shift to where the holder stands.
 */
#include "scene/main_init.h"

#include <algorithm>

#include "effects/mirror.h"
#include "guns/gun_table.h"
#include "guns/main_init_bonus.h"
#include "host_facade/Ads.h"
#include "host_facade/HostActivity.h"
#include "i18n/TextManager.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/res/resources.h"
#include "platform/store/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/world.h"
#include "scene/btn_Zoom.h"
#include "scene/gun_framing.h"
#include "scene/shot_look.h"
#include "scene/studio_wall.h"
#include "settings/save_load_GlobalSettings.h"

namespace fireline {

using namespace platform;

StringTable main_init::oruzja_podaci;
StringTable main_init::oruzja_opis;
std::vector<bool> main_init::checkKontrole_b;
// Index into both bonus_table and bonus_oruzja; -1 means the catalogue gun of the stored position
// is shown.
int main_init::bonus = -1;
// Where the holder rests after framing. It starts at the position Init gives the holder, and
// SetButtons overwrites it for each gun that has a table row.
Vec3 main_init::framed_home{0, 0, -3};

void main_init::describe(Describe<main_init>& d) {
    d.field("oruzja", &main_init::oruzja);
    d.field("bonus_oruzja", &main_init::bonus_oruzja);
    d.field("M_Parent", &main_init::M_Parent);
    d.field("Sound_Effects", &main_init::Sound_Effects);
    d.field("source_Sound_Effects", &main_init::source_Sound_Effects);
    d.field("Particle_Media_Effect", &main_init::Particle_Media_Effect);
    d.field("Init1", &main_init::Init1);
    d.field("InitMenu", &main_init::InitMenu);
    d.field("InitMain", &main_init::InitMain);
    d.field("InitMenuMain", &main_init::InitMenuMain);
    d.field("PanelMediaMenu", &main_init::PanelMediaMenu);
    d.field("PanelSettings", &main_init::PanelSettings);
    d.field("MasterParentDrag", &main_init::MasterParentDrag);
    d.field("panel_gun_meny", &main_init::panel_gun_meny);
    d.field("go_GUN", &main_init::go_GUN);
    d.field("lastScale", &main_init::lastScale);
    d.static_field("oruzja_podaci", &main_init::oruzja_podaci, weapon_table());
    d.static_field("oruzja_opis", &main_init::oruzja_opis, weapon_descriptions());
    d.static_field("_unlimitAmmo", &main_init::_unlimitAmmo, false);
    d.static_field("checkKontrole_b", &main_init::checkKontrole_b, std::vector<bool>{});
    d.static_field("cameraFeedPlaying", &main_init::cameraFeedPlaying, false);
    d.static_field("bonus", &main_init::bonus, -1);
    d.method("init_obj_after_settings", &main_init::init_obj_after_settings);
    d.method("btn_menu_back", &main_init::btn_menu_back);
    d.method("SarzerReklama", &main_init::SarzerReklama);
    d.method("provereZaFlash", &main_init::provereZaFlash);
    d.method("reopen", &main_init::reopen);
}
FIRELINE_COMPONENT(main_init)

void main_init::on_enable() {
    // Opening and closing the panel runs its load, cold_Init, save and apply cycle.
    if (PanelSettings) {
        PanelSettings->set_active(true);
        PanelSettings->set_active(false);
    }
    start_sequence(Init());
    invoke([this] { provereZaFlash(); }, 0.15);
}

// Runs on the live component, so the loop sources made by the first Init are kept and only the gun
// and its settings are set up afresh.
void main_init::reopen() { start_sequence(Init()); }

// Matches are gathered first and destroyed afterwards, so the walk over the world never loses an
// object under it. The shown gun is not matched, since Init strips the suffix from its name;
// callers destroy it through the holder.
void main_init::destroy_clones() {
    std::vector<GameObject*> clones;
    world().each_object(
        [&](GameObject& o) {
            if (o.active_in_hierarchy() && o.name().find("(Clone)") != std::string::npos) clones.push_back(&o);
        },
        false);
    for (GameObject* o : clones) world().destroy(o);
}

// Picks x and y factors by the screen's aspect ratio: 16:9 (1.78) gives 0.87 and 0.85, 4:3 (1.33)
// gives 1.1 and 1.11. A ratio outside the bands, such as 16:10 (1.6), returns false and leaves fx
// and fy as the caller set them.
bool main_init::weapon_factors(float r, float& fx, float& fy) {
    if (r > 1.76f && r < 2.0f) fx = 0.87f, fy = 0.85f;
    else if (r < 1.4f) fx = 1.1f, fy = 1.11f;
    else if (r >= 2.0f && r < 2.3f) fx = 0.76f, fy = 0.78f;
    else if (r > 2.3f) fx = 0.66f, fy = 0.68f;
    else return false;
    return true;
}

Sequence main_init::Init() {
    co_await end_of_frame();
    World& w = world();

    M_Parent = w.find("MasterParent");
    if (M_Parent && M_Parent->child_count() > 0) w.destroy(M_Parent->child_at(0));

    // A bonus gun comes from its own table and templates; otherwise the catalogue gun of the stored position.
    const bool is_bonus = bonus >= 0 && bonus < bonus_count();
    // A bonus index beyond the table is logged, and the catalogue gun is shown instead.
    if (bonus >= 0 && !is_bonus) w.log().error("main_init: no bonus gun " + std::to_string(bonus));
    const StringTable& table = is_bonus ? bonus_table() : oruzja_podaci;
    const std::vector<TemplateRef>& templates = is_bonus ? bonus_oruzja : oruzja;
    int n = bonus;
    if (!is_bonus) {
        const int pos = w.store().get_int("menu_pozicija", 0);
        const auto& order = save_load_GlobalSettings::vr_Oruzja;
        // The stored value is a position in the menu's order, not a gun number, so it is mapped
        // through that order. A position outside the list falls back to gun 0.
        n = pos >= 0 && pos < static_cast<int>(order.size()) ? order[static_cast<std::size_t>(pos)] : 0;
    }

    btn_Zoom::zoom_ratio = 0;
    GameObject* cam_obj = w.find("Main Camera");
    if (cam_obj)
        if (auto* cam = cam_obj->get<Camera>()) cam->orthographicSize = 5;
    // Framing moves the holder by adding to its position, so without this reset the last gun's
    // shift would carry over to the next one.
    if (M_Parent) M_Parent->transform().local_position = {0, 0, -3};
    if (GameObject* drag = w.find("MasterParent_drag")) drag->set_position({0, 0, 1});

    destroy_clones();

    // The number must fit both lists: the template is instantiated here, and the same row of the
    // table supplies the name and the buttons further down.
    if (n < 0 || n >= static_cast<int>(templates.size()) || !templates[static_cast<std::size_t>(n)] ||
        n >= static_cast<int>(table.size())) {
        w.log().error(std::string("main_init: no weapon template for ") +
                      (is_bonus ? "bonus gun " : "catalogue number ") + std::to_string(n));
        co_return;
    }
    GameObject* gun = w.instantiate(templates[static_cast<std::size_t>(n)]);
    if (!gun) co_return;
    gun->transform().local_position = {0, 0, -1};
    gun->transform().local_rotation = Quat(1, 0, 0, 0);
    std::string name = gun->name();
    // The bare name is what gun_row looks up in SetButtons and gun_up, and it also keeps
    // destroy_clones from taking the gun. The 7 is the length of the suffix.
    if (auto at = name.find("(Clone)"); at != std::string::npos) name.erase(at, 7);
    gun->set_name(name);
    go_GUN = gun;

    // Read before the holder gets its aspect scale, so the factors below multiply the template's
    // own scale. Both axes start from this x value.
    const float s = gun->transform().local_scale.x;
    if (M_Parent) {
        M_Parent->transform().local_scale = {1, 1, 1};
        gun->set_parent(M_Parent.get(), true);
    }

    const float r = static_cast<float>(w.screen_width()) / static_cast<float>(w.screen_height());
    // Exactly 1 at 16:9, and it moves one for one with the ratio: a 2:1 screen gives about 1.22,
    // 4:3 about 0.56.
    const float c = r - 1.7777778f + 1;
    if (M_Parent) M_Parent->transform().local_scale = {c, c, c};
    float fx = 1, fy = 1;
    if (weapon_factors(r, fx, fy)) gun->transform().local_scale = {s * fx, s * fy, 1};

    panel_gun_meny = w.find("panel_gun_menu");
    if (panel_gun_meny) {
        if (GameObject* label = panel_gun_meny->child("txt_gun_name"))
            if (auto* t = label->get<Text>()) {
                // The untranslated name is kept together with the load count, so update can look
                // the text up again when the language tables are reloaded.
                gun_name_ = table[static_cast<std::size_t>(n)][0];
                texts_for_ = TextManager::loads();
                t->set_text(TextManager::GetText(gun_name_));
            }
        // Only a shown button moves y on, so hidden ones leave no gap: with buttons 1 and 3 shown,
        // they sit at -100 and -150.
        float y = -100;
        for (int i = 0; i < 9; ++i) {
            const int k = i + 1;
            GameObject* b = panel_gun_meny->child("btn_gun_meny_" + std::to_string(k));
            if (!b) continue;
            auto* img = b->get<Image>();
            if (!shows_button(table, n, k)) {
                if (img) img->set_sprite(w.resources().sprite("scene_gun/Menu_Guns/xx"));
                b->set_active(false);
            } else {
                b->set_active(true);
                // Icons count from zero while buttons count from one, so button 1 takes sprite 00
                // and button 9 takes 08.
                if (img) img->set_sprite(w.resources().sprite("scene_gun/Menu_Guns/0" + std::to_string(i)));
                if (auto* rt = b->get<RectTransform>()) rt->anchoredPosition = {rt->anchoredPosition.x, y};
                y -= 50;
            }
        }
    }

    start_sequence(SetButtons());

    // Made once, on this object and not on the gun, so they outlive a change of gun. Their order
    // follows Sound_Effects, which init_obj_after_settings relies on to pair each source with its
    // setting.
    if (source_Sound_Effects.empty()) {
        for (auto& clip : Sound_Effects) {
            auto src = std::make_unique<AudioSource>();
            src->clip = clip;
            src->loop = true;
            src->playOnAwake = false;
            source_Sound_Effects.push_back(static_cast<AudioSource*>(object().add(std::move(src))));
        }
    }

    // The new weapon's sources start at their own pitch, so they follow the speed even when it equals the one
    // the last showing left.
    lastScale = 0;
    init_obj_after_settings();
}

Sequence main_init::SetButtons() {
    // The new weapon's parts run their steps for becoming inactive and active once more.
    if (GameObject* mp = world().find("MasterParent")) {
        mp->set_active(false);
        mp->set_active(true);
    }
    // Once the parts have taken their first poses, the one framing rule of every gun, from its real length.
    co_await next_frame();
    co_await next_frame();
    // The gun is fetched again after the waits, since it may have been destroyed meanwhile. One
    // without a table row keeps the size Init gave it.
    if (GameObject* gun = go_GUN.get(); gun && M_Parent)
        if (const GunRow* row = gun_row(gun->name())) {
            frame_gun_in_view(world(), *gun, *row);
            // Must follow the framing call, which is what moves the holder.
            framed_home = M_Parent->transform().local_position;
            dress_shot_effects(world(), *gun, *row);
            view_kick::energy_j = row->muzzle_energy_j;
        }
    co_await wait_seconds(0.3);
}

// Sets the pitch of active sources to the time scale, but not below 0.5, so a scale of 0.25 still
// plays at 0.5. It does nothing while the scale equals last_scale; a caller that needs the pitches
// set again must change that value first, as Init does.
void main_init::slowdown(World& w, float& last_scale) {
    const float ts = static_cast<float>(w.time().time_scale);
    if (ts == last_scale) return;
    last_scale = ts;
    w.each_object(
        [&](GameObject& o) {
            if (!o.active_in_hierarchy()) return;
            for (auto& c : o.components())
                if (auto* src = dynamic_cast<AudioSource*>(c.get())) src->set_pitch(std::max(0.5f, ts));
        },
        false);
}

void main_init::init_obj_after_settings() {
    World& w = world();
    checkKontrole_b = w.store().get_bools("checkKontrole", std::vector<bool>(20, false));
    // A stored list shorter than the index asked for counts as off.
    auto on = [&](std::size_t i) { return i < checkKontrole_b.size() && checkKontrole_b[i]; };

    GameObject* cam_obj = w.find("Main Camera");
    if (cam_obj) {
        if (auto* cam = cam_obj->get<Camera>()) cam->backgroundColor = {0, 0, 0, 1};
        if (cam_obj->child_count() > 0)
            if (auto* bg = cam_obj->child_at(0)->get<SpriteRenderer>()) {
                // Setting 14 wins when 15 is on as well.
                if (on(14)) bg->sprite = w.resources().sprite("scene_gun/Menu_Guns/blur");
                else if (on(15)) bg->sprite = w.resources().sprite("scene_gun/Menu_Guns/blur2");
                // No black void: the studio wall, unless the camera's own picture plays there.
                else bg->sprite = cameraFeedPlaying ? nullptr : studio_wall(*cam_obj->child_at(0));
            }
    }

    // Entry i is the setting that switches source i, so the fifth source follows setting 18.
    const std::size_t loops[] = {6, 7, 8, 9, 18};
    for (std::size_t i = 0; i < 5 && i < source_Sound_Effects.size(); ++i) {
        AudioSource* src = source_Sound_Effects[i].get();
        if (!src) continue;
        if (on(loops[i])) {
            if (i == 1) src->set_volume(0.3f);
            src->play();
        } else {
            src->stop();
        }
    }

    // The slider reaches full speed at 20 and is capped there: 10 gives half speed, and the
    // default of 100 gives 1. The scale has to be set before slowdown, which reads it back from
    // the world.
    w.set_time_scale(std::min(1.0f, w.store().get_float("slider", 100) / 20.f));
    slowdown(w, lastScale);

    // These run downwards: the first effect follows setting 12, the third setting 10.
    const std::size_t effects[] = {12, 11, 10};
    for (std::size_t i = 0; i < 3 && i < Particle_Media_Effect.size(); ++i)
        if (Particle_Media_Effect[i]) Particle_Media_Effect[i]->set_active(on(effects[i]));

    _unlimitAmmo = on(5);
    start_sequence(apply_mirror(on(3)));
}

SpriteRef main_init::studio_wall(GameObject& plane) {
    const int w = world().screen_width(), h = world().screen_height();
    // Painted at the output size, once per size: the view's base zoom shows it pixel for pixel.
    if (!studio_ || studio_->width != w || studio_->height != h)
        studio_ = studio_wall_sprite(w, h, 5, plane.transform().local_scale.y);
    return studio_;
}

Sequence main_init::apply_mirror(bool on) {
    co_await end_of_frame();
    mirror::mirorBool = on;
}

void main_init::btn_menu_back() {
    World& w = world();
    // The next PLAY opens the catalogue gun again; a bonus gun's Back leads to the page it came from.
    const bool was_bonus = bonus >= 0;
    bonus = -1;
    // The slider's slow motion belongs to the gun view and would otherwise go on in the menu.
    w.set_time_scale(1);
    if (GameObject* mp = w.find("MasterParent"); mp && mp->child_count() > 0) w.destroy(mp->child_at(0));
    destroy_clones();
    if (Init1) Init1->set_active(true);
    if (InitMenu) InitMenu->set_active(true);
    if (InitMain) InitMain->set_active(false);
    if (InitMenuMain) InitMenuMain->set_active(false);
    if (was_bonus) back_to_carousel(w);
}

// The menu sits a floor above the gun view: its controller and carousel are reached by name.
const GunRow* main_init::gun_up(World& w) {
    GameObject* init = w.find_with("main_init");
    auto* mi = init ? init->get<main_init>() : nullptr;
    return mi && mi->go_GUN ? gun_row(mi->go_GUN->name()) : nullptr;
}

void main_init::back_to_carousel(World& w) {
    if (GameObject* menu = w.find_with("start_init", true)) menu->send("ShowCarousel");
    if (GameObject* carousel = w.find_with("Panel_Main_Menu2", true)) carousel->send("sakri_Menu1");
}

void main_init::update() {
    if (texts_for_ != TextManager::loads() && !gun_name_.empty() && panel_gun_meny) {
        texts_for_ = TextManager::loads();
        if (GameObject* label = panel_gun_meny->child("txt_gun_name"))
            if (auto* t = label->get<Text>()) t->set_text(TextManager::GetText(gun_name_));
    }
    // Each press closes one layer: the media panel first, then the settings panel, and only with
    // both closed the gun view itself.
    if (!world().input().key_pressed("back")) return;
    if (PanelMediaMenu && PanelMediaMenu->active_self()) {
        PanelMediaMenu->set_active(false);
        return;
    }
    if (PanelSettings && PanelSettings->active_self()) {
        PanelSettings->set_active(false);
        if (MasterParentDrag) MasterParentDrag->set_active(true);
        return;
    }
    btn_menu_back();
    // The key leads to the carousel after a catalogue gun too, whereas btn_menu_back alone goes
    // there only after a bonus gun.
    back_to_carousel(world());
}

void main_init::SarzerReklama() { Ads::ShowInterstitial_NoAdmob(world()); }

void main_init::provereZaFlash() {
    if (GameObject* menu = world().find_with("start_init", true)) menu->send("ShowFlashSwitch");
    if (PanelSettings) {
        PanelSettings->set_active(true);
        PanelSettings->set_active(false);
    }
}

}  // namespace fireline
