/*
 * Applies the desktop's two comfort options, fire by toggle and the button column on the left, and
 * saves each change. awake loads the stored choices and passes the fire toggle to the world's tool
 * button state; start shows both and records the layout as it finds it. apply works out the sides
 * from those records and not from the current places, so switching back and forth does not add up.
 */
#include "desktop/controls.h"

#include "desktop/local_profile.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/world.h"
#include "scene/tool_button_rule.h"

namespace fireline {

using namespace platform;

namespace {

// On the left the column starts below the back and settings buttons of the top left corner.
constexpr float kDrop = 110;

TextAnchor mirrored(TextAnchor a) {
    switch (a) {
    case TextAnchor::upperLeft: return TextAnchor::upperRight;
    case TextAnchor::upperRight: return TextAnchor::upperLeft;
    case TextAnchor::middleLeft: return TextAnchor::middleRight;
    case TextAnchor::middleRight: return TextAnchor::middleLeft;
    case TextAnchor::lowerLeft: return TextAnchor::lowerRight;
    case TextAnchor::lowerRight: return TextAnchor::lowerLeft;
    default: return a;
    }
}

}  // namespace

void DesktopControls::describe(Describe<DesktopControls>& d) {
    d.field("fireToggle", &DesktopControls::fireToggle);
    d.field("columnLeft", &DesktopControls::columnLeft);
    d.field("column", &DesktopControls::column);
    d.method("SetFireToggle", &DesktopControls::SetFireToggle);
    d.method("SetColumnLeft", &DesktopControls::SetColumnLeft);
}
FIRELINE_COMPONENT(DesktopControls)

void DesktopControls::awake() {
    store_ = std::make_shared<LocalControls>(world().data(), world().log());
    tool_button_state(world()).fire_toggle = store_->fire_toggle;
}

void DesktopControls::start() {
    // Set without notifying, so that showing the stored choice does not count as the player
    // changing it.
    if (fireToggle) fireToggle->set_is_on_without_notify(store_->fire_toggle);
    if (columnLeft) columnLeft->set_is_on_without_notify(store_->column_left);
    // Recorded before the first apply moves anything: taken later, the places would already hold a
    // shift.
    if (GameObject* c = column.get()) {
        if (auto* rt = c->get<RectTransform>()) column_at_ = {rt, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, {}};
        for (std::size_t i = 0; i < c->child_count(); ++i) {
            GameObject* child = c->child_at(i);
            // rfind at position 0 tests for the prefix. Buttons are mirrored with their whole
            // subtree; a child without the prefix is taken as the name, and of several the last
            // one is kept.
            if (child->name().rfind("btn_gun_meny_", 0) == 0) remember(*child);
            else if (auto* rt = child->get<RectTransform>())
                name_at_ = {rt, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, {}};
        }
    }
    apply();
}

void DesktopControls::remember(GameObject& o) {
    if (auto* rt = o.get<RectTransform>()) {
        const auto* t = o.get<Text>();
        mirrored_.push_back({rt, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition,
                             t ? t->alignment : TextAnchor::middleCenter});
    }
    for (std::size_t i = 0; i < o.child_count(); ++i) remember(*o.child_at(i));
}

void DesktopControls::SetFireToggle(bool on) {
    store_->fire_toggle = on;
    tool_button_state(world()).fire_toggle = on;
    store_->save();
}

void DesktopControls::SetColumnLeft(bool on) {
    store_->column_left = on;
    store_->save();
    apply();
}

void DesktopControls::apply() {
    const bool left = store_->column_left;
    // Flips a point across its parent's vertical middle: x 1 becomes 0, and 0.5 stays.
    auto flip = [&](Vec2 v) { return left ? Vec2{1 - v.x, v.y} : v; };
    for (Placed& p : mirrored_) {
        RectTransform* rt = p.rect.get();
        if (!rt) continue;
        rt->set_anchors(flip(p.anchor_min), flip(p.anchor_max));
        rt->set_pivot(flip(p.pivot));
        // The gun view sets the buttons' heights itself; only the side is ours.
        rt->set_anchored_position({left ? -p.position.x : p.position.x, rt->anchoredPosition.y});
        if (auto* t = rt->object().get<Text>()) t->alignment = left ? mirrored(p.align) : p.align;
    }
    if (RectTransform* rt = column_at_.rect.get())
        rt->set_anchored_position({column_at_.position.x, column_at_.position.y - (left ? kDrop : 0)});
    // The name is a child of the column and sinks with it, so raising it by the same 110 keeps its
    // height.
    if (RectTransform* rt = name_at_.rect.get())
        rt->set_anchored_position({name_at_.position.x, name_at_.position.y + (left ? kDrop : 0)});
}

}  // namespace fireline
