#include "menu/Panel_Main_Menu2.h"

#include "app/save_load_GlobalSettings.h"
#include "app/weapon_catalogue.h"
#include "platform/store/settings_store.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

Ref<Panel_Main_Menu2> Panel_Main_Menu2::Instance;

void Panel_Main_Menu2::describe(Describe<Panel_Main_Menu2>& d) {
    d.field("Init1", &Panel_Main_Menu2::Init1);
    d.field("InitMenu", &Panel_Main_Menu2::InitMenu);
    d.field("InitMain", &Panel_Main_Menu2::InitMain);
    d.field("InitMenuMain", &Panel_Main_Menu2::InitMenuMain);
    d.field("Menu1", &Panel_Main_Menu2::Menu1);
    d.field("labels", &Panel_Main_Menu2::labels);
    d.static_field("Instance", &Panel_Main_Menu2::Instance, Ref<Panel_Main_Menu2>());
    d.method("choose", &Panel_Main_Menu2::choose);
    d.method("sakri_Menu1", &Panel_Main_Menu2::sakri_Menu1);
}
FIRELINE_COMPONENT(Panel_Main_Menu2)

void Panel_Main_Menu2::awake() { Instance = this; }

void Panel_Main_Menu2::refresh_labels() {
    const auto& order = save_load_GlobalSettings::vr_Oruzja;
    for (std::size_t p = 0; p < labels.size(); ++p) {
        if (!labels[p]) continue;
        const int n = p < order.size() ? order[p] : static_cast<int>(p);
        if (n >= 0 && n < kWeaponCount) labels[p]->set_text(weapon_table()[static_cast<std::size_t>(n)][0]);
    }
}

void Panel_Main_Menu2::choose(int position) {
    if (position < 0 || position > 12) {
        world().log().warning("no menu position " + std::to_string(position));
        return;
    }
    world().store().set_int("menu_pozicija", position);
    if (Init1) Init1->set_active(false);
    if (InitMenu) InitMenu->set_active(false);
    if (InitMain) InitMain->set_active(true);
    if (InitMenuMain) InitMenuMain->set_active(true);
}

void Panel_Main_Menu2::sakri_Menu1() {
    if (Menu1) Menu1->set_active(false);
}

}  // namespace fireline
