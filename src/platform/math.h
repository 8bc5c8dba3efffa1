#pragma once
// Vector and rotation types of the runtime: glm underneath, plain names on top.

#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// Euler angles in degrees, applied z, then x, then y (the usual order of 2D-first engines).
Quat quat_from_euler(const Vec3& degrees);
Vec3 euler_from_quat(const Quat& q);

// a + b held at the ends of int's range: counters kept in the settings must stop, not wrap.
constexpr int add_saturated(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace platform
