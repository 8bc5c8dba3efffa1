/*
 * Keeps one program-wide table that turns a property name into the functions that read and write
 * it on an object. The first call that needs the table fills it with the built-in properties, and
 * later registrations go into the same table. The colour properties are bound to no component:
 * their accessors walk the list of colour targets on each call, so a target added late also works
 * for curves that were parsed earlier.
 */
#include "platform/anim/animated_property.h"

#include <memory>
#include <vector>

#include "platform/render/sprite_renderer.h"

namespace platform {

namespace {

struct PropertyTable {
    // Held by pointer so that growing the vector moves no entry: a curve keeps the address that
    // find returned when its clip was parsed.
    std::vector<std::unique_ptr<AnimatedProperty>> properties;
    std::vector<ColorTarget> colors;

    AnimatedProperty* find(std::string_view name) {
        for (auto& p : properties)
            if (p->name == name) return p.get();
        return nullptr;
    }
    AnimatedProperty& add(std::string name, PropertyKind kind, int axis = 0) {
        auto p = std::make_unique<AnimatedProperty>();
        p->name = std::move(name);
        p->kind = kind;
        p->axis = axis;
        properties.push_back(std::move(p));
        return *properties.back();
    }
};

template <class Member>
void add_vector_axes(PropertyTable& t, const char* base, Member member) {
    static const char* const axes[] = {".x", ".y", ".z"};
    for (int i = 0; i < 3; ++i) {
        AnimatedProperty& p = t.add(std::string(base) + axes[i], PropertyKind::number);
        p.get = [member, i](GameObject& o) -> std::optional<float> { return (o.transform().*member)[i]; };
        p.set = [member, i](GameObject& o, float v) {
            (o.transform().*member)[i] = v;
            return true;
        };
    }
}

// Built on first use, so static initialisers elsewhere may already register their own properties.
PropertyTable& table() {
    static PropertyTable t = [] {
        PropertyTable b;
        add_vector_axes(b, "localPosition", &Transform::local_position);
        add_vector_axes(b, "localScale", &Transform::local_scale);
        // Rotation, sprite and active entries get no getter or setter. Calling an empty
        // std::function throws, so check kind before using get or set.
        b.add("localEulerAngles.x", PropertyKind::rotation, 0);
        b.add("localEulerAngles.y", PropertyKind::rotation, 1);
        b.add("localEulerAngles.z", PropertyKind::rotation, 2);
        static const char* const channels[] = {"color.r", "color.g", "color.b", "color.a"};
        static float Color::*const members[] = {&Color::r, &Color::g, &Color::b, &Color::a};
        for (int i = 0; i < 4; ++i) {
            AnimatedProperty& p = b.add(channels[i], PropertyKind::number);
            float Color::*m = members[i];
            p.get = [m](GameObject& o) -> std::optional<float> {
                if (Color* c = find_animated_color(o)) return c->*m;
                return std::nullopt;
            };
            p.set = [m](GameObject& o, float v) {
                Color* c = find_animated_color(o);
                if (c) c->*m = v;
                return c != nullptr;
            };
        }
        b.add("sprite", PropertyKind::sprite);
        b.add("active", PropertyKind::active);
        // First in the list, so on an object that has both a SpriteRenderer and a component added
        // later as a target, the sprite's colour is the one driven.
        b.colors.push_back([](GameObject& o) -> Color* {
            auto* r = o.get<SpriteRenderer>();
            return r ? &r->color : nullptr;
        });
        return b;
    }();
    return t;
}

}  // namespace

const AnimatedProperty* register_animated_property(std::string name, PropertyGetter get, PropertySetter set) {
    PropertyTable& t = table();
    AnimatedProperty* p = t.find(name);
    if (p && p->kind != PropertyKind::number) return nullptr;  // rotation, sprite and active are not numbers to swap
    if (!p) p = &t.add(std::move(name), PropertyKind::number);
    // An existing entry is changed in place and keeps its address, so curves already parsed
    // against it use the new functions from their next read or write.
    p->get = std::move(get);
    p->set = std::move(set);
    return p;
}

const AnimatedProperty* find_animated_property(std::string_view name) { return table().find(name); }

void add_color_target(ColorTarget target) { table().colors.push_back(std::move(target)); }

Color* find_animated_color(GameObject& o) {
    for (auto& t : table().colors)
        if (Color* c = t(o)) return c;
    return nullptr;
}

}  // namespace platform
