#pragma once
// The "Controls" group of the settings panel: the comfort options of a desktop player, kept in the desktop's
// own store (LocalControls in desktop/controls.json), apart from the game's switches. Fire by toggle hands the
// tool-button rule its latch; the column on the left mirrors the tool buttons (and what goes with them) to the
// left edge, below the back and settings buttons; the gun's name stays at the top right.

#include <memory>
#include <vector>

#include "platform/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_draw.h"

namespace fireline {

class LocalControls;

class DesktopControls : public platform::Component {
public:
    platform::Ref<platform::Toggle> fireToggle, columnLeft;  // the group's switches
    platform::Ref<platform::GameObject> column;              // the tool-button column

    static void describe(platform::Describe<DesktopControls>& d);
    void awake() override;
    void start() override;
    void SetFireToggle(bool on);
    void SetColumnLeft(bool on);

private:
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
