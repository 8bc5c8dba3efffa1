/*
 * Implements the button, toggle and slider controls and the bindings that call methods on other
 * objects when a control is used. A changed toggle or slider stores its new state first, updates
 * its visuals, and only then runs its bindings, followed by the code listeners, so callbacks see
 * the new state. Toggles join their group while enabled, and one that turns on switches the other
 * members off before announcing its own change. A slider maps the pointer to a value and the value
 * back to anchors, using the same direction rules both ways.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/rect_transform.h"
#include "platform/world.h"

namespace platform {

// ---------------------------------------------------------------- bindings

void FieldCodec<UiBinding>::read(const json& j, UiBinding& v, FieldContext& c) {
    if (!j.is_object())
        throw FieldError("a binding is {\"target\": path, \"method\": name, \"arg\": value}, got " + j.dump());
    for (auto& [key, value] : j.items())
        if (key != "target" && key != "method" && key != "arg") throw FieldError("a binding has no key '" + key + "'");
    auto m = j.find("method");
    if (m == j.end() || !m->is_string() || m->get<std::string>().empty())
        throw FieldError("a binding needs a method name");
    const std::string method = m->get<std::string>();
    auto t = j.find("target");
    if (t == j.end() || t->is_null()) throw FieldError("the binding to '" + method + "' needs a target");
    GameObject* target = read_object_ref(*t, c);

    // Stays as constructed when "arg" is missing or null, which read treats alike.
    Arg arg;
    if (auto a = j.find("arg"); a != j.end()) {
        if (a->is_boolean()) arg = a->get<bool>() ? 1 : 0;  // bool methods read ints; no bool in Arg
        else if (a->is_number_integer()) {
            // Read in 64 bits so the range check sees the real number: 3000000000 is rejected
            // instead of being narrowed to some other int.
            const auto i = a->get<long long>();
            if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
                throw FieldError("binding arg " + a->dump() + " is out of int range");
            arg = static_cast<int>(i);
        } else if (a->is_number()) arg = a->get<float>();
        else if (a->is_string()) arg = a->get<std::string>();
        else if (!a->is_null()) throw FieldError("a binding arg is a number, a bool or a string, got " + a->dump());
    }
    // Assigned only after every check has passed, so a throw leaves the caller's binding as it
    // was.
    v = UiBinding{target, method, std::move(arg)};
}

json FieldCodec<UiBinding>::write(const UiBinding& v) {
    json j = {{"target", object_path_json(v.target.get())}, {"method", v.method}};
    // When arg holds none of these three types the key is left out, which read accepts.
    if (auto* i = std::get_if<int>(&v.arg)) j["arg"] = *i;
    else if (auto* f = std::get_if<float>(&v.arg)) j["arg"] = FieldCodec<float>::write(*f);
    else if (auto* s = std::get_if<std::string>(&v.arg)) j["arg"] = *s;
    return j;
}

void fire_bindings(const Component& source, const std::vector<UiBinding>& bindings, const Arg& value) {
    // A copy: a bound method may rewire the control it was called from.
    const std::vector<UiBinding> list = bindings;
    for (const UiBinding& b : list) {
        // Looked up right before each call, because an earlier binding in the list may have
        // destroyed this target. A missing target is logged and the remaining bindings still run.
        GameObject* t = b.target.get();
        if (!t) {
            source.world().log().error(source.object().path() + ": " + source.type_name() + " binding to '" + b.method +
                                       "' has no target (destroyed?)");
            continue;
        }
        // The binding's own argument wins over the control's value: a slider at 0.5 sends 3 to a
        // binding whose arg is 3, and 0.5 to one without an arg.
        t->send(b.method, arg_empty(b.arg) ? value : b.arg, true);
    }
}

namespace {
template <class... A>
void call_listeners(World& w, const std::vector<std::function<void(A...)>>& listeners, A... a) {
    // A copy, so a listener may add or remove listeners during the loop; such changes take effect
    // from the next call.
    const auto list = listeners;
    for (const auto& l : list)
        if (l) w.guarded("ui listener", [&] { l(a...); });
}
}  // namespace

// ---------------------------------------------------------------- Button

void Button::describe(Describe<Button>& d) {
    d.field("interactable", &Button::interactable);
    d.field("onClick", &Button::onClick);
    d.method("OnPointerClick", &Button::OnPointerClick);
}
FIRELINE_COMPONENT(Button)

void Button::click() {
    // Tested once, before anything runs: a binding that disables the button does not stop the
    // later bindings or the listeners of the same click.
    if (!interactable || !is_active_and_enabled()) return;
    fire_bindings(*this, onClick, {});
    call_listeners(world(), click_listeners);
}

// ---------------------------------------------------------------- ToggleGroup

void ToggleGroup::describe(Describe<ToggleGroup>& d) { d.field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }
FIRELINE_COMPONENT(ToggleGroup)

std::vector<Toggle*> ToggleGroup::toggles() const {
    // Returns a separate list, so callers can loop over it while callbacks make toggles join or
    // leave members_.
    std::vector<Toggle*> out;
    for (const auto& m : members_)
        if (Toggle* t = m.get()) out.push_back(t);
    return out;
}

bool ToggleGroup::any_on() const {
    for (Toggle* t : toggles())
        if (t->isOn) return true;
    return false;
}

void ToggleGroup::add(Toggle* t) {
    // Dead references are dropped on every join, and a toggle that is already a member is not
    // added twice.
    std::erase_if(members_, [](const Ref<Toggle>& r) { return !r; });
    if (std::find(members_.begin(), members_.end(), t) == members_.end()) members_.emplace_back(t);
}

void ToggleGroup::remove(Toggle* t) {
    std::erase_if(members_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

// Recursion ends here because set(false) never calls back into turned_on. Only enabled toggles are
// members, so a disabled one keeps its isOn.
void ToggleGroup::turned_on(Toggle* on, bool notify) {
    for (Toggle* t : toggles())
        if (t != on && t->isOn) t->set(false, notify);
}

// ---------------------------------------------------------------- Toggle

void Toggle::describe(Describe<Toggle>& d) {
    d.field("interactable", &Toggle::interactable);
    d.field("isOn", &Toggle::isOn);
    d.field("graphic", &Toggle::graphic);
    d.field("group", &Toggle::group);
    d.field("onValueChanged", &Toggle::onValueChanged);
    d.method("OnPointerClick", &Toggle::OnPointerClick);
    d.method("SetIsOn", &Toggle::SetIsOn);
}
FIRELINE_COMPONENT(Toggle)

void Toggle::snapshot(nlohmann::json& out) const { out["isOn"] = isOn; }

void Toggle::on_enable() {
    // joined_ records the group actually entered, apart from the group field, so on_disable leaves
    // the right one even if the field has been changed since.
    if (ToggleGroup* g = group.get()) {
        g->add(this);
        joined_ = g;
    }
    sync_graphic();
}

void Toggle::on_disable() {
    if (ToggleGroup* g = joined_.get()) g->remove(this);
    joined_ = nullptr;
}

// Leaves the old group before entering the new one. On a disabled toggle only the field changes,
// and on_enable does the joining later. A toggle that arrives switched on turns the new group's
// other members off, with notification.
void Toggle::set_group(ToggleGroup* g) {
    if (ToggleGroup* old = joined_.get()) old->remove(this);
    joined_ = nullptr;
    group = g;
    if (g && is_active_and_enabled()) {
        g->add(this);
        joined_ = g;
        if (isOn) g->turned_on(this, true);
    }
}

// Turning B on while A is on sets B.isOn, then turns A off and runs A's callbacks, then runs B's.
// Since isOn is stored first, a callback that sets the same state again stops at the equality
// test. Without notify, the group's other members go off silently as well.
void Toggle::set(bool on, bool notify) {
    if (isOn == on) {
        sync_graphic();
        return;
    }
    isOn = on;
    sync_graphic();
    if (on)
        if (ToggleGroup* g = joined_.get()) g->turned_on(this, notify);
    if (!notify) return;
    // Bindings receive 1 or 0 because Arg has no bool; listeners get the bool itself.
    fire_bindings(*this, onValueChanged, Arg{on ? 1 : 0});
    call_listeners(world(), value_listeners, on);
}

void Toggle::OnPointerClick() {
    if (!interactable || !is_active_and_enabled()) return;
    // Refuses only the click that would switch the group's active toggle off; set itself makes no
    // such check.
    if (ToggleGroup* g = joined_.get(); g && isOn && !g->allowSwitchOff) return;
    set_is_on(!isOn);
}

void Toggle::sync_graphic() {
    if (GameObject* g = graphic.get(); g && g->active_self() != isOn) g->set_active(isOn);
}

// ---------------------------------------------------------------- Slider

namespace {
// Indexed by the numeric value of SliderDirection in both directions of conversion, so the order
// must follow the enumerators.
constexpr const char* kDirectionNames[] = {"leftToRight", "rightToLeft", "bottomToTop", "topToBottom"};
}  // namespace

const char* to_string(SliderDirection d) {
    // A negative value becomes a huge index here, so one bounds check covers both ends.
    const auto i = static_cast<std::size_t>(d);
    return i < std::size(kDirectionNames) ? kDirectionNames[i] : "leftToRight";
}

void FieldCodec<SliderDirection>::read(const json& j, SliderDirection& v, FieldContext&) {
    if (j.is_number_integer()) {
        const auto i = j.get<long long>();
        if (i < 0 || i >= static_cast<long long>(std::size(kDirectionNames)))
            throw FieldError("slider direction number must be 0..3, got " + j.dump());
        v = static_cast<SliderDirection>(i);
        return;
    }
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        for (std::size_t i = 0; i < std::size(kDirectionNames); ++i)
            if (s == kDirectionNames[i]) {
                v = static_cast<SliderDirection>(i);
                return;
            }
    }
    throw FieldError("unknown slider direction " + j.dump() + " (leftToRight, rightToLeft, bottomToTop, topToBottom)");
}

void Slider::describe(Describe<Slider>& d) {
    d.field("interactable", &Slider::interactable);
    d.field("minValue", &Slider::minValue);
    d.field("maxValue", &Slider::maxValue);
    d.field("value", &Slider::value);
    d.field("wholeNumbers", &Slider::wholeNumbers);
    d.field("direction", &Slider::direction);
    d.field("fillRect", &Slider::fillRect);
    d.field("handleRect", &Slider::handleRect);
    d.field("onValueChanged", &Slider::onValueChanged);
    d.method("OnPointerDown", &Slider::OnPointerDown);
    d.method("OnDrag", &Slider::OnDrag);
    d.method("SetValue", &Slider::SetValue);
}
FIRELINE_COMPONENT(Slider)

void Slider::snapshot(nlohmann::json& out) const { out["value"] = FieldCodec<float>::write(value); }

void Slider::on_enable() {
    // Loaded data can fill the field without going through set, so the value is brought into range
    // here, with no notification.
    if (std::isfinite(value)) value = clamp_value(value);
    else value = std::min(minValue, maxValue);
    update_visuals();
}

float Slider::clamp_value(float v) const {
    // The bounds may be given in reverse order; std::clamp requires the lower one first.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // Rounding before clamping keeps the result inside fractional bounds: in 0..2.5, 2.4 becomes
    // 2, while 2.5 rounds to 3 and is clamped back to 2.5.
    if (wholeNumbers) v = std::round(v);
    return std::clamp(v, lo, hi);
}

void Slider::set(float v, bool notify) {
    // NaN would pass through std::clamp unchanged, so it has to be refused before that.
    if (!std::isfinite(v)) {
        world().log().error(object().path() + ": Slider value must be a number; keeping " + std::to_string(value));
        return;
    }
    v = clamp_value(v);
    // Compared after clamping: asking for 12 when the value already sits at a maximum of 10
    // notifies nobody. The visuals are still refreshed because they depend on the range too: value
    // 5 moves from 0.5 to 0.25 when 0..10 becomes 0..20.
    if (v == value) {
        update_visuals();
        return;
    }
    value = v;
    update_visuals();
    if (!notify) return;
    fire_bindings(*this, onValueChanged, Arg{value});
    call_listeners(world(), value_listeners, value);
}

float Slider::normalized_value() const {
    const float range = maxValue - minValue;
    // Covers an empty range, which would divide by zero, and one whose difference overflows to
    // infinity. A reversed range works because the signs cancel: 7.5 in 10..0 gives -2.5 / -10 =
    // 0.25.
    if (!(std::abs(range) > 1e-9f) || !std::isfinite(range)) return 0;
    return std::clamp((value - minValue) / range, 0.0f, 1.0f);
}

void Slider::set_range(float min, float max) {
    if (!std::isfinite(min) || !std::isfinite(max)) {
        world().log().error(object().path() + ": Slider range must be two numbers; keeping the old one");
        return;
    }
    minValue = min;
    maxValue = max;
    // Runs after both bounds are stored, so the value is judged against the new range: 8 becomes 5
    // when the range shrinks to 0..5.
    set_value(value);
}

// Inverse of update_visuals. On a rightToLeft slider 200 units wide, a pointer 50 units from the
// left edge gives t = 0.25, flipped to 0.75, which is 7.5 in a range of 0..10. When it returns
// false, out is untouched.
bool Slider::value_at(Vec2 screen, float& out) const {
    UiFrame f;
    if (!ui_frame_of(object(), f)) return false;
    const auto l = f.local_point(screen);
    if (!l) return false;
    const bool horizontal = direction == SliderDirection::leftToRight || direction == SliderDirection::rightToLeft;
    const float extent = horizontal ? f.rect.width() : f.rect.height();
    if (!(extent > 0)) return false;
    float t = std::clamp((horizontal ? l->x - f.rect.min.x : l->y - f.rect.min.y) / extent, 0.0f, 1.0f);
    if (direction == SliderDirection::rightToLeft || direction == SliderDirection::topToBottom) t = 1 - t;
    out = clamp_value(minValue + t * (maxValue - minValue));
    return true;
}

void Slider::follow_pointer() {
    if (!interactable || !is_active_and_enabled()) return;
    float v = 0;
    // If the pointer cannot be mapped onto the slider, the value stays as it is.
    if (value_at(world().input().pointer_position(), v)) set_value(v);
}

void Slider::update_visuals() {
    const float n = normalized_value();
    const bool horizontal = direction == SliderDirection::leftToRight || direction == SliderDirection::rightToLeft;
    const bool reversed = direction == SliderDirection::rightToLeft || direction == SliderDirection::topToBottom;
    const int axis = horizontal ? 0 : 1;
    if (RectTransform* fill = fillRect ? fillRect->get<RectTransform>() : nullptr) {
        // Both anchors start at full stretch, so only the sliding axis is narrowed. With n = 0.3
        // the fill spans 0 to 0.3, or 0.7 to 1 when reversed.
        Vec2 mn{0, 0}, mx{1, 1};
        if (reversed) mn[axis] = 1 - n;
        else mx[axis] = n;
        fill->set_anchors(mn, mx);
    }
    if (RectTransform* handle = handleRect ? handleRect->get<RectTransform>() : nullptr) {
        Vec2 mn{0, 0}, mx{1, 1};
        // Equal anchors pin the handle to one point on the sliding axis, 0.3 or reversed 0.7,
        // while it still stretches across the other axis.
        mn[axis] = mx[axis] = reversed ? 1 - n : n;
        handle->set_anchors(mn, mx);
    }
}

}  // namespace platform
