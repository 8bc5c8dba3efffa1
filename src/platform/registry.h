#pragma once
// The component registry: each class registers its name, content fields, class-wide fields and methods in one
// place next to the class, so content files, messages and the scenario dump reach them by name.
//
//   static void describe(Describe<mg_bulletsNo>& d) {
//       d.field("maxBullets", &mg_bulletsNo::maxBullets);
//       d.static_field("Bullets", &mg_bulletsNo::Bullets, 0);
//       d.method("dec_bulets", &mg_bulletsNo::dec_bulets);
//   }
//   FIRELINE_COMPONENT(mg_bulletsNo)

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/arg.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/res/assets.h"

namespace platform {

using json = nlohmann::json;

// Where content values are resolved: object paths relative to the file being loaded, resources by path.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    virtual GameObject* resolve_object(std::string_view path) = 0;
    virtual SpriteRef sprite(std::string_view path) = 0;
    virtual AudioClipRef audio(std::string_view path) = 0;
    virtual TemplateRef prefab(std::string_view path) = 0;
};

struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How a field's value travels between content (JSON) and C++. Specialised per type below.
template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static void read(const json& j, bool& v, FieldContext&);
    static json write(const bool& v) { return v; }
};
template <>
struct FieldCodec<int> {
    static void read(const json& j, int& v, FieldContext&);
    static json write(const int& v) { return v; }
};
template <>
struct FieldCodec<float> {
    static void read(const json& j, float& v, FieldContext&);
    static json write(const float& v);
};
template <>
struct FieldCodec<double> {
    static void read(const json& j, double& v, FieldContext&);
    static json write(const double& v);
};
template <>
struct FieldCodec<std::string> {
    static void read(const json& j, std::string& v, FieldContext&);
    static json write(const std::string& v) { return v; }
};
template <>
struct FieldCodec<Vec2> {
    static void read(const json& j, Vec2& v, FieldContext&);
    static json write(const Vec2& v);
};
template <>
struct FieldCodec<Vec3> {
    static void read(const json& j, Vec3& v, FieldContext&);
    static json write(const Vec3& v);
};
template <>
struct FieldCodec<Color> {
    static void read(const json& j, Color& v, FieldContext&);
    static json write(const Color& v);
};
template <>
struct FieldCodec<SpriteRef> {
    static void read(const json& j, SpriteRef& v, FieldContext& c);
    static json write(const SpriteRef& v);
};
template <>
struct FieldCodec<AudioClipRef> {
    static void read(const json& j, AudioClipRef& v, FieldContext& c);
    static json write(const AudioClipRef& v);
};
template <>
struct FieldCodec<TemplateRef> {
    static void read(const json& j, TemplateRef& v, FieldContext& c);
    static json write(const TemplateRef& v);
};

json object_path_json(const GameObject* o);
GameObject* read_object_ref(const json& j, FieldContext& c);

template <>
struct FieldCodec<Ref<GameObject>> {
    static void read(const json& j, Ref<GameObject>& v, FieldContext& c) { v = read_object_ref(j, c); }
    static json write(const Ref<GameObject>& v) { return object_path_json(v.get()); }
};

// A reference to a component: the content names the object; the first component of that type on it is taken.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void read(const json& j, Ref<T>& v, FieldContext& c) {
        GameObject* o = read_object_ref(j, c);
        v = o ? o->get<T>() : nullptr;
        if (o && !v) throw FieldError("object '" + o->path() + "' has no component of the wanted type");
    }
    static json write(const Ref<T>& v) { return object_path_json(v ? &v->object() : nullptr); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const json& j, std::vector<T>& v, FieldContext& c) {
        if (!j.is_array()) throw FieldError("expected an array");
        std::vector<T> out(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) FieldCodec<T>::read(j[i], out[i], c);
        v = std::move(out);
    }
    static json write(const std::vector<T>& v) {
        json a = json::array();
        for (const auto& e : v) {
            if constexpr (std::is_same_v<T, bool>) a.push_back(static_cast<bool>(e));
            else a.push_back(FieldCodec<T>::write(e));
        }
        return a;
    }
};

// std::vector<bool> hands out proxies; it gets its own codec.
template <>
struct FieldCodec<std::vector<bool>> {
    static void read(const json& j, std::vector<bool>& v, FieldContext& c);
    static json write(const std::vector<bool>& v);
};

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const json&, FieldContext&)> read;
    std::function<json(const Component&)> write;
};

struct MethodInfo {
    std::string name;
    ArgKind kind = ArgKind::none;
    // Throws MethodArgError when the argument does not fit the method.
    std::function<void(Component&, const Arg&)> call;
};

struct MethodArgError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct StaticFieldInfo {
    std::string name;  // "class.field"
    std::function<void()> reset;
    std::function<json()> write;
    std::function<void(const json&, FieldContext&)> read;
};

struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<StaticFieldInfo> static_fields;

    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
};

class Registry {
public:
    using Builder = std::function<void(ClassInfo&)>;
    void add(std::string name, std::type_index type, Builder build);
    // nullptr when no class of that name is registered.
    const ClassInfo* find(std::string_view name);
    const ClassInfo* find(std::type_index type);
    std::vector<const ClassInfo*> all();
    // Puts every class-wide field back to its program-start value (a new world starts clean).
    void reset_static_fields();
    std::vector<const StaticFieldInfo*> static_fields();

private:
    ClassInfo* build(const std::string& name);
    std::map<std::string, Builder, std::less<>> builders_;
    std::map<std::type_index, std::string> types_;
    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> built_;
};

Registry& registry();

template <class T>
class Describe {
public:
    explicit Describe(ClassInfo& info) : info_(info) {}

    template <class M>
    Describe& field(std::string name, M T::*member) {
        info_.fields.push_back(
            {std::move(name),
             [member](Component& c, const json& j, FieldContext& ctx) {
                 FieldCodec<M>::read(j, static_cast<T&>(c).*member, ctx);
             },
             [member](const Component& c) { return FieldCodec<M>::write(static_cast<const T&>(c).*member); }});
        return *this;
    }

    // A class-wide field: its address and its program-start value.
    template <class M, class S>
    Describe& static_field(const std::string& name, M* address, S start) {
        M start_value = static_cast<M>(start);
        *address = start_value;
        info_.static_fields.push_back(
            {info_.name + "." + name, [address, start_value] { *address = start_value; },
             [address] { return FieldCodec<M>::write(*address); },
             [address](const json& j, FieldContext& c) { FieldCodec<M>::read(j, *address, c); }});
        return *this;
    }

    template <class R>
    Describe& method(std::string name, R (T::*fn)()) {
        MethodInfo m;
        m.name = std::move(name);
        m.kind = ArgKind::none;
        m.call = [fn](Component& c, const Arg&) { run<R>(c, [&] { return (static_cast<T&>(c).*fn)(); }); };
        info_.methods.push_back(std::move(m));
        return *this;
    }

    template <class R, class A>
    Describe& method(std::string name, R (T::*fn)(A)) {
        using P = std::remove_cvref_t<A>;
        MethodInfo m;
        m.name = std::move(name);
        m.kind = kind_of<P>();
        m.call = [fn, mname = m.name](Component& c, const Arg& a) {
            P p = convert<P>(a, mname);
            run<R>(c, [&] { return (static_cast<T&>(c).*fn)(std::move(p)); });
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

    // Takes over the fields and methods of a registered base class.
    template <class Base>
    Describe& inherit(std::string_view base_name) {
        static_assert(std::is_base_of_v<Base, T>);
        const ClassInfo* b = registry().find(base_name);
        if (!b) throw std::logic_error("base class not registered: " + std::string(base_name));
        info_.fields.insert(info_.fields.begin(), b->fields.begin(), b->fields.end());
        info_.methods.insert(info_.methods.begin(), b->methods.begin(), b->methods.end());
        return *this;
    }

private:
    // A method that returns a sequence starts it, as a bound control starting a routine would.
    template <class R, class F>
    static void run(Component& c, F&& f) {
        if constexpr (std::is_same_v<R, Sequence>) c.start_sequence(f());
        else if constexpr (std::is_void_v<R>) f();
        else (void)f();
    }

    template <class P>
    static constexpr ArgKind kind_of() {
        if constexpr (std::is_same_v<P, bool>) return ArgKind::boolean;
        else if constexpr (std::is_integral_v<P>) return ArgKind::integer;
        else if constexpr (std::is_floating_point_v<P>) return ArgKind::real;
        else return ArgKind::text;
    }
    template <class P>
    static P convert(const Arg& a, const std::string& name) {
        if constexpr (std::is_same_v<P, bool>) {
            if (auto v = arg_bool(a)) return *v;
            throw MethodArgError(name + " takes a bool, got '" + arg_text(a) + "'");
        } else if constexpr (std::is_integral_v<P>) {
            if (auto v = arg_int(a)) return static_cast<P>(*v);
            throw MethodArgError(name + " takes an int, got '" + arg_text(a) + "'");
        } else if constexpr (std::is_floating_point_v<P>) {
            if (auto v = arg_float(a)) return static_cast<P>(*v);
            throw MethodArgError(name + " takes a float, got '" + arg_text(a) + "'");
        } else {
            return P(arg_text(a));
        }
    }

    ClassInfo& info_;
};

namespace detail {
template <class T>
struct Registrar {
    explicit Registrar(const char* name) {
        registry().add(name, typeid(T), [name](ClassInfo& info) {
            info.name = name;
            info.make = [] { return std::make_unique<T>(); };
            Describe<T> d(info);
            T::describe(d);
        });
    }
};
}  // namespace detail

}  // namespace platform

// Registers a component class under its own C++ name. T must have `static void describe(Describe<T>&)`.
#define FIRELINE_COMPONENT(T) static const ::platform::detail::Registrar<T> fireline_registrar_##T(#T);
// The same for a class inside a namespace, registered under the given content name.
#define FIRELINE_COMPONENT_AS(T, NAME, ID) static const ::platform::detail::Registrar<T> fireline_registrar_##ID(NAME);
