#pragma once
// The menu controller. For now it holds what the gun view and the flashlight checks read; the menu's own
// steps arrive with the menu.

#include "platform/registry.h"

namespace fireline {

class start_init : public platform::Component {
public:
    static platform::Ref<start_init> Instance;
    static bool hasCameraPremission;

    platform::Ref<platform::GameObject> PanelMenu2;
    platform::Ref<platform::GameObject> PanelSettings;
    platform::Ref<platform::GameObject> check1, check2;
    int FlashTurnedOn = 0;

    static void describe(platform::Describe<start_init>& d);
    void awake() override;
    void start() override;
    void init_obj_after_settings();
    void show_checks(bool on);

    // Flashlight switch: the permission check a second after creation, and the switch's press handler.
    void provereZaFlash();
    void AskForCameraPremission();
};

}  // namespace fireline
