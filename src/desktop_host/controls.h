#pragma once
// The "Controls" group of the settings panel: the comfort options of a desktop player, kept in the desktop's
// own store (LocalControls in desktop/controls.json), apart from the game's switches. Fire by toggle hands the
// tool-button rule its latch; the column on the left mirrors the tool buttons (and what goes with them) to the
// left edge, below the back and settings buttons; the gun's name stays at the top right.

#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_draw.h"

namespace fireline {

class LocalControls;

// Its list of the part actions ("keys", opened from the group) shows each action's key and controller button; a
// press on one waits for the new input, refuses one another action or a fixed control has, and keeps the rest
// in the same file. It is one more panel of buttons, so the controller's focus ring works it too.
class DesktopControls : public platform::Component {
public:
    platform::Ref<platform::Toggle> fireToggle, columnLeft;  // the group's switches
    platform::Ref<platform::GameObject> column;              // the tool-button column
    platform::Ref<platform::GameObject> keys;                // the list: rows "row_<action>" with "key" and "pad"
    platform::Ref<platform::Text> message;                   // what the list says about the last change

    static void describe(platform::Describe<DesktopControls>& d);
    void awake() override;
    void start() override;
    void on_disable() override;
    void SetFireToggle(bool on);
    void SetColumnLeft(bool on);
    void OpenKeys();
    void CloseKeys();
    void RebindKey(const std::string& action);
    void RebindPad(const std::string& action);
    void Defaults();

    // The player pressed `input` while the list waited for one: bound, or refused with the reason. Public for
    // the list's own tests; the list calls it from the world's key grab.
    void take(const std::string& input);
    const std::string& waiting_for() const { return waiting_; }

private:
    void wait_for(const std::string& action, bool pad);
    void stop_waiting();
    void show_keys();
    void say(const std::string& text);
    std::string waiting_;  // the action whose input the list waits for
    bool waiting_pad_ = false;

    struct Placed {
        platform::Ref<platform::RectTransform> rect;
        platform::Vec2 anchor_min, anchor_max, pivot, position;
        platform::TextAnchor align;  // of a text on it
    };
    void apply();
    void remember(platform::GameObject& o);

    std::shared_ptr<LocalControls> store_;
    std::vector<Placed> mirrored_;  // the buttons and what is on them, as the content placed them
    Placed column_at_{}, name_at_{};
    float scale_ = 1;  // the column's own scale
};

}  // namespace fireline
