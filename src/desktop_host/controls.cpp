#include "desktop_host/controls.h"

#include "desktop_host/local_profile.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/world.h"
#include "controls/tool_button_rule.h"

namespace fireline {

using namespace platform;

namespace {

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
    store_ = std::make_shared<LocalControls>(world().config_folder(), world().log());
    tool_button_state(world()).fire_toggle = store_->fire_toggle;
}

void DesktopControls::start() {
    if (fireToggle) fireToggle->set_is_on_without_notify(store_->fire_toggle);
    if (columnLeft) columnLeft->set_is_on_without_notify(store_->column_left);
    if (GameObject* c = column.get()) {
        if (auto* rt = c->get<RectTransform>())
            column_at_ = {rt, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, {}};
        if (const float s = c->transform().local_scale.x; s > 0) scale_ = s;
        for (std::size_t i = 0; i < c->child_count(); ++i) {
            GameObject* child = c->child_at(i);
            if (child->name() != "txt_gun_name") remember(*child);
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
    // The column is drawn scaled about its corner: on the left it grows from the left corner instead, and
    // everything on it (buttons, their marks and hover tip) mirrors, anchors, pivots, sides and text alike.
    if (RectTransform* rt = column_at_.rect.get())
        rt->set_pivot(left ? Vec2{1 - column_at_.pivot.x, column_at_.pivot.y} : column_at_.pivot);
    for (Placed& p : mirrored_) {
        RectTransform* rt = p.rect.get();
        if (!rt) continue;
        if (left) rt->set_anchors({1 - p.anchor_max.x, p.anchor_min.y}, {1 - p.anchor_min.x, p.anchor_max.y});
        else rt->set_anchors(p.anchor_min, p.anchor_max);
        rt->set_pivot(left ? Vec2{1 - p.pivot.x, p.pivot.y} : p.pivot);
        // The gun view sets the buttons' heights itself; only the side is ours.
        rt->set_anchored_position({left ? -p.position.x : p.position.x, rt->anchoredPosition.y});
        if (auto* t = rt->object().get<Text>()) t->alignment = left ? mirrored(p.align) : p.align;
    }
    // The gun's name stays at the top right: the same screen place once the column grows from the other corner.
    if (RectTransform* rt = name_at_.rect.get()) {
        const float shift = left ? 1 / scale_ - 1 : 0;
        rt->set_anchors({name_at_.anchor_min.x + shift, name_at_.anchor_min.y},
                        {name_at_.anchor_max.x + shift, name_at_.anchor_max.y});
    }
}

}  // namespace fireline
