#pragma once
// A game controller in the menus: the d-pad moves a focus ring between the controls on screen, A presses the
// focused one, the shoulders turn the gun line-up, start opens the settings (B is the back key). In the gun view
// the controller works the tool buttons (scene/tool_button_rule.h); there start opens the settings and the back
// button zooms.
//
// A control can take the focus when it is a button, toggle or slider that is shown and not covered: the pointer
// would hit it at its centre. The ring shows while the controller is in use and goes as soon as the mouse moves.

#include <string>

#include "platform/registry.h"

namespace fireline {

class PadFocus : public platform::Component {
public:
    platform::Ref<platform::GameObject> ring;     // a full-screen rect whose children are the ring's four sides
    platform::Ref<platform::GameObject> focused;  // the control the ring is on

    static void describe(platform::Describe<PadFocus>& d);
    void update() override;
    void late_update() override;

private:
    void menus();
    void gun_view();
    void move(platform::Vec2 direction);
    bool takes_focus(platform::GameObject& o);
    bool press_named(const char* path);
    void place_ring();

    bool shown_ = false;
    platform::Vec2 pointer_{0, 0};
};

}  // namespace fireline

namespace fireline {

// Fills the Info panel's controls table from the part actions' bindings in force and the comfort options, so
// what the player reads is what the keys and the controller do: one line per action, then the tool buttons,
// back, settings, zoom and the menus; and picks the panel's words for the options (fire by toggle, the column's
// side).
class ControlsInfo : public platform::Component {
public:
    platform::Ref<platform::GameObject> names, keys, pad;  // the table's three columns (texts)
    platform::Ref<platform::GameObject> body;              // the panel's words (a tx_LOC label)

    static void describe(platform::Describe<ControlsInfo>& d);
    void on_enable() override;
    // A language chosen while the panel is up rewrites the table.
    void update() override;
    static std::string body_key(bool fire_toggle, bool column_left);

private:
    void write();
    unsigned written_for_ = 0;  // TextManager::loads() when the table was written
};

}  // namespace fireline
