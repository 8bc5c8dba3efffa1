/*
 * Runs the desktop control options of the settings panel and the list that rebinds keys and
 * controller buttons. On waking it loads the store and copies it into the world's tool-button
 * state and bindings; start then records the column's layout and applies the chosen side. Later
 * changes go to both the world's state and the store, which is saved at once. Rebinding is a small
 * state machine: wait_for sets waiting_ and installs the world's key grab, the grab hands a press
 * to take, and take binds it, keeps the old input, or goes on waiting after a clash.
 */
#include "desktop_host/controls.h"

#include "controls/part_actions.h"
#include "controls/tool_button_rule.h"
#include "desktop_host/local_profile.h"
#include "i18n/TextManager.h"
#include "platform/input/input.h"
#include "platform/input/key_names.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

namespace {

// Flips only the horizontal side; centred anchors fall to the default and come back unchanged.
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
    d.field("keys", &DesktopControls::keys);
    d.field("message", &DesktopControls::message);
    d.method("OpenKeys", &DesktopControls::OpenKeys);
    d.method("CloseKeys", &DesktopControls::CloseKeys);
    d.method("RebindKey", &DesktopControls::RebindKey);
    d.method("RebindPad", &DesktopControls::RebindPad);
    d.method("Defaults", &DesktopControls::Defaults);
}
FIRELINE_COMPONENT(DesktopControls)

void DesktopControls::awake() {
    // start, apply and the setters use store_ without a null check, so it has to exist before any
    // of them runs.
    store_ = std::make_shared<LocalControls>(world().config_folder(), world().log());
    tool_button_state(world()).fire_toggle = store_->fire_toggle;
    tool_button_state(world()).column_left = store_->column_left;
    control_bindings(world()) = store_->bindings;
}

// The settings panel closing closes the list with it: the next opening starts at the group.
void DesktopControls::on_disable() { CloseKeys(); }

void DesktopControls::start() {
    // Set without notifying, so that showing the stored value does not count as the player
    // changing it.
    if (fireToggle) fireToggle->set_is_on_without_notify(store_->fire_toggle);
    if (columnLeft) columnLeft->set_is_on_without_notify(store_->column_left);
    if (GameObject* c = column.get()) {
        if (auto* rt = c->get<RectTransform>())
            column_at_ = {rt, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, {}};
        // apply divides by scale_, so a zero or negative scale is ignored and the default of 1
        // stays.
        if (const float s = c->transform().local_scale.x; s > 0) scale_ = s;
        for (std::size_t i = 0; i < c->child_count(); ++i) {
            GameObject* child = c->child_at(i);
            // The gun's name is kept out of mirrored_ because it must not change sides; apply
            // places it by a rule of its own.
            if (child->name() != "txt_gun_name") remember(*child);
            else if (auto* rt = child->get<RectTransform>())
                name_at_ = {rt, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, {}};
        }
    }
    // Has to follow the recording above, since apply works from the recorded placements.
    apply();
    show_keys();
}

// Records this object and then everything below it. An object without a RectTransform gets no
// entry, but its children are still visited. The middleCenter stored for an object without a Text
// is only a filler, as apply sets an alignment only where it finds a Text.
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

// The store is updated before apply, which reads the side from there.
void DesktopControls::SetColumnLeft(bool on) {
    store_->column_left = on;
    tool_button_state(world()).column_left = on;
    store_->save();
    apply();
}

// Works from the recorded placements and not from the current ones, so running it twice or
// switching back and forth does not add up. The height is the exception: it is read from the rect
// as it is now.
void DesktopControls::apply() {
    const bool left = store_->column_left;
    // The column is drawn scaled about its corner: on the left it grows from the left corner instead, and
    // everything on it (buttons, their marks and hover tip) mirrors, anchors, pivots, sides and text alike.
    if (RectTransform* rt = column_at_.rect.get())
        rt->set_pivot(left ? Vec2{1 - column_at_.pivot.x, column_at_.pivot.y} : column_at_.pivot);
    for (Placed& p : mirrored_) {
        RectTransform* rt = p.rect.get();
        if (!rt) continue;
        // Mirroring swaps the two ends: anchors from 0.1 to 0.3 become 0.7 to 0.9, so the old
        // maximum gives the new minimum.
        if (left) rt->set_anchors({1 - p.anchor_max.x, p.anchor_min.y}, {1 - p.anchor_min.x, p.anchor_max.y});
        else rt->set_anchors(p.anchor_min, p.anchor_max);
        rt->set_pivot(left ? Vec2{1 - p.pivot.x, p.pivot.y} : p.pivot);
        // The gun view sets the buttons' heights itself; only the side is ours.
        rt->set_anchored_position({left ? -p.position.x : p.position.x, rt->anchoredPosition.y});
        if (auto* t = rt->object().get<Text>()) t->alignment = left ? mirrored(p.align) : p.align;
    }
    // The gun's name stays at the top right: the same screen place once the column grows from the other corner.
    if (RectTransform* rt = name_at_.rect.get()) {
        // With a scale of 0.8 the shift is 1 / 0.8 - 1 = 0.25. An anchor at 1 moves to 1.25, and
        // 1.25 * 0.8 = 1 is the right edge of the unscaled column again. At a scale of 1 nothing
        // shifts.
        const float shift = left ? 1 / scale_ - 1 : 0;
        rt->set_anchors({name_at_.anchor_min.x + shift, name_at_.anchor_min.y},
                        {name_at_.anchor_max.x + shift, name_at_.anchor_max.y});
    }
}

}  // namespace fireline

namespace fireline {

namespace {

// A null root, a path that leads nowhere and an object without a Text all give null, so a caller
// can skip what the list does not have.
Text* text_at(GameObject* root, const std::string& path) {
    GameObject* o = root ? root->world().find_path(root->path() + "/" + path) : nullptr;
    return o ? o->get<Text>() : nullptr;
}

}  // namespace

void DesktopControls::OpenKeys() {
    if (!keys) return;
    keys->set_active(true);
    say("");
    show_keys();
}

// Waiting ends even when there is no list object: the key grab captures this component and would
// go on taking presses after the panel closed.
void DesktopControls::CloseKeys() {
    stop_waiting();
    if (keys) keys->set_active(false);
}

void DesktopControls::RebindKey(const std::string& action) { wait_for(action, false); }
void DesktopControls::RebindPad(const std::string& action) { wait_for(action, true); }

// Called during another wait, it replaces that wait, so the latest choice counts. An unknown
// action is only logged and leaves a wait in progress as it was.
void DesktopControls::wait_for(const std::string& action, bool pad) {
    const PartAction* a = part_action(action);
    if (!a) {
        world().log().warning("controls: no action \"" + action + "\" to bind");
        return;
    }
    waiting_ = action;
    waiting_pad_ = pad;
    const Binding& now = binding(world(), action);
    const std::string label = TextManager::GetText(a->label);
    say(pad ? TextManager::Fill("Press a controller button for {0} (B keeps {1})",
                                {label, TextManager::GetText(default_key_label(now.pad))})
            : TextManager::Fill("Press a key for {0} (Esc keeps {1})",
                                {label, TextManager::GetText(world().key_label(now.key))}));
    show_keys();
    // The next press of a key or button is the list's, before anything else sees it.
    world().key_grab = [this](Input& in) {
        std::vector<std::string> names = waiting_pad_ ? pad_button_names() : keyboard_key_names();
        // Added for both devices, so that cancelling reaches take as well.
        names.push_back("back");
        for (const std::string& n : names)
            if (in.take_press(n)) {
                take(n);
                return;
            }
    };
}

// The early return leaves the world's key grab alone when this list is not waiting.
void DesktopControls::stop_waiting() {
    if (waiting_.empty()) return;
    waiting_.clear();
    world().key_grab = nullptr;
    show_keys();
}

void DesktopControls::take(const std::string& input) {
    if (waiting_.empty()) return;
    const std::string action = waiting_;
    const PartAction* a = part_action(action);
    ControlBindings& b = control_bindings(world());
    // A reference into the world's live bindings: assigning through it below takes effect without
    // a further copy.
    Binding& mine = b.by_action[action];
    // Key names a language has its own word for ("Space") are shown in it; the rest as the layout prints them.
    auto key_word = [&](const std::string& name) {
        return TextManager::GetText(waiting_pad_ ? default_key_label(name) : world().key_label(name));
    };
    const std::string shown = key_word(input);
    const std::string label = TextManager::GetText(a->label);
    if (input == "back") {
        stop_waiting();
        // stop_waiting clears waiting_ but not waiting_pad_, so key_word still names the input of
        // the right device.
        say(TextManager::Fill("{0} keeps {1}", {label, key_word(waiting_pad_ ? mine.pad : mine.key)}));
        return;
    }
    const std::string& current = waiting_pad_ ? mine.pad : mine.key;
    // Tested before the clash check, so pressing the input the action already has keeps it and is
    // not reported as taken.
    if (input == current) {
        stop_waiting();
        say(TextManager::Fill("{0} keeps {1}", {label, shown}));
        return;
    }
    // A clash is refused, not swapped: the other action would lose its input without the player seeing it.
    if (const std::string holder = holder_of(b, input); !holder.empty()) {
        say(waiting_pad_ ? TextManager::Fill("{0} is taken by {1}; press another, or B to keep {2}",
                                             {shown, TextManager::GetText(holder), key_word(mine.pad)})
                         : TextManager::Fill("{0} is taken by {1}; press another, or Esc to keep {2}",
                                             {shown, TextManager::GetText(holder), key_word(mine.key)}));
        // waiting_ and the key grab stay set, so the next press is tried for the same action.
        return;
    }
    (waiting_pad_ ? mine.pad : mine.key) = input;
    store_->bindings = b;
    store_->save();
    // Comes after the new input is stored, because it redraws the rows from the bindings.
    stop_waiting();
    say(TextManager::Fill("{0} is now on {1}", {label, shown}));
}

void DesktopControls::Defaults() {
    stop_waiting();
    control_bindings(world()) = default_bindings();
    store_->bindings = default_bindings();
    store_->save();
    say(TextManager::GetText("Every action is back on its own key and button"));
    // Needed although stop_waiting can redraw too: that happened before the defaults were in
    // place, and only if a wait was on.
    show_keys();
}

void DesktopControls::say(const std::string& text) {
    if (Text* t = message.get()) t->set_text(text);
}

// Redraws each action's row from the world's bindings. While a wait is on, "..." replaces only the
// cell being rebound, key or pad; the other cell keeps its label.
void DesktopControls::show_keys() {
    if (!keys) return;
    for (const PartAction& a : part_actions()) {
        const std::string row = std::string("row_") + a.id;
        const Binding& now = binding(world(), a.id);
        const bool here = waiting_ == a.id;
        if (Text* t = text_at(keys.get(), row + "/name")) t->set_text(TextManager::GetText(a.label));
        if (Text* t = text_at(keys.get(), row + "/key/text"))
            t->set_text(here && !waiting_pad_ ? "..." : TextManager::GetText(world().key_label(now.key)));
        if (Text* t = text_at(keys.get(), row + "/pad/text"))
            t->set_text(here && waiting_pad_ ? "..." : TextManager::GetText(default_key_label(now.pad)));
    }
}

}  // namespace fireline
