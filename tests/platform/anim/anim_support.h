#pragma once
// Shared bits of the animation tests: clips from JSON text and running the world for a while.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace fireline_test {

using namespace platform;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60.0;

// A clip the test means to be valid; a parse error fails the test.
inline ClipHandle clip_from(const std::string& text) {
    ClipParse p = parse_clip(json::parse(text), nullptr);
    EXPECT_TRUE(p.clip) << p.error;
    return p.clip;
}

inline void run(World& w, double seconds) {
    const long frames = std::lround(seconds / kFrame);
    for (long i = 0; i < frames; ++i) w.step(kFrame);
}

inline int error_count(World& w) {
    int n = 0;
    for (auto& l : w.log().lines()) n += l.level == LogLevel::error;
    return n;
}

inline std::string last_error(World& w) {
    for (auto it = w.log().lines().rbegin(); it != w.log().lines().rend(); ++it)
        if (it->level == LogLevel::error) return it->text;
    return {};
}

inline WorldConfig fixture_world() { return WorldConfig{FIRELINE_FIXTURE_DIR "/anim", {}, {}, 1920, 1080}; }

}  // namespace fireline_test
