/*
 * Lets a gamepad work the menus: a ring marks the focused control, the d-pad moves the focus or a
 * slider's value, and a press is sent on as a pointer click. Each update() first puts the ring
 * away if the mouse was used, then handles either the gun view's shortcuts or the menus.
 * late_update() draws the ring from the focus and visibility they left. A second component fills
 * the Info panel's table of controls from the bindings and comfort options in force, and writes it
 * again when language texts are loaded.
 */
#include "menu/pad_focus.h"

#include <cmath>
#include <limits>

#include "controls/part_actions.h"
#include "controls/tool_button_rule.h"
#include "i18n/TextManager.h"
#include "i18n/tx_LOC.h"
#include "platform/input/key_names.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_draw.h"
#include "platform/world.h"

namespace fireline {

using namespace platform;

void PadFocus::describe(Describe<PadFocus>& d) {
    d.field("ring", &PadFocus::ring);
    d.field("focused", &PadFocus::focused);
}
FIRELINE_COMPONENT(PadFocus)

namespace {

// An object counts as being under itself, so a hit on the control's own graphic passes as well as
// one on its label.
bool is_under(const GameObject* o, const GameObject* top) {
    for (; o; o = o->parent())
        if (o == top) return true;
    return false;
}

Vec2 centre(const GameObject& o) {
    const auto* rt = o.get<RectTransform>();
    return rt ? rt->screen_center() : Vec2{0, 0};
}

}  // namespace

// The first kind found decides, in the order Button, Toggle, Slider: a disabled Button is not made
// up for by a Toggle on the same object. The control must also measure at least 1 by 1 on screen
// and be what a pointer at its centre would reach, which rules out controls behind an open panel.
bool PadFocus::takes_focus(GameObject& o) {
    if (!o.active_in_hierarchy()) return false;
    bool control = false;
    if (auto* b = o.get<Button>()) control = b->enabled() && b->interactable;
    else if (auto* t = o.get<Toggle>()) control = t->enabled() && t->interactable;
    else if (auto* s = o.get<Slider>()) control = s->enabled() && s->interactable;
    if (!control) return false;
    const auto* rt = o.get<RectTransform>();
    if (!rt || rt->screen_rect().width() < 1 || rt->screen_rect().height() < 1) return false;
    // What the pointer would hit at its centre: nothing in front of it, no panel over it.
    Graphic* hit = ui_raycast(world(), rt->screen_center());
    return hit && is_under(&hit->object(), &o);
}

// The lowest score wins, and distance to the side costs double. Going right, a control 100 ahead
// and 30 to the side scores 160 and loses to one 120 straight ahead, which scores 120. One 50
// ahead and 110 to the side is dropped, as 110 is more than twice 50.
void PadFocus::move(Vec2 dir) {
    GameObject* from = focused.get();
    // A control that can no longer take focus is no starting point; the search then runs from the
    // middle of the screen and ignores dir.
    if (from && !takes_focus(*from)) from = nullptr;
    const Vec2 here = from ? centre(*from) : Vec2{world().screen_width() * 0.5f, world().screen_height() * 0.5f};
    GameObject* best = nullptr;
    float best_score = std::numeric_limits<float>::max();
    world().each_object(
        [&](GameObject& o) {
            if (&o == from || !takes_focus(o)) return;
            const Vec2 d = centre(o) - here;
            const float along = d.x * dir.x + d.y * dir.y;
            const float across = std::abs(d.x * dir.y - d.y * dir.x);
            // Only what lies that way: ahead, and no further to the side than twice as far ahead. With nothing
            // focused yet, the control nearest the middle.
            if (from && (along < 1 || across > 2 * along)) return;
            const float score = from ? along + 2 * across : std::hypot(d.x, d.y);
            if (score < best_score) best_score = score, best = &o;
        },
        false);
    // With no candidate that way the focus stays where it is.
    if (best) focused = best;
}

// Goes through the same test as the ring, so a shortcut cannot press a button that is hidden,
// disabled or covered. The result lets menus() fall back to another way.
bool PadFocus::press_named(const char* path) {
    GameObject* o = world().find_path(path);
    if (!o || !takes_focus(*o)) return false;
    o->send("OnPointerClick", {}, false);
    return true;
}

void PadFocus::gun_view() {
    Input& in = world().input();
    shown_ = false;
    if (in.key_pressed("pad_start")) press_named("InitMenuMain/btn_settings");
    if (in.key_pressed("pad_select")) press_named("InitMenuMain/btn_zoom");
}

void PadFocus::menus() {
    Input& in = world().input();
    // A control that was hidden or covered since the last frame gives up the focus, and the next
    // press starts from the middle.
    if (focused && !takes_focus(*focused)) focused = nullptr;
    struct Step {
        const char* key;
        Vec2 dir;
    };
    const Step steps[] = {{"pad_up", {0, 1}}, {"pad_down", {0, -1}}, {"pad_left", {-1, 0}}, {"pad_right", {1, 0}}};
    bool navigating = in.key_pressed("pad_a");
    for (const Step& s : steps) navigating |= in.key_pressed(s.key);
    if (navigating && (!shown_ || !focused)) {
        // With the ring put away, the first press only brings it back where it was (or to the middle).
        shown_ = true;
        if (!focused) move({0, 0});
    } else if (navigating) {
        // Directions pressed in the same frame are all applied, in the order of the table.
        for (const Step& s : steps) {
            if (!in.key_pressed(s.key)) continue;
            // Left and right on a slider move its value, a twentieth of the range at a time.
            Slider* slider = focused ? focused->get<Slider>() : nullptr;
            // Up and down still leave the slider; only left and right are taken by it. A range of
            // 0 to 100 moves by 5, a whole-number slider by 1.
            if (slider && s.dir.x != 0) {
                const float step = slider->wholeNumbers ? 1.0f : (slider->maxValue - slider->minValue) / 20;
                slider->set_value(slider->value + s.dir.x * step);
            } else {
                move(s.dir);
            }
        }
        // Reached only when the ring was already showing, so the press that brings it back does
        // not also click.
        if (in.key_pressed("pad_a") && focused) focused->send("OnPointerClick", {}, false);
    }
    // These work with or without the ring and press the carousel's own buttons, so the steps
    // follow the same path as a click.
    if (in.key_pressed("pad_lb")) press_named("InitMenu/Panel_main-menu2/btn_prev");
    if (in.key_pressed("pad_rb")) press_named("InitMenu/Panel_main-menu2/btn_next");
    // Start closes the settings if they are open. Otherwise it presses the first menu's settings
    // button, and if that cannot be pressed it opens the panel directly.
    if (in.key_pressed("pad_start")) {
        if (world().find("PanelSettings")) press_named("PanelSettings/close");
        else if (!press_named("InitMenu/Panel_main-menu1/btn_settings"))
            if (GameObject* p = world().find_path("SettingsCanvas/PanelSettings")) p->set_active(true);
    }
}

void PadFocus::update() {
    // The mouse is looked at before the pad, so a pad press in the same frame can still show the
    // ring. The focus itself is kept, and the ring returns to the same control.
    Input& in = world().input();
    // The mouse taking over puts the ring away.
    if (in.pointer_position() != pointer_ || in.pointer_pressed()) shown_ = false;
    pointer_ = in.pointer_position();
    if (gun_view_has_pad(world())) gun_view();
    else menus();
}

void PadFocus::late_update() { place_ring(); }

void PadFocus::place_ring() {
    GameObject* root = ring.get();
    if (!root) return;
    GameObject* target = focused.get();
    // The focus is tested again because what update() did may have hidden or covered the control.
    const bool show = shown_ && target && takes_focus(*target) && !gun_view_has_pad(world());
    // The sides are switched rather than the root, which stays active.
    for (std::size_t i = 0; i < root->child_count(); ++i) root->child_at(i)->set_active(show);
    if (!show) return;
    auto* frame_rt = root->get<RectTransform>();
    if (!frame_rt) return;
    const UiFrame f = frame_rt->frame();
    const UiRect r = target->get<RectTransform>()->screen_rect();
    // The control's screen corners are turned into the ring's own coordinates. If either cannot be
    // converted, the sides stay as they were.
    const auto lo = f.local_point(r.min), hi = f.local_point(r.max);
    if (!lo || !hi) return;
    constexpr float kGap = 8, kThick = 6;
    // For a control from (0, 0) to (100, 40) the outer edge runs from (-8, -8) to (108, 48). The
    // top side is 116 by 6 and centred at y 45, so it spans 42 to 48 and leaves 2 units free above
    // the control.
    const Vec2 a = *lo - Vec2{kGap, kGap}, b = *hi + Vec2{kGap, kGap};
    const Vec2 mid = (a + b) * 0.5f, size = b - a;
    // top, bottom, left, right
    const Vec2 pos[4] = {
        {mid.x, b.y - kThick / 2}, {mid.x, a.y + kThick / 2}, {a.x + kThick / 2, mid.y}, {b.x - kThick / 2, mid.y}};
    const Vec2 dims[4] = {{size.x, kThick}, {size.x, kThick}, {kThick, size.y}, {kThick, size.y}};
    // The frame's own rect is centred on its pivot; each side sits from the middle of it.
    const Vec2 centre_of_frame = f.rect.center();
    for (std::size_t i = 0; i < 4 && i < root->child_count(); ++i)
        if (auto* side = root->child_at(i)->get<RectTransform>()) {
            // With both anchors in the middle, the position counts from the frame's centre and the
            // size is the side's full size.
            side->set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
            side->set_anchored_position(pos[i] - centre_of_frame);
            side->set_size_delta(dims[i]);
        }
}

}  // namespace fireline

namespace fireline {

void ControlsInfo::describe(Describe<ControlsInfo>& d) {
    d.field("names", &ControlsInfo::names);
    d.field("keys", &ControlsInfo::keys);
    d.field("pad", &ControlsInfo::pad);
    d.field("body", &ControlsInfo::body);
}
FIRELINE_COMPONENT(ControlsInfo)

// The Info panel's words for each pair of comfort options (the language file has all four).
std::string ControlsInfo::body_key(bool fire_toggle, bool column_left) {
    // The finished sentence is itself the lookup key, so a change of wording here has to be made
    // in the language file too.
    std::string k = fire_toggle ? "Pick a gun, load it, cock it, and tap fire to start and stop it."
                                : "Pick a gun, load it, cock it and hold the trigger.";
    k += column_left ? " Tool buttons on the left work the parts for you."
                     : " Tool buttons on the right work the parts for you.";
    return k + " Five guns are free; the rest unlock with a short video.";
}

// Each showing writes what is in force now: the comfort options and the bindings may have changed since.
void ControlsInfo::on_enable() { write(); }

void ControlsInfo::update() {
    if (written_for_ != TextManager::loads()) write();
}

void ControlsInfo::write() {
    written_for_ = TextManager::loads();
    auto tr = [](const std::string& key) { return TextManager::GetText(key); };
    World& w = world();
    const ToolButtonState& st = tool_button_state(w);
    if (GameObject* b = body.get())
        if (auto* loc = b->get<tx_LOC>()) {
            loc->STRING = body_key(st.fire_toggle, st.column_left);
            loc->show();
        }
    std::string n, k, p;
    // Adds one line to each of the three columns, even for an empty text; otherwise the rows would
    // no longer stand level with each other.
    auto row = [&](const std::string& name, const std::string& key, const std::string& pad_text) {
        n += name + "\n";
        k += key + "\n";
        p += pad_text + "\n";
    };
    for (const PartAction& a : part_actions()) {
        const Binding& bound = binding(w, a.id);
        const std::string key = tr(w.key_label(bound.key)), button = tr(default_key_label(bound.pad));
        // Fire has its own wording, because it depends on the toggle option and names fixed extra
        // inputs beside the bound ones.
        if (std::string(a.id) == "fire") {
            if (st.fire_toggle)
                row(tr("Fire (tap)"), TextManager::Fill("tap {0} or 1; hold the mouse", {key}),
                    TextManager::Fill("tap {0} or A", {button}));
            else
                row(tr("Fire"), TextManager::Fill("hold {0} or 1, or the mouse", {key}),
                    TextManager::Fill("hold {0} or A", {button}));
            continue;
        }
        row(tr(a.label), key, button);
    }
    // The column's side is in the words above: a longer line would wrap on a small screen.
    row(tr("Tool buttons"), tr("1 to 9, or the mouse"), "");
    // These rows are fixed text, not read from the bindings. The pad entries for settings, zoom,
    // menus and line-up describe buttons written into gun_view() and menus(), so a change there
    // needs one here.
    row(tr("Back"), tr("Esc or Backspace"), tr("B"));
    row(tr("Settings"), tr("settings button"), tr("Start"));
    row(tr("Zoom"), tr("zoom button"), tr("Back"));
    row(tr("Menus"), tr("mouse"), tr("d-pad moves the ring, A presses"));
    row(tr("Gun line-up"), tr("arrows"), tr("LB and RB"));
    for (auto [obj, text] : {std::pair{names.get(), &n}, std::pair{keys.get(), &k}, std::pair{pad.get(), &p}})
        if (obj)
            if (auto* t = obj->get<Text>()) t->set_text(*text);
}

}  // namespace fireline
