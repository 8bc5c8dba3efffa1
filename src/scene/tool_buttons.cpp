/*
 * Runs a column of tool buttons, the panel that holds them, and a few small effect helpers. A
 * button reacts to the pointer through its pointer handlers and to keys and extra fingers through
 * keys(); both paths end in messages sent to the object in `button`. The panel finds its buttons
 * by child name, btn_gun_meny_1 to btn_gun_meny_9, dims them when its countdown runs out and moves
 * one shared tip beside the hovered one. The other components remove their object after a delay,
 * size a particle system and play a sound.
 */
#include "scene/tool_buttons.h"

#include <cstdlib>

#include "controls/tool_button_rule.h"
#include "i18n/TextManager.h"
#include "platform/audio/audio_source.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/world.h"
#include "scene/main_init.h"
#include "scene/part_action_keys.h"

namespace fireline {

using namespace platform;

void _toolScript_ButtonsReflection::describe(Describe<_toolScript_ButtonsReflection>& d) {
    d.field("button", &_toolScript_ButtonsReflection::button);
    d.field("isInside", &_toolScript_ButtonsReflection::isInside);
    d.field("lastScale", &_toolScript_ButtonsReflection::lastScale);
    d.field("label", &_toolScript_ButtonsReflection::label);
    d.method("OnPointerEnter", &_toolScript_ButtonsReflection::OnPointerEnter);
    d.method("OnPointerExit", &_toolScript_ButtonsReflection::OnPointerExit);
    d.method("OnPointerDown", &_toolScript_ButtonsReflection::OnPointerDown);
    d.method("OnPointerUp", &_toolScript_ButtonsReflection::OnPointerUp);
}
FIRELINE_COMPONENT(_toolScript_ButtonsReflection)

void _toolScript_ButtonsReflection::OnPointerDown() {
    main_init::slowdown(world(), lastScale);
    if (!button) return;
    // The fire button never sends a press: the trigger just feels a finger resting on it.
    if (is_fire_button()) hold_trigger();
    else button->send("OnMouseDown", {}, false);
}

void _toolScript_ButtonsReflection::update() {
    // Keys go first because they must work with the pointer elsewhere; the rest of this method
    // needs the pointer held inside the button.
    keys();
    if (!isInside || !world().input().pointer_held()) return;
    main_init::slowdown(world(), lastScale);
    if (button && is_fire_button()) hold_trigger();
}

// The trigger counts this button's finger as its own for this frame: the one hold it takes from elsewhere.
void _toolScript_ButtonsReflection::hold_trigger() {
    fire_button_touched(world());
    button->send("OnMouseOver");
}

void _toolScript_ButtonsReflection::keys() {
    const std::string& name = object().name();
    if (name != number_of_) {  // asked every frame: the name is read again only when it changes
        number_of_ = name;
        // "btn_gun_meny_7" gives 7. With no underscore find_last_of returns npos, and npos + 1
        // wraps to 0, so the whole name is parsed; text that is no number gives 0, which no
        // control holds.
        number_ = std::atoi(name.substr(name.find_last_of('_') + 1).c_str());
    }
    ToolButtonInput in = tool_button_input(world(), number_);
    // Only fingers beyond the first hold a button by themselves; without any touch there are none.
    if (auto* rt = world().input().touches().empty() ? nullptr : object().get<RectTransform>()) {
        const ToolButtonInput f = extra_fingers_on(world().input(), *rt);
        in.pressed |= f.pressed, in.held |= f.held, in.released |= f.released;
    }
    if (!in.pressed && !in.held && !in.released) return;
    // A press on the fire button already holds the trigger inside OnPointerDown, so the hold
    // branch is for later frames. Other buttons ignore a continued hold.
    if (in.pressed) OnPointerDown();
    else if (in.held && is_fire_button() && button) {
        main_init::slowdown(world(), lastScale);
        hold_trigger();
    }
    // Tested apart from the press and after it, so a tap that begins and ends within one frame
    // still sends down before up.
    if (in.released) OnPointerUp();
}

void _toolScript_ButtonsReflection::OnPointerUp() {
    main_init::slowdown(world(), lastScale);
    // Unlike the press, the release goes out for the fire button too.
    if (button) button->send("OnMouseUp", {}, false);
}

void main_panel_gun_menu::describe(Describe<main_panel_gun_menu>& d) {
    d.field("cekaj_smanji_alpha", &main_panel_gun_menu::cekaj_smanji_alpha);
    d.method("SET_cekaj_smanji_alpha", &main_panel_gun_menu::SET_cekaj_smanji_alpha);
}
FIRELINE_COMPONENT(main_panel_gun_menu)

// Hiding the panel ends its sequences, so each showing starts the countdown again, with the column in full view.
void main_panel_gun_menu::on_enable() {
    cekaj_smanji_alpha = 5;
    set_alpha(1);
    start_sequence(fade());
}

void main_panel_gun_menu::update() {
    work_part_actions(world());
    hover_tip();
}

// A mouse resting on a button names it and its key. A finger cannot hover, so a touch screen never shows it.
void main_panel_gun_menu::hover_tip() {
    GameObject* tip = object().child("tool_tip");
    if (!tip) return;
    const Input& in = world().input();
    // A press hides the tip, and it stays hidden after the release until the pointer moves again
    // with nothing held.
    if (in.pointer_held()) hovering_ = false;
    else if (in.pointer_delta() != Vec2(0, 0)) hovering_ = true;
    GameObject* over = nullptr;
    int key = 0;
    for (int k = 1; k <= 9 && hovering_ && !over; ++k) {
        GameObject* b = object().child("btn_gun_meny_" + std::to_string(k));
        auto* fwd = b ? b->get<_toolScript_ButtonsReflection>() : nullptr;
        if (fwd && b->active_in_hierarchy() && fwd->isInside && !fwd->label.empty()) over = b, key = k;
    }
    if (!over) {
        if (tip->active_self()) tip->set_active(false);
        return;
    }
    auto* fwd = over->get<_toolScript_ButtonsReflection>();
    if (GameObject* t = tip->child("text"))
        if (auto* txt = t->get<Text>()) {
            // The tip reads "label · keys", or the label alone when no key is found for the
            // button.
            const std::string keys = keys_for_tool_button(world(), fwd->button.get(), key);
            const std::string label = TextManager::GetText(fwd->label);
            txt->set_text(keys.empty() ? label : TextManager::Fill("{0}  \u00b7  {1}", {label, keys}));
        }
    auto* rt = tip->get<RectTransform>();
    auto* brt = over->get<RectTransform>();
    // Beside the button, on the side away from the screen edge the column sits on.
    const float away = brt && brt->anchorMin.x < 0.5f ? 1.0f : -1.0f;
    // Half of each width plus a gap of 8: a button 100 wide at x 60 with a tip 200 wide puts the
    // tip at 60 + 50 + 100 + 8 = 218 on a left-hand column. This takes both rects to share anchors
    // and have centred pivots.
    if (rt && brt)
        rt->anchoredPosition = {brt->anchoredPosition.x + away * (brt->sizeDelta.x / 2 + rt->sizeDelta.x / 2 + 8),
                                brt->anchoredPosition.y};
    if (!tip->active_self()) tip->set_active(true);
}

void main_panel_gun_menu::set_alpha(float a) {
    for (int i = 1; i <= 9; ++i)
        if (GameObject* b = object().child("btn_gun_meny_" + std::to_string(i)))
            if (auto* img = b->get<Image>()) img->color.a = a;
}

Sequence main_panel_gun_menu::fade() {
    for (;;) {
        // Tested before the decrement: from 5 the passes see 5, 4, 3, 2, 1, so the column dims on
        // the fifth pass, about four seconds after the first. At 0 the loop idles on, ready for a
        // new count.
        if (cekaj_smanji_alpha == 1) set_alpha(0.2f);
        if (cekaj_smanji_alpha > 0) --cekaj_smanji_alpha;
        co_await wait_seconds(1);
    }
}

void main_panel_gun_menu::SET_cekaj_smanji_alpha(const std::string&) {
    // The running fade() picks the new count up at its next pass, so no second sequence is
    // started; two would count down twice as fast.
    cekaj_smanji_alpha = 5;
    set_alpha(1);
}

void Unisti::describe(Describe<Unisti>&) {}
FIRELINE_COMPONENT(Unisti)

void Unisti::start() { start_sequence(later()); }

Sequence Unisti::later() {
    co_await wait_seconds(0.65);
    // Takes the whole object away, not just this component.
    world().destroy(&object());
}

void particleSize::describe(Describe<particleSize>& d) { d.field("parSize", &particleSize::parSize); }
FIRELINE_COMPONENT(particleSize)

void particleSize::start() {
    auto* ps = object().get<ParticleSystem>();
    if (!ps) return;
    // Keeps the height as it was before any shrinking below.
    parSize = ps->startSize.y;
    const float aspect = static_cast<float>(world().screen_width()) / static_cast<float>(world().screen_height());
    // Narrow screens get two thirds of the size: 4:3 (1.33) shrinks, 16:9 (1.78) does not.
    if (aspect < 1.55f) ps->set_start_size(ps->startSize.x * 0.67f, parSize * 0.67f);
}

void testEff::describe(Describe<testEff>& d) { d.method("Pucanj", &testEff::Pucanj); }
FIRELINE_COMPONENT(testEff)

void testEff::start() { sound_ = world().find("SoundObj"); }

void testEff::Pucanj() {
    if (sound_)
        if (auto* src = sound_->get<AudioSource>()) src->play();
}

}  // namespace fireline
