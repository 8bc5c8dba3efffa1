#pragma once
// Resources by path: "scene_gun/Menu_Guns/0" is a file under the built asset folder or content/, without its
// extension. Each resource is loaded once and shared.

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/res/assets.h"

namespace platform {

class Resources {
public:
    Resources(Log& log, std::filesystem::path content_dir, std::filesystem::path asset_dir);

    // The file for a resource path with one of the extensions; the asset folder wins over content/.
    // Paths that climb out ("..", absolute) are refused.
    std::optional<std::filesystem::path> find(std::string_view path, std::initializer_list<const char*> exts) const;

    // A JSON document (scenes, templates, clips); null with one logged error when missing or malformed.
    std::shared_ptr<const nlohmann::json> json_doc(std::string_view path);
    SpriteRef sprite(std::string_view path);
    // How many sounds have been decoded so far (a budgeted scene build decodes one a frame).
    std::size_t sounds_decoded() const { return sounds_decoded_; }
    AudioClipRef audio(std::string_view path);
    TemplateRef prefab(std::string_view path);
    // A text resource (language files); nullopt when missing.
    std::optional<std::string> text(std::string_view path);

    const std::filesystem::path& content_dir() const { return content_dir_; }
    const std::filesystem::path& asset_dir() const { return asset_dir_; }

private:
    bool reported(const std::string& key);

    Log& log_;
    std::filesystem::path content_dir_, asset_dir_;
    std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> docs_;
    std::map<std::string, SpriteRef, std::less<>> sprites_;
    std::map<std::string, AudioClipRef, std::less<>> clips_;
    std::map<std::string, TemplateRef, std::less<>> prefabs_;
    std::map<std::string, bool, std::less<>> reported_;
    std::size_t sounds_decoded_ = 0;
};

}  // namespace platform
