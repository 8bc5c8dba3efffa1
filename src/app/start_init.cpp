#include "app/start_init.h"

#include "app/save_load_GlobalSettings.h"
#include "host/HostActivity.h"
#include "menu/Panel_Main_Menu2.h"
#include "platform/store/settings_store.h"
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
    d.method("provereZaFlash", &start_init::provereZaFlash);
    d.method("AskForCameraPremission", &start_init::AskForCameraPremission);
}
FIRELINE_COMPONENT(start_init)

void start_init::awake() {
    Instance = this;
    invoke([this] { provereZaFlash(); }, 1.0);
}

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
        hasCameraPremission = false;
    }
}

}  // namespace fireline
