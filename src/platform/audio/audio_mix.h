#pragma once
// The mix: gain staging and the player's volume. Clips fall into named groups by their resource path (the first
// group with a matching pattern wins; a clip in none answers to the master alone). A voice plays at its source's
// volume times master volume times its group's staging gain and volume. Changing a volume never stops a voice:
// every AudioSource pushes the new gains to its voices on the next advance.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform {

class Log;

class AudioMix {
public:
    static constexpr std::string_view kMaster = "master";

    // Patterns are resource paths: "*" stands for one path segment, and a pattern ending in "/" takes everything
    // below it ("weapons/*/shot", "ambient/"). A group added again replaces its staging and patterns.
    void add_group(std::string name, float staging, std::vector<std::string> patterns);
    // The "mix" list of content/app.json: [{"group": NAME, "gain_db": DB, "clips": [PATTERN, ...]}, ...]. A bad
    // entry is logged and skipped.
    void configure(const nlohmann::json& list, Log& log);

    // 0..1; false for a group that does not exist. "master" is always there.
    bool set_volume(std::string_view group, float volume);
    float volume(std::string_view group) const;
    std::vector<std::string> groups() const;

    // The group a clip falls into, -1 for none.
    int group_of(std::string_view clip_path) const;
    // Master volume times the group's staging and volume.
    float gain(int group) const;
    // Grows with every change, so sources know when to push gains again.
    std::uint64_t version() const { return version_; }

    static bool matches(std::string_view pattern, std::string_view path);

private:
    struct Group {
        std::string name;
        float staging = 1;
        float volume = 1;
        std::vector<std::string> patterns;
    };
    std::vector<Group> groups_;
    float master_ = 1;
    std::uint64_t version_ = 0;
};

}  // namespace platform
