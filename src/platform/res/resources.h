#pragma once
// Resources by path: "scene_gun/Menu_Guns/0" is a file under the built asset folder or content/, without its
// extension. Each resource is loaded once and shared.

#include <filesystem>
#include <future>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/background.h"
#include "platform/log/log.h"
#include "platform/res/assets.h"
#include "platform/wav/wav.h"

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

    // Windowed loading: starts reading on a worker thread the sounds and JSON documents (templates, scenes) that
    // the strings in doc name and that are not loaded yet. True once none of them is still being read; audio()
    // and json_doc() then take the results without decoding in the frame. Headless runs never call these, so
    // they stay synchronous and repeatable; in the browser build (no threads) they read nothing ahead.
    bool prefetch(const nlohmann::json& doc);
    bool prefetch_doc(std::string_view path);
    // A text resource (language files); nullopt when missing.
    std::optional<std::string> text(std::string_view path);

    const std::filesystem::path& content_dir() const { return content_dir_; }
    const std::filesystem::path& asset_dir() const { return asset_dir_; }

private:
    bool reported(const std::string& key);
    struct DocRead {
        std::shared_ptr<const nlohmann::json> doc;
        std::string error;  // when doc is null: why the file is not JSON
    };
    static DocRead read_doc(const std::filesystem::path& file);
    enum class Fetch { loaded, reading, none };
    Fetch fetch(std::string_view path, bool sounds_too);

    Log& log_;
    std::filesystem::path content_dir_, asset_dir_;
    std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> docs_;
    std::map<std::string, SpriteRef, std::less<>> sprites_;
    std::map<std::string, AudioClipRef, std::less<>> clips_;
    std::map<std::string, TemplateRef, std::less<>> prefabs_;
    std::map<std::string, bool, std::less<>> reported_;
    std::size_t sounds_decoded_ = 0;
    // Strings that name nothing to read ahead (sprites, missing or broken files): looked up once.
    std::set<std::string, std::less<>> not_prefetched_;
    // Last, so they are waited for while everything else still exists.
    std::map<std::string, std::future<DocRead>, std::less<>> doc_reads_;
    std::map<std::string, std::future<SoundResult>, std::less<>> sound_reads_;
    std::unique_ptr<Background> background_ = std::make_unique<Background>();  // goes first: no read outlives us
};

}  // namespace platform
