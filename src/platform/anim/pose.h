#pragma once
// Blends what the playing clips say about an object tree and writes the result once per frame.
// Numbers are averaged by weight; when the weights add up to less than one the rest goes to the value the
// property had before this blender first touched it. Sprite and active follow the heaviest clip.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/ref.h"

namespace platform {

class PoseBlender {
public:
    // owner names the component kind in warnings ("Animation"); the object's path is added when one is written.
    explicit PoseBlender(const char* owner) : owner_(owner) {}

    // Samples every curve of the clip at a time, for the tree under root.
    void add(GameObject& root, const AnimationClip& clip, double time, float weight);
    // Writes the blend and clears this frame's contributions.
    void apply();

private:
    using Key = std::pair<std::uint64_t, const AnimatedProperty*>;
    struct Channel {
        Ref<GameObject> target;
        std::uint64_t target_id = 0;
        const AnimatedProperty* property = nullptr;
        double sum = 0, weight = 0;  // numbers and angles
        float best = -1;             // discrete: weight of the value kept
        float flag = 0;
        SpriteRef sprite;
    };
    struct Written {
        Quat rotation;
        Vec3 euler;
    };

    GameObject* target(GameObject& root, const std::string& path);
    Channel& channel(GameObject& target, const AnimatedProperty* p);
    // Each problem is worth one warning, not one a frame.
    void warn_once(GameObject& o, const std::string& key, const std::string& text);
    void apply_rotation(GameObject& o, const std::vector<Channel*>& angles);

    const char* owner_;
    Ref<GameObject> root_;
    std::vector<Channel> channels_;
    std::map<Key, float> rest_;
    std::map<std::uint64_t, Written> written_;  // last rotation written per object, with the angles it came from
    std::map<std::string, Ref<GameObject>, std::less<>> targets_;
    std::set<std::string> warned_;
};

}  // namespace platform
