/*
 * Keeps component classes by name and turns their field values into JSON and back. Registration
 * stores just a builder; the first lookup of a name runs it, and the resulting ClassInfo is kept
 * and handed out from then on. A lookup can therefore change the registry and, through the
 * builder, write start values into class-wide fields. The field entries of a ClassInfo call the
 * codecs in the second half, which report unfit content by throwing FieldError.
 */
#include "platform/registry.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

// Created on first call, because the static registrars of other source files call this during
// program start, in an order the language does not fix between files.
Registry& registry() {
    static Registry r;
    return r;
}

// The first match wins here, the reverse of method(). The pointer leads into the vector, so it
// holds only while fields is left unchanged.
const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* ClassInfo::method(std::string_view n) const {
    // The last registration wins, so a class can override what it inherited.
    for (auto it = methods.rbegin(); it != methods.rend(); ++it)
        if (it->name == n) return &*it;
    return nullptr;
}

void Registry::add(std::string name, std::type_index type, Builder build) {
    // The name is copied here before the next line moves it away. emplace keeps an existing name
    // for the type, while the assignment below replaces an earlier builder of the same name.
    types_.emplace(type, name);
    builders_[std::move(name)] = std::move(build);
}

ClassInfo* Registry::build(const std::string& name) {
    if (auto it = built_.find(name); it != built_.end()) return it->second.get();
    auto b = builders_.find(name);
    if (b == builders_.end()) return nullptr;
    auto info = std::make_unique<ClassInfo>();
    info->name = name;
    ClassInfo* raw = info.get();
    // Stored before the builder runs, so a lookup of this same name from inside it gets the partly
    // filled entry instead of building again without end. The builder may also build base classes
    // through inherit(); raw stays valid while they are added, since the map owns the ClassInfo by
    // pointer.
    built_.emplace(name, std::move(info));
    b->second(*raw);
    return raw;
}

const ClassInfo* Registry::find(std::string_view name) {
    if (auto it = built_.find(name); it != built_.end()) return it->second.get();
    return build(std::string(name));
}

// Goes through the name, so lookups by type and by name share one ClassInfo. An unregistered type
// gives nullptr.
const ClassInfo* Registry::find(std::type_index type) {
    auto it = types_.find(type);
    return it == types_.end() ? nullptr : find(it->second);
}

// Builds whatever has not been looked up yet. The result is in name order, as builders_ is a
// sorted map; find() adds to built_ only, so the loop's iterator stays valid.
std::vector<const ClassInfo*> Registry::all() {
    std::vector<const ClassInfo*> out;
    for (auto& [name, b] : builders_) out.push_back(find(name));
    return out;
}

void Registry::reset_static_fields() {
    for (const ClassInfo* c : all())
        for (auto& s : c->static_fields) s.reset();
}

// The pointers stay good because built entries are never removed and their lists are filled once,
// by the builder.
std::vector<const StaticFieldInfo*> Registry::static_fields() {
    std::vector<const StaticFieldInfo*> out;
    for (const ClassInfo* c : all())
        for (auto& s : c->static_fields) out.push_back(&s);
    return out;
}

// ---- field codecs ----

namespace {
// JSON has no NaN or infinity, so these are written as null. The number readers do not take null
// back: they throw on it.
json finite(double v) {
    if (!std::isfinite(v)) return nullptr;
    return v;
}
float read_number(const json& j, const char* what) {
    if (j.is_number()) {
        // A double past float's range does not convert; the field keeps its value and the entry is logged.
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            throw FieldError("number out of range: " + j.dump());
        return static_cast<float>(d);
    }
    if (j.is_boolean()) return j.get<bool>() ? 1.f : 0.f;
    throw FieldError(std::string("expected ") + what);
}
}  // namespace

void FieldCodec<bool>::read(const json& j, bool& v, FieldContext&) {
    if (j.is_boolean()) v = j.get<bool>();
    else if (j.is_number()) v = j.get<double>() != 0;
    else throw FieldError("expected a bool");
}
void FieldCodec<int>::read(const json& j, int& v, FieldContext&) {
    constexpr auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const auto out_of_range = [&] { return FieldError("int out of range: " + j.dump()); };
    // Must come before the signed test, which is also true for unsigned values:
    // 18446744073709551615 read as int64 would turn into -1 and pass the range check.
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)) throw out_of_range();
        v = static_cast<int>(j.get<std::uint64_t>());
    } else if (j.is_number_integer()) {
        const auto n = j.get<std::int64_t>();
        if (n < lo || n > hi) throw out_of_range();
        v = static_cast<int>(n);
    } else if (j.is_number()) {
        // Truncated toward zero, as the cast does; only values that truncate into range are taken.
        const double d = j.get<double>();
        // With 32-bit int, 2147483647.9 is taken as 2147483647 and 2147483648.0 is refused. The
        // condition is negated so that NaN, which fails every comparison, is refused too.
        if (!(d > double(lo) - 1 && d < double(hi) + 1)) throw out_of_range();
        v = static_cast<int>(d);
    } else if (j.is_boolean()) v = j.get<bool>();
    else throw FieldError("expected an int");
}
void FieldCodec<float>::read(const json& j, float& v, FieldContext&) { v = read_number(j, "a number"); }
json FieldCodec<float>::write(const float& v) { return finite(v); }
// Stricter than float and int, which also accept true and false as 1 and 0.
void FieldCodec<double>::read(const json& j, double& v, FieldContext&) {
    if (!j.is_number()) throw FieldError("expected a number");
    v = j.get<double>();
}
json FieldCodec<double>::write(const double& v) { return finite(v); }
void FieldCodec<std::string>::read(const json& j, std::string& v, FieldContext&) {
    if (j.is_string()) v = j.get<std::string>();
    else if (j.is_null()) v.clear();
    else throw FieldError("expected a string");
}

void FieldCodec<Vec2>::read(const json& j, Vec2& v, FieldContext&) {
    if (!j.is_array() || j.size() != 2) throw FieldError("expected [x, y]");
    // Both numbers are read before v is assigned, so a bad second one leaves v as it was.
    v = {read_number(j[0], "a number"), read_number(j[1], "a number")};
}
json FieldCodec<Vec2>::write(const Vec2& v) { return json::array({finite(v.x), finite(v.y)}); }
void FieldCodec<Vec3>::read(const json& j, Vec3& v, FieldContext&) {
    // Two elements are enough; z then becomes 0, not its earlier value.
    if (!j.is_array() || (j.size() != 3 && j.size() != 2)) throw FieldError("expected [x, y, z]");
    v = {read_number(j[0], "a number"), read_number(j[1], "a number"),
         j.size() == 3 ? read_number(j[2], "a number") : 0.f};
}
json FieldCodec<Vec3>::write(const Vec3& v) { return json::array({finite(v.x), finite(v.y), finite(v.z)}); }
void FieldCodec<Color>::read(const json& j, Color& v, FieldContext&) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) throw FieldError("expected #rrggbb[aa]");
        // Reads the two hex digits at i, past the leading character: "#ff8000" gives 1, 128/255
        // (about 0.502) and 0, with alpha 1 as there is no fourth pair.
        auto hex = [&](std::size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.f; };
        try {
            v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f};
        } catch (const std::exception&) {
            // Rethrown as FieldError, so callers see the same error type as for other unfit
            // values.
            throw FieldError("bad colour " + s);
        }
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throw FieldError("expected [r, g, b, a]");
    v = {read_number(j[0], "a number"), read_number(j[1], "a number"), read_number(j[2], "a number"),
         j.size() == 4 ? read_number(j[3], "a number") : 1.f};
}
json FieldCodec<Color>::write(const Color& v) {
    return json::array({finite(v.r), finite(v.g), finite(v.b), finite(v.a)});
}

namespace {
// Shared by the sprite, audio and template codecs; load picks the FieldContext call. Null is a
// valid way to say no resource.
template <class R, class F>
void read_resource(const json& j, R& v, F&& load) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) throw FieldError("expected a resource path");
    v = load(j.get<std::string>());
    // By now v already holds the empty result, so unlike the number codecs a failed load does not
    // keep the earlier value.
    if (!v) throw FieldError("resource not found: " + j.get<std::string>());
}
template <class R>
json write_resource(const R& v) {
    return v ? json(v->path) : json(nullptr);
}
}  // namespace

void FieldCodec<SpriteRef>::read(const json& j, SpriteRef& v, FieldContext& c) {
    read_resource(j, v, [&](const std::string& p) { return c.sprite(p); });
}
json FieldCodec<SpriteRef>::write(const SpriteRef& v) { return write_resource(v); }
void FieldCodec<AudioClipRef>::read(const json& j, AudioClipRef& v, FieldContext& c) {
    read_resource(j, v, [&](const std::string& p) { return c.audio(p); });
}
json FieldCodec<AudioClipRef>::write(const AudioClipRef& v) { return write_resource(v); }
void FieldCodec<TemplateRef>::read(const json& j, TemplateRef& v, FieldContext& c) {
    read_resource(j, v, [&](const std::string& p) { return c.prefab(p); });
}
json FieldCodec<TemplateRef>::write(const TemplateRef& v) { return write_resource(v); }

void FieldCodec<std::vector<bool>>::read(const json& j, std::vector<bool>& v, FieldContext& c) {
    if (!j.is_array()) throw FieldError("expected an array");
    std::vector<bool> out;
    for (auto& e : j) {
        // The bool codec needs a real bool to write to, which a vector<bool> element is not.
        // Collecting in out keeps v whole if a later element throws.
        bool b = false;
        FieldCodec<bool>::read(e, b, c);
        out.push_back(b);
    }
    v = std::move(out);
}
json FieldCodec<std::vector<bool>>::write(const std::vector<bool>& v) {
    json a = json::array();
    for (bool b : v) a.push_back(b);
    return a;
}

json object_path_json(const GameObject* o) { return o ? json(o->path()) : json(nullptr); }

// Null means no object and is accepted, matching what object_path_json writes for one; a path that
// resolves to nothing is an error, so a mistyped path is not taken for an empty reference.
GameObject* read_object_ref(const json& j, FieldContext& c) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) throw FieldError("expected an object path");
    GameObject* o = c.resolve_object(j.get<std::string>());
    if (!o) throw FieldError("no object at '" + j.get<std::string>() + "'");
    return o;
}

}  // namespace platform
