#pragma once
// The first time a player opens a gun, a caption names the next step of getting it to fire, with the tool
// button that does it, and a glow marks the part; it follows the gun's real state and stops at the first shot.
// The steps are data (a guide file named by the weapon), so any gun can bring its own.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/registry.h"
#include "platform/ui/graphic.h"

namespace fireline {

// Which guns a player has been guided through. The desktop keeps it in its local profile; without one the game
// remembers for this launch only.
class GuideMemory {
public:
    virtual ~GuideMemory() = default;
    virtual bool seen(const std::string& gun) = 0;
    virtual void remember(const std::string& gun) = 0;
};
// The world's slot for it (a world service); the holder keeps the memory alive.
struct GuideMemorySlot {
    std::weak_ptr<GuideMemory> memory;
};

class first_use_guide : public platform::Component {
public:
    platform::Ref<platform::Text> caption;
    platform::Ref<platform::GameObject> box;   // the caption's backing, shown with it
    platform::Ref<platform::GameObject> glow;  // a world sprite laid over the part to work
    platform::Ref<platform::GameObject> mark;  // a ring around the step's tool button

    static void describe(platform::Describe<first_use_guide>& d);
    void update() override;
    void on_disable() override;

    struct Step {
        std::string say;  // in the language shown when the steps were made
        std::string verb;
        std::string say_key, name;  // the guide's English words, looked up again each time the step shows
        platform::Ref<platform::GameObject> part;
        int button = 0;  // 0: no tool button works this part
        std::string part_class;
        std::string toggle_say;  // said instead on a keyboard or controller while a tap starts and stops fire
        nlohmann::json done;
    };
    // The steps of the gun's guide that it has parts for, in order.
    static std::vector<Step> steps_for(platform::GameObject& gun, const nlohmann::json& guide);
    // Index of the first step not yet done, or the last one.
    static std::size_t current(const std::vector<Step>& steps);
    // The caption for a step on the device last used: its action's key or controller button, the gesture on a
    // mouse or touch screen, and the tool button where one can do the step.
    static std::string line_for(platform::World& w, const Step& step, std::size_t index, std::size_t count,
                                bool tool_button_shown);

private:
    void begin(platform::GameObject* gun);
    void show(const Step* step, std::size_t index);
    void finish();
    bool seen(const std::string& gun);
    void remember(const std::string& gun);

    platform::Ref<platform::GameObject> gun_;
    std::vector<Step> steps_;
    bool guiding_ = false;
    int shots_at_start_ = 0;
    std::vector<std::string> seen_here_;  // without a memory of the host's
    double pulse_ = 0;
};

}  // namespace fireline
