#pragma once
// The settings' "SOUND" page: master, reports, handling sounds, ambience and music, each 0..100 % (default 100),
// applied to the mix (platform AudioMix) the moment a slider moves and kept in desktop/controls.json under
// "volume" (LocalVolume), beside the comfort options and outside the game's stored keys. A slider at 0 silences its
// group without stopping anything: the on/off switches still decide what plays.

#include <array>
#include <memory>
#include <string>

#include "platform/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace platform {
class DataFolder;
class Log;
class World;
}  // namespace platform

namespace fireline {

// The sliders' values as percentages, in desktop/controls.json's "volume" object. A missing, damaged or odd value
// reads as 100; saving rewrites only that object.
class LocalVolume {
public:
    static constexpr std::array<const char*, 5> kGroups = {"master", "reports", "handling", "ambience", "music"};

    LocalVolume(platform::DataFolder* data, platform::Log& log);
    std::array<int, kGroups.size()> percent{100, 100, 100, 100, 100};
    bool save();
    // Every value into the world's mix.
    void apply(platform::World& w) const;

private:
    platform::DataFolder* data_;
    platform::Log& log_;
};

class DesktopVolume : public platform::Component {
public:
    // One slider (0..100) and one label ("100%") per group, in LocalVolume::kGroups order.
    platform::Ref<platform::Slider> master, reports, handling, ambience, music;
    platform::Ref<platform::Text> masterLabel, reportsLabel, handlingLabel, ambienceLabel, musicLabel;

    static void describe(platform::Describe<DesktopVolume>& d);
    void awake() override;
    void start() override;
    void SetMaster(float v) { set(0, v); }
    void SetReports(float v) { set(1, v); }
    void SetHandling(float v) { set(2, v); }
    void SetAmbience(float v) { set(3, v); }
    void SetMusic(float v) { set(4, v); }

private:
    void set(std::size_t group, float percent);
    void show(std::size_t group);

    std::unique_ptr<LocalVolume> store_;
};

}  // namespace fireline
