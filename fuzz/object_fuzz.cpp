// Scene and template objects: any JSON builds what it can, logs the rest, and runs a few frames without a crash.
#include "platform/world.h"

#include "common.h"

namespace {

platform::World& world() {
    static platform::World w(platform::WorldConfig{FIRELINE_CONTENT_DIR, FIRELINE_ASSET_DIR, {}, 640, 360});
    static bool ready = (w.create_scene("fuzz"), true);
    (void)ready;
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json doc = nlohmann::json::parse(fuzz::text(data, size), nullptr, false);
    if (doc.is_discarded()) return 0;
    platform::World& w = world();
    // A scene file's objects, a template's object, or the object itself.
    const nlohmann::json* root = &doc;
    if (doc.is_object() && doc.contains("object")) root = &doc["object"];
    std::vector<platform::GameObject*> made;
    if (doc.is_object() && doc.contains("objects") && doc["objects"].is_array()) {
        for (const auto& o : doc["objects"])
            if (auto* g = w.build(o, nullptr, "fuzz")) made.push_back(g);
    } else if (auto* g = w.build(*root, nullptr, "fuzz")) {
        made.push_back(g);
    }
    for (int i = 0; i < 3; ++i) w.step(1.0 / 60);
    for (auto* g : made) w.destroy(g);
    w.step(1.0 / 60);
    w.log().clear_memory();
    return 0;
}
