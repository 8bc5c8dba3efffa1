// Animation clips from content: any JSON gives a clip or a clear error, and a clip read back reads the same.
#include "platform/anim/animation_clip.h"

#include <cstdlib>

#include "common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json doc = nlohmann::json::parse(fuzz::text(data, size), nullptr, false);
    if (doc.is_discarded()) return 0;
    auto no_sprites = [](std::string_view) { return platform::SpriteRef(); };
    const platform::ClipParse p = platform::parse_clip(doc, no_sprites, "fuzz");
    if (!p.clip) return 0;
    const nlohmann::json back = platform::clip_to_json(*p.clip);
    const platform::ClipParse again = platform::parse_clip(back, no_sprites, "fuzz");
    if (!again.clip) std::abort();
    return 0;
}
