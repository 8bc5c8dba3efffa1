#pragma once
// The settings' ONLINE page: the switch that lets runs go to the board server (a settings entry, kBoardSwitch), the
// server this launch names, and the button that withdraws the player's name from it.

#include "platform/registry.h"
#include "platform/ui/graphic.h"

namespace fireline {

class DesktopBoardSettings : public platform::Component {
public:
    platform::Ref<platform::Text> server;  // which server, or that there is none
    platform::Ref<platform::Text> status;  // what the last withdrawal did

    static void describe(platform::Describe<DesktopBoardSettings>& d);
    void on_enable() override;
    void Withdraw();
};

}  // namespace fireline
