#pragma once
// Controls: buttons, toggles and sliders, wired to game code by content bindings or C++ listeners.
//
// A binding in content: {"target": "Menu/Panel", "method": "Show", "arg": 2}. When the control fires, the method
// is called by name on the target's components; without "arg" it gets the control's own value (a toggle's bool,
// a slider's float).

#include <functional>
#include <string>
#include <vector>

#include "platform/arg.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/registry.h"

namespace platform {

struct UiBinding {
    Ref<GameObject> target;
    std::string method;
    Arg arg;  // empty: pass the event's value
};

template <>
struct FieldCodec<UiBinding> {
    static void read(const json& j, UiBinding& v, FieldContext& c);
    static json write(const UiBinding& v);
};

// Calls every binding (a missing method is logged as SendMessage does) with the value where it has no constant.
void fire_bindings(const Component& source, const std::vector<UiBinding>& bindings, const Arg& value);

class Button : public Component {
public:
    bool interactable = true;
    std::vector<UiBinding> onClick;
    std::vector<std::function<void()>> click_listeners;

    static void describe(Describe<Button>& d);

    // What a click does: bindings, then listeners. Nothing when not interactable or not enabled.
    void click();
    void OnPointerClick() { click(); }
};

class Toggle;

// At most one toggle of a group is on; with allowSwitchOff false, clicking the one that is on keeps it on.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    static void describe(Describe<ToggleGroup>& d);

    std::vector<Toggle*> toggles() const;
    bool any_on() const;

private:
    friend class Toggle;
    void add(Toggle* t);
    void remove(Toggle* t);
    void turned_on(Toggle* t, bool notify);
    std::vector<Ref<Toggle>> members_;
};

class Toggle : public Component {
public:
    bool interactable = true;
    bool isOn = true;
    Ref<GameObject> graphic;  // the check mark: active while on
    Ref<ToggleGroup> group;
    std::vector<UiBinding> onValueChanged;
    std::vector<std::function<void(bool)>> value_listeners;

    static void describe(Describe<Toggle>& d);
    void snapshot(nlohmann::json& out) const override;
    void on_enable() override;
    void on_disable() override;
    void on_pre_render() override { sync_graphic(); }

    // Fires the bindings and listeners only when the value changes.
    void set_is_on(bool on) { set(on, true); }
    void set_is_on_without_notify(bool on) { set(on, false); }
    void set_group(ToggleGroup* g);
    // A click: flips, except that the only toggle on in a group without switch-off stays on.
    void OnPointerClick();
    void SetIsOn(bool on) { set_is_on(on); }

    void sync_graphic();

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    Ref<ToggleGroup> joined_;
};

enum class SliderDirection { leftToRight, rightToLeft, bottomToTop, topToBottom };
const char* to_string(SliderDirection d);

template <>
struct FieldCodec<SliderDirection> {
    static void read(const json& j, SliderDirection& v, FieldContext&);
    static json write(const SliderDirection& v) { return to_string(v); }
};

class Slider : public Component {
public:
    bool interactable = true;
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::leftToRight;
    // Laid out from the value: the fill's anchors span up to it, the handle's anchors sit on it.
    Ref<GameObject> fillRect;
    Ref<GameObject> handleRect;
    std::vector<UiBinding> onValueChanged;
    std::vector<std::function<void(float)>> value_listeners;

    static void describe(Describe<Slider>& d);
    void snapshot(nlohmann::json& out) const override;
    void on_enable() override;
    void on_pre_render() override { update_visuals(); }

    // Clamped to the range (rounded with wholeNumbers); fires only when the value changes.
    void set_value(float v) { set(v, true); }
    void set_value_without_notify(float v) { set(v, false); }
    float normalized_value() const;
    // New limits; the value is clamped into them and fires if that moved it.
    void set_range(float min, float max);
    // The value under a screen point, along the slider's own rect; false when the rect is degenerate.
    bool value_at(Vec2 screen, float& out) const;

    void OnPointerDown() { follow_pointer(); }
    void OnDrag() { follow_pointer(); }
    void SetValue(float v) { set_value(v); }

    void update_visuals();

private:
    void set(float v, bool notify);
    float clamp_value(float v) const;
    void follow_pointer();
};

}  // namespace platform
