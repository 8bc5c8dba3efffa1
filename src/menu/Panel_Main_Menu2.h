#pragma once
// The weapon menu. For now: the choose step into the gun view and the hide step the gun view's back key uses.

#include "platform/registry.h"
#include "platform/ui/graphic.h"

namespace fireline {

class Panel_Main_Menu2 : public platform::Component {
public:
    static platform::Ref<Panel_Main_Menu2> Instance;

    platform::Ref<platform::GameObject> Init1, InitMenu, InitMain, InitMenuMain;
    platform::Ref<platform::GameObject> Menu1;
    // One label per menu position: the name of the weapon shown there.
    std::vector<platform::Ref<platform::Text>> labels;

    static void describe(platform::Describe<Panel_Main_Menu2>& d);
    void awake() override;
    void on_enable() override { refresh_labels(); }
    void refresh_labels();
    // Opens the gun view on a menu position.
    void choose(int position);
    void sakri_Menu1();
};

}  // namespace fireline
