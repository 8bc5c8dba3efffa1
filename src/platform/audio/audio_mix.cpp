/*
 * Sorts clips into named volume groups by their path and works out the gain for each group.
 * group_of turns a path into an index and gain turns that index into a factor; groups are updated
 * in place or appended here, so an index keeps its meaning. version_ rises when groups or volumes
 * change, which lets a holder of computed gains notice.
 */
#include "platform/audio/audio_mix.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace platform {

namespace {

// clamp cannot repair NaN, so any value that is not finite becomes silence, infinity included.
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

void AudioMix::add_group(std::string name, float staging, std::vector<std::string> patterns) {
    // Staging has no upper limit and may amplify. A value that is not finite counts as 1, a
    // negative one as 0.
    const float s = std::isfinite(staging) ? std::max(0.0f, staging) : 1.0f;
    for (Group& g : groups_)
        if (g.name == name) {
            // A known name keeps its position and its current volume; only staging and patterns
            // are replaced.
            g.staging = s;
            g.patterns = std::move(patterns);
            ++version_;
            return;
        }
    groups_.push_back({std::move(name), s, 1, std::move(patterns)});
    ++version_;
}

void AudioMix::configure(const nlohmann::json& list, Log& log) {
    if (!list.is_array()) {
        log.warning("app.json: \"mix\" must be a list of groups; the mix is left flat");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& e = list[i];
        const std::string where = "app.json: mix/" + std::to_string(i) + ": ";
        if (!e.is_object() || !e.contains("group") || !e["group"].is_string() || e["group"] == kMaster) {
            log.warning(where + "a group needs a \"group\" name (not \"master\"); entry skipped");
            continue;
        }
        const double db = e.value("gain_db", 0.0);
        if (!e.contains("clips") || !e["clips"].is_array() || !std::isfinite(db) || db > 24 || db < -96) {
            log.warning(where + "a group needs \"clips\" patterns and a \"gain_db\" from -96 to 24; entry skipped");
            continue;
        }
        std::vector<std::string> patterns;
        for (const auto& p : e["clips"])
            if (p.is_string()) patterns.push_back(p.get<std::string>());
        // Decibels to a linear factor: 0 gives 1, 20 gives 10 and -6 gives about 0.5.
        add_group(e["group"].get<std::string>(), static_cast<float>(std::pow(10.0, db / 20.0)), std::move(patterns));
    }
}

bool AudioMix::set_volume(std::string_view group, float volume) {
    float* v = nullptr;
    if (group == kMaster) v = &master_;
    for (Group& g : groups_)
        if (g.name == group) v = &g.volume;
    if (!v) return false;
    // Compared after clamping, so asking for 1.5 when the volume is already 1 does not raise the
    // version.
    if (*v != unit(volume)) {
        *v = unit(volume);
        ++version_;
    }
    return true;
}

float AudioMix::volume(std::string_view group) const {
    if (group == kMaster) return master_;
    for (const Group& g : groups_)
        if (g.name == group) return g.volume;
    return 0;
}

std::vector<std::string> AudioMix::groups() const {
    std::vector<std::string> out{std::string(kMaster)};
    for (const Group& g : groups_) out.push_back(g.name);
    return out;
}

bool AudioMix::matches(std::string_view pattern, std::string_view path) {
    if (!pattern.empty() && pattern.back() == '/') {
        // Everything below: match the folder part against as many leading segments of the path.
        const auto segments = std::count(pattern.begin(), pattern.end(), '/');
        std::size_t cut = 0;
        for (long k = 0; k < segments; ++k) {
            cut = path.find('/', cut);
            if (cut == std::string_view::npos) return false;
            ++cut;
        }
        return matches(pattern.substr(0, pattern.size() - 1), path.substr(0, cut - 1));
    }
    while (true) {
        const auto pe = pattern.find('/'), te = path.find('/');
        const std::string_view ps = pattern.substr(0, pe), ts = path.substr(0, te);
        if (ps != "*" && ps != ts) return false;
        // Equal only if both ran out together; otherwise one has segments left and there is no
        // match.
        if (pe == std::string_view::npos || te == std::string_view::npos) return pe == te;
        pattern.remove_prefix(pe + 1);
        path.remove_prefix(te + 1);
    }
}

int AudioMix::group_of(std::string_view clip_path) const {
    // The first group with a matching pattern wins, so a narrow group must be added before a
    // broader one.
    for (std::size_t i = 0; i < groups_.size(); ++i)
        for (const std::string& p : groups_[i].patterns)
            if (matches(p, clip_path)) return static_cast<int>(i);
    return -1;
}

float AudioMix::gain(int group) const {
    // Clips in no group, index -1, follow the master volume alone.
    if (group < 0 || static_cast<std::size_t>(group) >= groups_.size()) return master_;
    const Group& g = groups_[static_cast<std::size_t>(group)];
    return master_ * g.staging * g.volume;
}

}  // namespace platform
