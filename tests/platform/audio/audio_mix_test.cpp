/*
 * Checks how clip paths are sorted into volume groups and what gain each group ends up with.
 * Patterns are tested on their own first; then one configured mix is carried through a series of
 * volume changes, so later expectations depend on the volumes set before them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/audio/audio_mix.h"
#include "platform/log/log.h"

namespace {

using platform::AudioMix;

TEST(AudioMix, PatternsTakeOneSegmentPerStarAndAFolderTakesAllBelowIt) {
    struct Case {
        const char* pattern;
        const char* path;
        bool hit;
    };
    // A folder pattern needs its slash and something after it, so "weapons/" takes neither
    // "weapons" nor "weaponsx/a".
    const Case cases[] = {
        {"weapons/*/shot", "weapons/mg1/shot", true},
        {"weapons/*/shot", "weapons/mg1/shot2", false},
        {"weapons/*/shot", "weapons/belt/a/shot", false},
        {"weapons/", "weapons/belt/dry_click", true},
        {"weapons/", "weapons", false},
        {"weapons/", "weaponsx/a", false},
        {"ambient/", "ambient/rain", true},
        {"music/menu", "music/menu", true},
        {"*/", "sfx/click", true},
        {"music/", "sfx/music", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AudioMix::matches(c.pattern, c.path), c.hit) << c.pattern << " " << c.path;
}

TEST(AudioMix, AClipTakesItsFirstGroupAndPlaysAtMasterTimesStagingTimesVolume) {
    AudioMix mix;
    platform::Log log;
    mix.configure(nlohmann::json::parse(R"([
        {"group": "reports", "gain_db": -6, "clips": ["weapons/*/shot"]},
        {"group": "handling", "gain_db": -12, "clips": ["weapons/"]},
        {"group": "master", "gain_db": 0, "clips": ["x/"]},
        {"group": "odd", "gain_db": 90, "clips": ["y/"]},
        "noise"])"),
                  log);
    EXPECT_EQ(log.lines().size(), 3u) << "each bad entry said once";
    // The names start with the master, but group_of counts from the first configured group:
    // "reports" is index 0 there and 1 here.
    EXPECT_EQ(mix.groups(), (std::vector<std::string>{"master", "reports", "handling"}));
    const int report = mix.group_of("weapons/mg1/shot"), click = mix.group_of("weapons/belt/dry_click");
    EXPECT_EQ(report, 0);
    EXPECT_EQ(click, 1);
    EXPECT_EQ(mix.group_of("sfx/soft_click"), -1);
    EXPECT_NEAR(mix.gain(report), std::pow(10.0, -6 / 20.0), 1e-6);
    const auto v = mix.version();
    EXPECT_TRUE(mix.set_volume("reports", 0.5f));
    EXPECT_TRUE(mix.set_volume("master", 2.0f)) << "held to 1";
    EXPECT_GT(mix.version(), v);
    // A master kept at 2 would double this: 0.5 * 0.501 is about 0.251.
    EXPECT_NEAR(mix.gain(report), 0.5 * std::pow(10.0, -6 / 20.0), 1e-6);
    EXPECT_TRUE(mix.set_volume("master", 0.25f));
    EXPECT_NEAR(mix.gain(-1), 0.25, 1e-6) << "a clip in no group answers to the master alone";
    EXPECT_NEAR(mix.gain(click), 0.25 * std::pow(10.0, -12 / 20.0), 1e-6);
    EXPECT_FALSE(mix.set_volume("voices", 0));
    // NaN is accepted for a known group but stored as 0, while an unknown name is refused.
    EXPECT_TRUE(mix.set_volume("handling", std::nanf("")));
    EXPECT_EQ(mix.volume("handling"), 0) << "nonsense is silence, not a blast";
}

}  // namespace
