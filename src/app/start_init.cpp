#include "app/start_init.h"

#include "app/save_load_GlobalSettings.h"
#include "menu/Panel_Main_Menu2.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

Ref<start_init> start_init::Instance;
bool start_init::hasCameraPremission = false;

void start_init::describe(Describe<start_init>& d) {
    d.field("PanelMenu2", &start_init::PanelMenu2);
    d.field("PanelSettings", &start_init::PanelSettings);
    d.field("check1", &start_init::check1);
    d.field("check2", &start_init::check2);
    d.field("FlashTurnedOn", &start_init::FlashTurnedOn);
    d.static_field("Instance", &start_init::Instance, Ref<start_init>());
    d.static_field("hasCameraPremission", &start_init::hasCameraPremission, false);
    d.method("init_obj_after_settings", &start_init::init_obj_after_settings);
}
FIRELINE_COMPONENT(start_init)

void start_init::awake() { Instance = this; }

void start_init::start() {
    world().set_time_scale(1);
    save_load_GlobalSettings::cold_Init(world());
    if (Panel_Main_Menu2::Instance) Panel_Main_Menu2::Instance->refresh_labels();
}

void start_init::init_obj_after_settings() {}

void start_init::show_checks(bool on) {
    if (check1) check1->set_active(on);
    if (check2) check2->set_active(on);
}

}  // namespace fireline
