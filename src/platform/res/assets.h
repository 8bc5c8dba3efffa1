#pragma once
// Loaded resources, shared by everything that refers to them. Each knows its resource path.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/math.h"

namespace platform {

struct Sound;
struct Picture;

struct SpriteAsset {
    std::string path;
    // Pixels made or loaded at run time (a downloaded avatar) instead of the picture file at path.
    std::shared_ptr<const Picture> picture;
    int width = 0, height = 0;  // pixels
    float pixels_per_unit = 100;
    Vec2 pivot{0.5f, 0.5f};  // 0..1 from the bottom left
    Vec2 size() const { return {width / pixels_per_unit, height / pixels_per_unit}; }
};

struct AudioClip {
    std::string path;
    double seconds = 0;
    std::shared_ptr<const Sound> sound;  // null in the headless build when only the length is known
};

struct TemplateAsset {
    std::string path;
    nlohmann::json root;  // the template's object tree
};

using SpriteRef = std::shared_ptr<const SpriteAsset>;
using AudioClipRef = std::shared_ptr<const AudioClip>;
using TemplateRef = std::shared_ptr<const TemplateAsset>;

}  // namespace platform
