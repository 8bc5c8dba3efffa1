#pragma once
// The gun view's controller: makes the chosen weapon, fits it to the screen, builds the tool-button column,
// applies the gun-view settings and leads back to the menu.

#include <vector>

#include "guns/gun_table.h"
#include "guns/weapon_catalogue.h"
#include "platform/audio/audio_source.h"
#include "platform/registry.h"
#include "weapons/shared/weapon_state.h"

namespace fireline {

class main_init : public platform::Component, public state::main_init {
public:
    std::vector<platform::TemplateRef> oruzja;
    std::vector<platform::TemplateRef> bonus_oruzja;  // the bonus guns' templates, in bonus-table order
    platform::Ref<platform::GameObject> M_Parent;
    std::vector<platform::AudioClipRef> Sound_Effects;
    std::vector<platform::Ref<platform::AudioSource>> source_Sound_Effects;
    std::vector<platform::Ref<platform::GameObject>> Particle_Media_Effect;
    platform::Ref<platform::GameObject> Init1, InitMenu, InitMain, InitMenuMain;
    platform::Ref<platform::GameObject> PanelMediaMenu, PanelSettings, MasterParentDrag;
    platform::Ref<platform::GameObject> panel_gun_meny;
    platform::Ref<platform::GameObject> go_GUN;
    float lastScale = 0;

    static StringTable oruzja_podaci;
    static StringTable oruzja_opis;
    static std::vector<bool> checkKontrole_b;
    // Set while the device camera's live picture fills the background plane; the studio wall then steps aside.
    // The bonus gun chosen on the more-weapons page, -1 for none (the catalogue gun of "menu_pozicija").
    // Never stored; cleared when the gun view closes.
    static int bonus;
    // Where the framing rule put "MasterParent" for the gun on show; the widest zoom returns it there.
    static platform::Vec3 framed_home;

    static void describe(platform::Describe<main_init>& d);
    void on_enable() override;
    void update() override;

    platform::Sequence Init();
    // The gun made again, as the gun view opens it: empty, uncocked, on safe (a drill's start).
    void reopen();
    void init_obj_after_settings();
    void btn_menu_back();
    void SarzerReklama();
    void provereZaFlash();

    // Weapon factors for a screen aspect (width / height); false where the weapon keeps its own scale.
    static bool weapon_factors(float r, float& fx, float& fy);
    // Every audio source on an active object plays at max(0.5, speed) after a speed change.
    static void slowdown(platform::World& w, float& last_scale);

    // After leaving the gun view: the carousel again (on the page it was left on).
    static void back_to_carousel(platform::World& w);
    // The gun the gun view shows, as the gun table has it; null without a gun view or a gun up.
    static const GunRow* gun_up(platform::World& w);

private:
    std::string gun_name_;        // the shown gun's name as the table has it, looked up again for a new language
    unsigned texts_for_ = 0;      // TextManager::loads() when it was written
    platform::SpriteRef studio_;  // the studio wall at the size last shown
    platform::SpriteRef studio_wall(platform::GameObject& plane);
    platform::Sequence SetButtons();
    platform::Sequence apply_mirror(bool on);
    void destroy_clones();
};

}  // namespace fireline
