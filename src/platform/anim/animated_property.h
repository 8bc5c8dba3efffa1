#pragma once
// What an animation curve can drive, by property name. Numbers blend by weight; the rotation angles are gathered
// per object and rebuilt into one quaternion; sprite and active are discrete and follow the heaviest clip.
//
// Built in: localPosition.x|y|z, localEulerAngles.x|y|z (degrees), localScale.x|y|z, color.r|g|b|a, sprite, active.
// Two hooks let other subsystems join without this folder knowing them:
//   - register_animated_property("myThing.value", getter, setter) adds (or replaces) a numeric property;
//   - add_color_target<SomeComponent>() lets the color curves reach another component's public `Color color`
//     (SpriteRenderer is built in; the UI adds its graphics the same way, e.g. add_color_target<Image>()).
// Call them before clips that use them are parsed (a static initialiser next to the component is the usual place).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/math.h"
#include "platform/object.h"

namespace platform {

enum class PropertyKind { number, rotation, sprite, active };

struct AnimatedProperty {
    std::string name;
    PropertyKind kind = PropertyKind::number;
    int axis = 0;  // rotation: which Euler angle (0 x, 1 y, 2 z)
    // number: the current value; nullopt when the object lacks what the property drives.
    std::function<std::optional<float>(GameObject&)> get;
    // number: writes the value; false when the object lacks what the property drives.
    std::function<bool(GameObject&, float)> set;
};

using PropertyGetter = std::function<std::optional<float>(GameObject&)>;
using PropertySetter = std::function<bool(GameObject&, float)>;

// Adds a numeric property, or replaces the getter and setter of a numeric one of that name; nullptr when the
// name is taken by a rotation, sprite or active property. Entries live for the program, so pointers stay valid.
const AnimatedProperty* register_animated_property(std::string name, PropertyGetter get, PropertySetter set);
// nullptr when no property has that name.
const AnimatedProperty* find_animated_property(std::string_view name);

// The colour a color.* curve drives on an object, or nullptr; targets are asked in the order they were added.
using ColorTarget = std::function<Color*(GameObject&)>;
void add_color_target(ColorTarget target);
template <class T>
void add_color_target() {
    add_color_target([](GameObject& o) -> Color* {
        T* c = o.get<T>();
        return c ? &c->color : nullptr;
    });
}
Color* find_animated_color(GameObject& o);

}  // namespace platform
