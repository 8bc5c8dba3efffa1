#pragma once
// The tool-button column: each button passes its touches on to one weapon part, the column fades when left
// alone, and a few small helpers of the gun view.

#include "platform/registry.h"

namespace fireline {

class _toolScript_ButtonsReflection : public platform::Component {
public:
    platform::Ref<platform::GameObject> button;
    bool isInside = false;
    float lastScale = 0;
    std::string label;  // the part's name for the player, from the weapon

    static void describe(platform::Describe<_toolScript_ButtonsReflection>& d);
    void OnPointerEnter() { isInside = true; }
    void OnPointerExit() { isInside = false; }
    void OnPointerDown();
    void OnPointerUp();
    void update() override;

private:
    bool is_fire_button() const { return object().name() == "btn_gun_meny_1"; }
    void keys();
    void hold_trigger();
    std::string number_of_;  // the name number_ was read from
    int number_ = 0;
};

class main_panel_gun_menu : public platform::Component {
public:
    int cekaj_smanji_alpha = 5;

    static void describe(platform::Describe<main_panel_gun_menu>& d);
    void on_enable() override;
    void update() override;
    void SET_cekaj_smanji_alpha(const std::string& btn);

private:
    void hover_tip();
    bool hovering_ = false;  // the pointer moved over the column without a press: a mouse, not a finger
    platform::Sequence fade();
    void set_alpha(float a);
};

// Destroys its object 0.65 s after it starts.
class Unisti : public platform::Component {
public:
    static void describe(platform::Describe<Unisti>& d);
    void start() override;

private:
    platform::Sequence later();
};

// Narrow screens get smaller particle effects.
class particleSize : public platform::Component {
public:
    float parSize = 0;
    static void describe(platform::Describe<particleSize>& d);
    void start() override;
};

class testEff : public platform::Component {
public:
    static void describe(platform::Describe<testEff>& d);
    void start() override;
    void Pucanj();

private:
    platform::Ref<platform::GameObject> sound_;
};

}  // namespace fireline
