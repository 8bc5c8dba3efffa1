/*
 * Turns a running world into one JSON object, reading each part of the state and changing nothing
 * on purpose. snapshot() fills the members from the world, its services and the class registry,
 * and calls object_entry() for each game object and stored_value() for each stored setting.
 * Members stay in place when their source is missing: no scene or camera gives null, no host gives
 * an empty list. snapshot_text() is the separate last step that makes text of the result.
 */
#include "platform/backend/headless/snapshot.h"

#include "platform/audio/sound_log.h"
#include "platform/registry.h"
#include "platform/render/camera.h"
#include "platform/store/settings_store.h"
#include "platform/world.h"

namespace platform {

namespace {

using json = nlohmann::json;

json vec3(const Vec3& v) { return FieldCodec<Vec3>::write(v); }

// Position appears both relative to the parent and in the world; rotation is the local one.
json object_entry(GameObject& o) {
    json e;
    e["path"] = o.path();
    e["name"] = o.name();
    e["active"] = o.active_self();
    e["activeInHierarchy"] = o.active_in_hierarchy();
    e["localPosition"] = vec3(o.transform().local_position);
    e["position"] = vec3(o.position());
    e["localScale"] = vec3(o.transform().local_scale);
    e["rotation"] = vec3(o.local_euler());
    if (!o.tag().empty()) e["tag"] = o.tag();
    json comps = json::array();
    for (auto& c : o.components()) {
        // The component may add members of its own to the object's entry here. It runs after the
        // common members are set and before "components" is, so that name is written last.
        c->snapshot(e);
        json fields = json::object();
        if (const ClassInfo* info = c->info())
            for (auto& f : info->fields) {
                try {
                    fields[f.name] = f.write(*c);
                } catch (const std::exception&) {
                    // A field that cannot be written becomes null, so one failing field does not
                    // lose the rest of the snapshot.
                    fields[f.name] = nullptr;
                }
            }
        comps.push_back({{"type", c->type_name()}, {"enabled", c->enabled()}, {"fields", std::move(fields)}});
    }
    e["components"] = std::move(comps);
    return e;
}

json stored_value(const StoredValue& v) {
    return std::visit(
        [](const auto& x) -> json {
            using T = std::decay_t<decltype(x)>;
            // The branch is picked at compile time for each type the variant can hold. Floats and
            // bool lists go through FieldCodec; the rest use the JSON library's own conversion.
            if constexpr (std::is_same_v<T, float>) return FieldCodec<float>::write(x);
            else if constexpr (std::is_same_v<T, std::vector<bool>>) return FieldCodec<std::vector<bool>>::write(x);
            else return json(x);
        },
        v);
}

}  // namespace

json snapshot(World& w, const RecordingHost* host) {
    json s;
    const Time& t = w.time();
    s["frame"] = t.frame;
    s["time"] = t.time;
    s["realtime"] = t.realtime;
    s["timeScale"] = t.time_scale;
    s["screen"] = {w.screen_width(), w.screen_height()};
    s["scene"] = w.active_scene() ? json(w.active_scene()->name()) : json(nullptr);

    if (Camera* cam = w.main_camera()) {
        s["camera"] = {{"orthographicSize", cam->orthographicSize},
                       {"mirrored", cam->mirrored()},
                       {"background", FieldCodec<Color>::write(cam->backgroundColor)},
                       {"object", cam->object().path()}};
    } else {
        s["camera"] = nullptr;
    }

    json objects = json::array();
    w.each_object([&](GameObject& o) { objects.push_back(object_entry(o)); });
    s["objects"] = std::move(objects);

    json prefs = json::object();
    for (auto& [k, v] : w.store().all()) prefs[k] = stored_value(v);
    s["prefs"] = std::move(prefs);

    json statics = json::object();
    for (const StaticFieldInfo* f : registry().static_fields()) statics[f->name] = f->write();
    s["classState"] = std::move(statics);

    json log = json::array();
    for (auto& l : w.log().lines()) log.push_back({{"level", to_string(l.level)}, {"text", l.text}});
    s["log"] = std::move(log);

    json calls = json::array();
    // Without a recording host the list stays empty, but "hostCalls" is still written.
    if (host)
        for (auto& c : host->calls())
            calls.push_back({{"method", c.method}, {"arg", c.arg ? json(*c.arg) : json(nullptr)}, {"frame", c.frame}});
    s["hostCalls"] = std::move(calls);

    json sounds = json::array();
    const SoundLog& sound_log = w.service<SoundLog>();
    for (auto& st : sound_log.starts())
        sounds.push_back({{"frame", st.frame},
                          {"object", st.object},
                          {"clip", st.clip},
                          {"mode", st.one_shot ? "oneshot" : "play"},
                          {"volume", st.volume},
                          {"pitch", st.pitch}});
    s["sounds"] = std::move(sounds);  // the latest starts only
    json counts = json::object();
    for (auto& [clip, n] : sound_log.counts()) counts[clip] = n;
    s["soundCounts"] = std::move(counts);  // every start, per clip
    s["opened"] = w.opened_urls();
    return s;
}

// The library's default handler throws on text that is not UTF-8, hence the replacing one. A
// negative indent gives a single line, and the false leaves non-ASCII characters unescaped.
std::string snapshot_text(const json& value, int indent) {
    return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

}  // namespace platform
